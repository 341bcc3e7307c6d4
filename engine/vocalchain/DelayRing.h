#pragma once

#include <cmath>
#include <vector>

// Power-of-two ring of samples: every index wraps with a single AND, including
// the negative positions that fractional reads produce near the start.
struct DelayRing
{
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;

    // Sizes the ring to hold at least `length` samples. Only prepare calls it;
    // owners clear the ring before use.
    void prepare (int length)
    {
        int size = 1;
        while (size < length)
            size <<= 1;
        buffer.resize (static_cast<size_t> (size), 0.0f);
        mask = size - 1;
        writeIndex = 0;
    }

    void write (float x) noexcept
    {
        buffer[static_cast<size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // Linearly interpolated read `delay` samples behind the write position;
    // a delay of 1 returns the newest sample.
    float read (float delay) const noexcept
    {
        const float p = static_cast<float> (writeIndex) - delay;
        // floor (p), written out: the library's floor handles magnitudes that a
        // ring position never reaches and costs several times as much.
        const int truncated = static_cast<int> (p);
        const int i = static_cast<float> (truncated) > p ? truncated - 1 : truncated;
        const float f = p - static_cast<float> (i);
        const float a = buffer[static_cast<size_t> (i & mask)];
        const float b = buffer[static_cast<size_t> ((i + 1) & mask)];
        return (b - a) * f + a;
    }

    // Read a whole number of samples behind the write position: the same value
    // as read (float (delay)), without the interpolation.
    float tap (int delay) const noexcept
    {
        return buffer[static_cast<size_t> ((writeIndex - delay) & mask)];
    }

    void clear() noexcept
    {
        for (auto& x : buffer)
            x = 0.0f;
        writeIndex = 0;
    }
};
