#pragma once

#include <array>
#include <string>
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
}
