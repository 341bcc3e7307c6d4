/*
 * Runs the vocoder for both variants: an instrument with a sidechain input, and an effect. Each
 * block folds every enabled input bus into one mono modulator, then takes a parameter snapshot
 * into the carrier synth, the vocoder bank and the smoothers. It renders sample by sample between
 * MIDI events, so notes, bends and pedal changes land on their sample positions. Each sample
 * passes through the carrier, then the bank unless Carrier Solo is on, then dry/wet, width and
 * level, and finally the lookahead limiter, whose delay is reported as latency. prepareToPlay
 * sizes the buffers and must run before processBlock.
 */
#include "engine/vocoder/LumtaroProcessor.h"

#include "engine/vocoder/LumtaroParameters.h"
#include "engine/vocoder/StateBlob.h"
#include "ui/vocoder/LumtaroEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // RawValues binds each of these references once at construction, so the audio thread reads
    // atomics without looking up IDs.
    std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return *value;
    }

    // Toggle raw values are 0 or 1, so anything above 0.5 counts as on.
    bool isOn (const std::atomic<float>& value) noexcept { return value.load() > 0.5f; }
}

juce::AudioProcessor::BusesProperties LumtaroProcessor::busesFor (Variant variant)
{
    const auto stereo = juce::AudioChannelSet::stereo();

    // The instrument's main input starts disabled and its sidechain enabled; the effect's main
    // input starts enabled.
    if (variant == Variant::instrument)
        return BusesProperties()
            .withInput ("Input", stereo, false)
            .withInput ("Sidechain", stereo, true)
            .withOutput ("Output", stereo, true);

    return BusesProperties()
        .withInput ("Input", stereo, true)
        .withOutput ("Output", stereo, true);
}

LumtaroProcessor::RawValues::RawValues (juce::AudioProcessorValueTreeState& state)
    : carrier (rawValue (state, LumtaroParameters::carrier)),
      unison (rawValue (state, LumtaroParameters::unison)),
      voices (rawValue (state, LumtaroParameters::voices)),
      pwm (rawValue (state, LumtaroParameters::pwm)),
      bands (rawValue (state, LumtaroParameters::bands)),
      clarity (rawValue (state, LumtaroParameters::clarity)),
      formant (rawValue (state, LumtaroParameters::formant)),
      mix (rawValue (state, LumtaroParameters::mix)),
      width (rawValue (state, LumtaroParameters::width)),
      level (rawValue (state, LumtaroParameters::level)),
      sustain (rawValue (state, LumtaroParameters::sustain)),
      carrierSolo (rawValue (state, LumtaroParameters::carrierSolo))
{
}

// raw takes references into parameters, so it relies on parameters being initialised first.
LumtaroProcessor::LumtaroProcessor (Variant variantToBuild)
    : AudioProcessor (busesFor (variantToBuild)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout()),
      variant (variantToBuild),
      raw (parameters)
{
}

LumtaroProcessor::~LumtaroProcessor() = default;

const juce::String LumtaroProcessor::getName() const
{
    return variant == Variant::instrument ? "LUMTARO" : "LumtaroFX";
}

juce::AudioProcessorEditor* LumtaroProcessor::createEditor()
{
    return new LumtaroEditor (*this);
}

bool LumtaroProcessor::hasEditor() const
{
    return true;
}

const juce::String LumtaroProcessor::getProgramName (int index)
{
    // Hosts and the VST3 validator expect the single program to have a name.
    return index == 0 ? "Default" : juce::String();
}

// Output must be mono or stereo, and each input bus must be mono, stereo or disabled; processBlock
// skips disabled buses.
bool LumtaroProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    const auto output = layouts.getMainOutputChannelSet();
    if (output != mono && output != stereo)
        return false;

    return std::all_of (layouts.inputBuses.begin(), layouts.inputBuses.end(), [&] (const auto& input)
                        { return input.isDisabled() || input == mono || input == stereo; });
}

void LumtaroProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    carrierSynth.prepare (sampleRate);
    vocoderBank.prepare (sampleRate);
    limiter.prepare (sampleRate);
    // The reported latency is the limiter's delay: lround(48000 × 0.001) gives 48 samples at 48
    // kHz.
    setLatencySamples (limiter.lookahead);

    // This keeps at least one sample even when the host announces a block size of zero.
    modulatorBuffer.assign (static_cast<size_t> (std::max (1, samplesPerBlock)), 0.0f);

    for (auto* smoother : { &smoothedLevel, &smoothedMix, &smoothedWidth })
        smoother->reset (sampleRate, 0.02);

    // The smoothers start on the current settings, so playback does not open with a 20 ms ramp.
    smoothedLevel.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (raw.level.load()));
    smoothedMix.setCurrentAndTargetValue (raw.mix.load());
    smoothedWidth.setCurrentAndTargetValue (raw.width.load());
}

void LumtaroProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const auto samples = static_cast<size_t> (n);

    if (modulatorBuffer.size() < samples)
        modulatorBuffer.resize (samples); // only when the host exceeds the announced block size
    std::fill_n (modulatorBuffer.begin(), samples, 0.0f);

    // Each enabled bus contributes the average of its own channels.
    for (int k = 0; k < getBusCount (true); ++k)
    {
        const auto* bus = getBus (true, k);
        if (bus == nullptr || ! bus->isEnabled())
            continue;

        const auto busBuffer = getBusBuffer (buffer, true, k);
        const int channels = busBuffer.getNumChannels();
        for (int ch = 0; ch < channels; ++ch)
        {
            const float* in = busBuffer.getReadPointer (ch);
            for (size_t i = 0; i < samples; ++i)
            {
                // A non-finite sample would stay in the bank's filter states
                // until the next prepare; it counts as silence instead.
                const float x = std::isfinite (in[i]) ? in[i] : 0.0f;
                // For example, a stereo bus with L 0.4 and R 0.2 adds 0.3; a second bus adds its
                // own average on top.
                modulatorBuffer[i] += x / static_cast<float> (channels);
            }
        }
    }

    float peak = 0.0f;
    for (size_t i = 0; i < samples; ++i)
        peak = std::max (peak, std::abs (modulatorBuffer[i]));
    // The block's modulator peak is published through an atomic so that another thread can read
    // it.
    modulatorPeak.store (peak);

    // Clearing comes only after every input has been copied, because input and output share the
    // buffer's channels.
    buffer.clear();

    // Parameter snapshot: everything below acts from the block's first sample.
    const float pulseWidth = raw.pwm.load();
    const int unisonVoices = static_cast<int> (raw.voices.load());
    const bool unisonOn = isOn (raw.unison);

    const int waveform = std::clamp (static_cast<int> (raw.carrier.load()), 0, 2);
    // Super Saw always uses seven pairs; otherwise Unison gives 2 to 7 pairs and no unison gives
    // one. updateUnison runs only on a change because it silences every voice's phase steps and
    // forces a retune.
    const int unisonCount = waveform == 1 ? 7 : (unisonOn ? std::clamp (unisonVoices, 2, 7) : 1);
    if (waveform != carrierSynth.waveform || unisonCount != carrierSynth.unisonCount)
    {
        carrierSynth.waveform = waveform;
        carrierSynth.unisonCount = unisonCount;
        carrierSynth.updateUnison();
    }
    carrierSynth.pulseWidth = std::clamp (pulseWidth, 0.05f, 0.95f);

    const int bandIndex = std::clamp (static_cast<int> (raw.bands.load()), 0, static_cast<int> (bandCounts.size()) - 1);
    // Band changes go through requestBandCount; the table values already lie within 2..32.
    vocoderBank.requestBandCount (std::clamp (bandCounts[static_cast<size_t> (bandIndex)], 2, 32));
    vocoderBank.setClarity (raw.clarity.load(), false);
    vocoderBank.setFormant (raw.formant.load());

    smoothedLevel.setTargetValue (juce::Decibels::decibelsToGain (raw.level.load()));
    smoothedMix.setTargetValue (raw.mix.load());
    smoothedWidth.setTargetValue (raw.width.load());

    const bool carrierSolo = isOn (raw.carrierSolo);
    // This applies the Sustain toggle from the block's first sample; a pedal event later in the
    // block updates it again.
    updateSustain();

    // Only the host's notes count; the on-screen keyboard's are merged below.
    for (const auto event : midi)
    {
        const auto* bytes = event.data;
        // Only host note-ons with three bytes and a nonzero velocity count, on any channel; the
        // count is taken before the keyboard merge.
        if (event.numBytes >= 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] != 0)
            noteOnCounter.fetch_add (1);
    }

    // This merges the on-screen keyboard's events into midi and updates the keyboard state from
    // the host's events.
    keyboardState.processNextMidiBuffer (midi, 0, n, true);

    const int numChannels = buffer.getNumChannels();
    int position = 0;
    for (const auto event : midi)
    {
        const int t = event.samplePosition;
        // An event earlier than the current position is handled at that position, and a later one
        // is capped at n. With n = 512 and events at 100 then 90, the first renders 0..100 and the
        // second renders nothing and acts at 100.
        const int end = t < position ? position : std::min (t, n);
        renderSamples (buffer, position, end, carrierSolo, numChannels);
        position = end;
        handleMidiEvent (event.getMessage());
    }
    renderSamples (buffer, position, n, carrierSolo, numChannels);

    // Band levels are refreshed once per block, after every sample.
    vocoderBank.updateBandLevels();
}

