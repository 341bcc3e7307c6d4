#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Stored reference renders of the whole audio path of a processor.
//
// Every case is rendered from a fresh processor at each rate of `rates`, in
// blocks of `blockSize` frames, and two windows of `framesPerWindow` stereo
// frames are kept: one ending at the case's mid point and one ending at its
// last frame. A case's file in renders/ holds a 16-byte header (the bytes
// "TREF", then the rate count, window count and frames per window as 32-bit
// little-endian integers) followed by little-endian float32 samples, ordered
// rate by rate (44.1, 48, 96 kHz), window by window (mid, end), frame by
// frame, left then right.
//
// UPDATE_REFERENCE_RENDERS=1 rewrites the files from the current code.
namespace reference
{
    inline constexpr std::array<double, 3> rates { 44100.0, 48000.0, 96000.0 };
    inline constexpr int blockSize = 333; // odd, so block edges never line up with the script
    inline constexpr int framesPerWindow = 1024;
    inline constexpr int windowCount = 2;
    inline constexpr float tolerance = 1.0e-6f;

    inline int framesFor (double seconds, double rate) { return static_cast<int> (seconds * rate + 0.5); }

    // A stereo render of one case at one rate.
    struct StereoRender
    {
        std::vector<float> left, right;
    };

    // The kept windows of one render: interleaved frames, mid window then end window.
    std::vector<float> windowsOf (const StereoRender& render);

    // First frame of each window within the whole render.
    std::array<int, windowCount> windowStarts (int totalFrames);

    // A voice-like test signal: a vibrato pulse train with moving formants
    // (harmonics up to well above 5 kHz) and bursts of bright noise in the
    // gaps between syllables, different on the two channels. Silent from
    // stopSeconds on, after a 10 ms fade. Fully determined by its arguments.
    const StereoRender& voiceSignal (double rate, double seconds, double stopSeconds);

    // Compares the windows of every rate (`renders` in the order of `rates`)
    // with the stored file of the case, or rewrites it when asked to.
    void checkAgainstStored (const std::string& processorName, const std::string& caseName,
                             const std::vector<StereoRender>& renders);

    // The stored windows of a case, all rates in file order; empty when missing.
    std::vector<float> loadStored (const std::string& processorName, const std::string& caseName);

    bool updating();

    // Plain parameter values by parameter ID, as a case sets them.
    using Settings = std::vector<std::pair<const char*, float>>;

    // MIDI messages at times in seconds from the start of a render.
    using TimedMidi = std::vector<std::pair<double, juce::MidiMessage>>;

    // Sets every parameter of `settings`; fails the test on an unknown ID.
    void applySettings (juce::AudioProcessorValueTreeState& parameters, const Settings& settings);

    // Renders a case at every rate of `rates` and checks it against its stored file.
    void checkRendersAsStored (const std::string& processorName, const std::string& caseName,
                               const std::function<StereoRender (double rate)>& renderAt);

    // Renders each named case with a twin processor in step and expects both
    // to give the same samples.
    void expectTwinsRenderTheSameSamples (std::initializer_list<const char*> caseNames,
                                          const std::function<StereoRender (const std::string& caseName, StereoRender* twin)>& renderWithTwin);

    // Expects every stored case but "defaults" to differ from the stored
    // defaults by more than 0.01 somewhere, except those in `sameAsDefaults`,
    // which must match them exactly.
    void expectCasesDifferFromDefaults (const std::string& processorName, const std::vector<std::string>& caseNames,
                                        const std::set<std::string>& sameAsDefaults = {});

    // The case of a table with the given name.
    template <typename Case>
    const Case& caseNamed (const std::vector<Case>& cases, const std::string& name)
    {
        for (const auto& c : cases)
            if (name == c.name)
                return c;
        throw std::runtime_error ("no case " + name);
    }

    // The names of a table's cases, in order.
    template <typename Case>
    std::vector<std::string> namesOf (const std::vector<Case>& cases)
    {
        std::vector<std::string> names;
        for (const auto& c : cases)
            names.emplace_back (c.name);
        return names;
    }

    // Renders `seconds` of the voice signal (silent from `voiceStopSeconds`)
    // at `rate` through a fresh processor from `make`, set up by `setUp`
    // before it is prepared, in blocks of `blockSize` with `events` at their
    // frames. The sidechain-keyed instrument takes the voice as the buffer's
    // first two channels, an effect as its main input: both see the same
    // buffer. `twin`, when given, is rendered by a second fresh processor
    // block by block in step with the first, from the same input.
    template <typename Make, typename SetUp>
    StereoRender renderInStep (Make&& make, SetUp&& setUp, double rate, double seconds, double voiceStopSeconds,
                               const TimedMidi& events, StereoRender* twin)
    {
        const int total = framesFor (seconds, rate);
        const auto& voice = voiceSignal (rate, seconds, voiceStopSeconds);

        std::vector<decltype (make())> processors;
        processors.push_back (make());
        if (twin != nullptr)
            processors.push_back (make());

        std::vector<StereoRender> out (processors.size());
        for (size_t k = 0; k < processors.size(); ++k)
        {
            setUp (*processors[k]);
            processors[k]->setRateAndBufferSizeDetails (rate, blockSize);
            processors[k]->prepareToPlay (rate, blockSize);
            out[k].left.reserve (static_cast<size_t> (total));
            out[k].right.reserve (static_cast<size_t> (total));
        }

        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            for (size_t k = 0; k < processors.size(); ++k)
            {
                juce::AudioBuffer<float> buffer (2, n);
                buffer.copyFrom (0, 0, voice.left.data() + start, n);
                buffer.copyFrom (1, 0, voice.right.data() + start, n);

                juce::MidiBuffer midi;
                for (const auto& [eventSeconds, message] : events)
                {
                    const int frame = framesFor (eventSeconds, rate);
                    if (frame >= start && frame < start + n)
                        midi.addEvent (message, frame - start);
                }

                processors[k]->processBlock (buffer, midi);
                out[k].left.insert (out[k].left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
                out[k].right.insert (out[k].right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
            }
        }

        if (twin != nullptr)
            *twin = out[1];
        return out[0];
    }
}
