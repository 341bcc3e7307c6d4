/*
 * Runs the vocal-chain engine as a JUCE plugin. Each block copies every parameter's atomic raw
 * value into a ChainParameters, hands it and the block's tempo to the engine, makes the input
 * finite, processes the buffer in place and writes the output's mono sum into the spectrum ring
 * for the editor. prepareToPlay must come first: it sizes the engine and reports the limiter's
 * lookahead as latency. Presets and saved state both go through the value tree state, so hosts and
 * the editor see every change.
 */
#include "engine/vocalchain/NerrinProcessor.h"

#include "engine/vocalchain/FactoryPresets.h"
#include "engine/vocalchain/NerrinParameters.h"
#include "engine/vocoder/StateBlob.h"
#include "ui/vocalchain/NerrinEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
    std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        // Every ID passed in comes from the same list createLayout registers, so each lookup has a
        // parameter to find.
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return *value;
    }

    // Bool parameters hold 0 or 1 as their raw value; 0.5 splits the two.
    bool isOn (const std::atomic<float>& value) noexcept { return value.load() > 0.5f; }
}

juce::AudioProcessor::BusesProperties NerrinProcessor::stereoInAndOut()
{
    const auto stereo = juce::AudioChannelSet::stereo();
    return BusesProperties()
        .withInput ("Input", stereo, true)
        .withOutput ("Output", stereo, true);
}

// The references bind to atomics owned by parameters, which is declared before raw in the class
// and so is constructed first.
NerrinProcessor::RawValues::RawValues (juce::AudioProcessorValueTreeState& state)
    : comp (rawValue (state, NerrinParameters::comp)),
      drive (rawValue (state, NerrinParameters::drive)),
      air (rawValue (state, NerrinParameters::air)),
      width (rawValue (state, NerrinParameters::width)),
      delay (rawValue (state, NerrinParameters::delay)),
      delayDiv (rawValue (state, NerrinParameters::delayDiv)),
      reverb (rawValue (state, NerrinParameters::reverb)),
      decay (rawValue (state, NerrinParameters::decay)),
      output (rawValue (state, NerrinParameters::output)),
      shimmer (rawValue (state, NerrinParameters::shimmer)),
      delaySync (rawValue (state, NerrinParameters::delaySync)),
      delayMs (rawValue (state, NerrinParameters::delayMs)),
      tempo (rawValue (state, NerrinParameters::tempo)),
      lowCut (rawValue (state, NerrinParameters::lowCut)),
      highCut (rawValue (state, NerrinParameters::highCut)),
      mix (rawValue (state, NerrinParameters::mix)),
      unison (rawValue (state, NerrinParameters::unison)),
      toneOn (rawValue (state, NerrinParameters::toneOn)),
      spaceOn (rawValue (state, NerrinParameters::spaceOn)),
      echoOn (rawValue (state, NerrinParameters::echoOn)),
      verbOn (rawValue (state, NerrinParameters::verbOn))
{
}

NerrinProcessor::NerrinProcessor()
    : AudioProcessor (stereoInAndOut()),
      parameters (*this, nullptr, "NERRIN", createParameterLayout()),
      raw (parameters)
{
    // std::atomic's default constructor leaves the value uninitialised.
    for (auto& sample : spectrumFifo)
        sample.store (0.0f, std::memory_order_relaxed);
}

NerrinProcessor::~NerrinProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout NerrinProcessor::createParameterLayout()
{
    return NerrinParameters::createLayout();
}

juce::AudioProcessorEditor* NerrinProcessor::createEditor()
{
    return new NerrinEditor (*this);
}

bool NerrinProcessor::hasEditor() const
{
    return true;
}

const juce::String NerrinProcessor::getProgramName (int index)
{
    // Hosts and the VST3 validator expect the single program to have a name.
    return index == 0 ? "Default" : juce::String();
}

bool NerrinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Mono input is accepted because processBlock copies channel 0 into channel 1 before the
    // engine runs.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono();
}

void NerrinProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    currentSampleRate.store (sampleRate);
    // The latency is the limiter's lookahead in samples, read after engine.prepare has set it for
    // the new rate.
    setLatencySamples (engine.limiter.lookahead);
}