void LumtaroProcessor::renderSamples (juce::AudioBuffer<float>& buffer, int start, int end,
                                      bool carrierSolo, int numChannels) noexcept
{
    // This happens when two events share a sample position.
    if (start >= end)
        return;

    float* out0 = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* out1 = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = start; i < end; ++i)
    {
        const float m = modulatorBuffer[static_cast<size_t> (i)];

        float carrierLeft = 0.0f, carrierRight = 0.0f;
        carrierSynth.renderSample (carrierLeft, carrierRight);
        const float activity = carrierSynth.activity;

        const float mix = smoothedMix.getNextValue();
        const float level = smoothedLevel.getNextValue();
        const float width = smoothedWidth.getNextValue();

        float left = carrierLeft, right = carrierRight;
        if (! carrierSolo)
        {
            const auto o = vocoderBank.processSample (m, carrierLeft, carrierRight);
            // The wet signal is the bank's output plus its noise scaled by carrier activity; the
            // dry signal is the mono modulator. A mix of 0.25 gives a quarter wet and three
            // quarters modulator.
            left = (o.left + o.noiseLeft * activity) * mix + (1.0f - mix) * m;
            right = (o.right + o.noiseRight * activity) * mix + (1.0f - mix) * m;
        }

        const float mid = (left + right) * 0.5f;
        // Width scales only the side signal: L 1 and R 0 give mid 0.5 and side 0.5 × width, so a
        // width of 0.7 yields 0.85 and 0.15, and a width of 0 yields mono.
        const float side = (left - right) * 0.5f * width;
        // Level is applied before the limiter, so a +12 dB boost is still caught at the output.
        const auto [limitedLeft, limitedRight] = limiter.process ((mid + side) * level, (mid - side) * level);

        if (out1 != nullptr)
        {
            out0[i] = limitedLeft;
            out1[i] = limitedRight;
        }
        else if (out0 != nullptr)
        {
            // A mono output gets the average of the two limited channels.
            out0[i] = (limitedLeft + limitedRight) * 0.5f;
        }
    }
}

void LumtaroProcessor::handleMidiEvent (const juce::MidiMessage& message)
{
    if (message.isNoteOn())
        carrierSynth.noteOn (message.getNoteNumber(), message.getFloatVelocity());
    else if (message.isNoteOff (true))
        carrierSynth.noteOff (message.getNoteNumber());
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        // This clears the pedal flag so that later sustain updates reflect only the toggle until a
        // new pedal event arrives.
        sustainPedalDown = false;
        carrierSynth.allNotesOff();
    }
    else if (message.isPitchWheel())
        carrierSynth.setPitchWheel (message.getPitchWheelValue());
    else if (message.isControllerOfType (64))
    {
        // Controller 64 values 64..127 mean the pedal is down.
        sustainPedalDown = message.getControllerValue() >= 64;
        updateSustain();
    }
}

void LumtaroProcessor::updateSustain()
{
    // Either the pedal or the Sustain toggle holds notes.
    carrierSynth.setSustain (sustainPedalDown || isOn (raw.sustain));
}

void LumtaroProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The version is stamped before writing, so every saved state carries it.
    parameters.state.setProperty ("stateVersion", currentStateVersion, nullptr);
    StateBlob::write (parameters, destData);
}

void LumtaroProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! StateBlob::read (parameters, data, sizeInBytes, { "stateVersion", "uiWidth", "uiKeys" }))
        return;

    // A state without the property reads as version 1, so its carrier, unison, bands and
    // carrier-solo values are reset.
    const int version = parameters.state.getProperty ("stateVersion", 1);
    if (version > 2)
        return;

    if (version < 2)
    {
        // States from before version 2 cannot be trusted for these four:
        // they restart from their defaults, and the host hears of each change.
        for (const auto* id : { LumtaroParameters::carrier, LumtaroParameters::unison,
                                LumtaroParameters::bands, LumtaroParameters::carrierSolo })
            if (auto* parameter = parameters.getParameter (id))
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    // This restamps the state so that the next save writes the current version.
    parameters.state.setProperty ("stateVersion", currentStateVersion, nullptr);
}