ChainParameters NerrinProcessor::snapshot() const noexcept
{
    // Each field is a separate atomic load, so a change made while this runs can leave a mix of
    // old and new values in one block.
    ChainParameters p;
    p.comp = raw.comp.load();
    p.drive = raw.drive.load();
    p.air = raw.air.load();
    p.width = raw.width.load();
    p.delay = raw.delay.load();
    // The choice's raw value is its index as a float, so 3.0 becomes 3, "1/4 dotted".
    p.delayDiv = static_cast<int> (raw.delayDiv.load());
    p.reverb = raw.reverb.load();
    p.decay = raw.decay.load();
    p.output = raw.output.load();
    p.shimmer = raw.shimmer.load();
    p.delaySync = isOn (raw.delaySync);
    p.delayMs = raw.delayMs.load();
    p.tempo = raw.tempo.load();
    p.lowCut = raw.lowCut.load();
    p.highCut = raw.highCut.load();
    p.mix = raw.mix.load();
    p.unison = isOn (raw.unison);
    p.toneOn = isOn (raw.toneOn);
    p.spaceOn = isOn (raw.spaceOn);
    p.echoOn = isOn (raw.echoOn);
    p.verbOn = isOn (raw.verbOn);
    return p;
}

double NerrinProcessor::blockTempo (float fallback)
{
    // The host's tempo goes to the engine unchecked; the engine decides what
    // an unusable tempo means. One store per block, so the editor never sees
    // a passing 0 while the host does report a tempo.
    double bpm = static_cast<double> (fallback);
    float published = 0.0f;

    // With no play head, no position or no tempo, the tempo parameter is used and 0 is published.
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto hostTempo = position->getBpm())
            {
                bpm = *hostTempo;
                published = static_cast<float> (*hostTempo);
            }

    hostBpm.store (published);
    return bpm;
}

void NerrinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    // With fewer than two channels the buffer passes through untouched.
    if (buffer.getNumChannels() < 2)
        return;

    if (getTotalNumInputChannels() == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    const auto p = snapshot();
    engine.setParameters (p);
    // The tempo parameter is only the fallback when the host gives no tempo.
    const double bpm = blockTempo (p.tempo);

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // A non-finite input sample would stay in the delay lines, reverb and filter
    // states until the next prepare; it counts as silence instead. A finite one
    // far beyond any real signal would overflow the single-precision filter
    // states into the same NaN; it is held at +80 dBFS.
    for (int i = 0; i < n; ++i)
    {
        left[i] = std::isfinite (left[i]) ? std::clamp (left[i], -1.0e4f, 1.0e4f) : 0.0f;
        right[i] = std::isfinite (right[i]) ? std::clamp (right[i], -1.0e4f, 1.0e4f) : 0.0f;
    }

    engine.process (left, right, n, bpm);

    // Only this thread writes the index, so relaxed loads are enough here; the release store at
    // the end publishes the block's samples to a reader that loads the index with acquire.
    int index = spectrumWriteIndex.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        spectrumFifo[static_cast<size_t> (index)].store (0.5f * (left[i] + right[i]), std::memory_order_relaxed);
        // The mask wraps 8191 to 0; a block longer than 8192 samples overwrites its own earliest
        // samples.
        index = (index + 1) & spectrumMask;
    }
    spectrumWriteIndex.store (index, std::memory_order_release);
}

void NerrinProcessor::loadPreset (int index)
{
    // An index outside the four factory presets is ignored.
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return;

    const auto& v = factoryPresets[static_cast<size_t> (index)].values;
    namespace id = NerrinParameters;
    const std::pair<const char*, float> fields[] = {
        { id::comp, v.comp },     { id::drive, v.drive },   { id::air, v.air },
        { id::width, v.width },   { id::delay, v.delay },   { id::delayDiv, static_cast<float> (v.delayDiv) },
        { id::reverb, v.reverb }, { id::decay, v.decay },   { id::output, v.output },
        { id::shimmer, v.shimmer },
    };

    for (const auto& [parameterId, value] : fields)
        if (auto* parameter = parameters.getParameter (parameterId))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void NerrinProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateBlob::write (parameters, destData);
}

void NerrinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    StateBlob::read (parameters, data, sizeInBytes, { "uiWidth" });
}
