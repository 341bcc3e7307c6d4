#pragma once

#include "engine/vocoder/LumtaroProcessor.h"

#include <cmath>
#include <memory>
#include <vector>

// Small helpers shared by the processor tests.
namespace lumtaro_test
{
    inline void setParameter (LumtaroProcessor& p, const char* id, float plainValue)
    {
        auto* param = p.parameters.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    inline float parameterValue (LumtaroProcessor& p, const char* id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    inline std::unique_ptr<LumtaroProcessor> makePrepared (LumtaroProcessor::Variant variant,
                                                           double rate = 48000.0, int block = 512)
    {
        auto p = std::make_unique<LumtaroProcessor> (variant);
        p->setRateAndBufferSizeDetails (rate, block);
        p->prepareToPlay (rate, block);
        return p;
    }

    inline float sine (int i, double frequency, double rate = 48000.0, float amplitude = 0.5f)
    {
        return amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * i / rate));
    }

    // Output frames of one processed block, channel by channel.
    struct Rendered
    {
        std::vector<std::vector<float>> channels;
        const std::vector<float>& operator[] (size_t c) const { return channels[c]; }
    };

    inline Rendered copyOut (const juce::AudioBuffer<float>& buffer)
    {
        Rendered r;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            r.channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
        return r;
    }

    inline int firstNonZero (const std::vector<float>& v)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] != 0.0f)
                return static_cast<int> (i);
        return -1;
    }
}

#include <algorithm>
#include <complex>
#include <functional>
#include <utility>

// Longer sessions and measurements of what the output sounds like.
namespace lumtaro_test
{
    // Plays a processor block by block: a modulator on every input channel,
    // MIDI events at absolute sample positions, and parameter changes between
    // blocks. Successive calls to run continue where the last one stopped.
    class Session
    {
    public:
        explicit Session (LumtaroProcessor::Variant variant = LumtaroProcessor::Variant::effect,
                          double sampleRate = 48000.0, int blockSize = 480)
            : processor (std::make_unique<LumtaroProcessor> (variant)), rate (sampleRate), block (blockSize)
        {
            processor->setRateAndBufferSizeDetails (rate, block);
        }

        // Before prepare the smoothers start at the value; afterwards it ramps.
        Session& set (const char* id, float plainValue)
        {
            setParameter (*processor, id, plainValue);
            return *this;
        }

        Session& prepare()
        {
            processor->prepareToPlay (rate, block);
            return *this;
        }

        Session& at (int samplePosition, const juce::MidiMessage& message)
        {
            events.push_back ({ samplePosition, message });
            return *this;
        }

        Session& noteOn (int samplePosition, int note, int velocity = 127)
        {
            return at (samplePosition, juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)));
        }

        Session& noteOff (int samplePosition, int note)
        {
            return at (samplePosition, juce::MidiMessage::noteOff (1, note));
        }

        Session& controller (int samplePosition, int number, int value)
        {
            return at (samplePosition, juce::MidiMessage::controllerEvent (1, number, value));
        }

        // Output of the next `samples` frames (rounded up to whole blocks).
        struct Take
        {
            std::vector<float> left, right;
        };

        Take run (int samples)
        {
            Take take;
            const int blocks = (samples + block - 1) / block;
            juce::AudioBuffer<float> buffer (std::max (2, processor->getTotalNumInputChannels()), block);

            for (int b = 0; b < blocks; ++b, position += block)
            {
                for (int i = 0; i < block; ++i)
                {
                    const float m = modulator ? modulator (position + i) : 0.0f;
                    for (int c = 0; c < buffer.getNumChannels(); ++c)
                        buffer.setSample (c, i, m);
                }

                juce::MidiBuffer midi;
                for (const auto& [when, message] : events)
                    if (when >= position && when < position + block)
                        midi.addEvent (message, when - position);

                processor->processBlock (buffer, midi);
                take.left.insert (take.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
                take.right.insert (take.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
            }
            return take;
        }

        std::unique_ptr<LumtaroProcessor> processor;
        std::function<float (int)> modulator;
        double rate;
        int block;
        int position = 0;

    private:
        std::vector<std::pair<int, juce::MidiMessage>> events;
    };

    inline int ms (double milliseconds, double rate = 48000.0)
    {
        return static_cast<int> (std::lround (milliseconds * 0.001 * rate));
    }

    inline double rms (const std::vector<float>& x, size_t start, size_t length)
    {
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i)
            sum += static_cast<double> (x[i]) * x[i];
        return std::sqrt (sum / static_cast<double> (length));
    }

    inline float peak (const std::vector<float>& x, size_t start, size_t length)
    {
        float p = 0.0f;
        for (size_t i = start; i < start + length; ++i)
            p = std::max (p, std::abs (x[i]));
        return p;
    }

    inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

    // Amplitude of the sinusoid at `hz` in x[start, start + length), through a
    // four-term Blackman-Harris window (sidelobes below -92 dB), so components
    // a few Hz apart can be told apart over a long stretch.
    inline double amplitudeAt (const std::vector<float>& x, size_t start, size_t length, double hz, double rate = 48000.0)
    {
        const double n = static_cast<double> (length);
        std::complex<double> acc = 0.0, turn = 1.0;
        const auto step = std::polar (1.0, -2.0 * M_PI * hz / rate);
        double windowSum = 0.0;

        for (size_t i = 0; i < length; ++i, turn *= step)
        {
            const double p = 2.0 * M_PI * static_cast<double> (i) / n;
            const double w = 0.35875 - 0.48829 * std::cos (p) + 0.14128 * std::cos (2 * p) - 0.01168 * std::cos (3 * p);
            acc += w * static_cast<double> (x[start + i]) * turn;
            windowSum += w;
            if ((i & 1023) == 1023)
                turn /= std::abs (turn); // keep the rotating phasor on the unit circle
        }
        return 2.0 * std::abs (acc) / windowSum;
    }

    // Frequency of the strongest component between lo and hi Hz, to a
    // hundredth of a Hz or so.
    inline double strongestFrequency (const std::vector<float>& x, size_t start, size_t length,
                                      double lo, double hi, double rate = 48000.0)
    {
        double best = lo, bestAmplitude = -1.0;
        for (double step = (hi - lo) / 40.0; step > 0.005; step /= 8.0)
        {
            for (double f = lo; f <= hi; f += step)
            {
                const double a = amplitudeAt (x, start, length, f, rate);
                if (a > bestAmplitude)
                {
                    bestAmplitude = a;
                    best = f;
                }
            }
            lo = best - step;
            hi = best + step;
        }
        return best;
    }

    // In-place radix-2 FFT (size a power of two), enough to look at where energy sits.
    inline void fft (std::vector<std::complex<double>>& x)
    {
        const size_t n = x.size();
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (x[i], x[j]);
        }
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const auto w = std::polar (1.0, -2.0 * M_PI / static_cast<double> (len));
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> wk (1.0);
                for (size_t k = 0; k < len / 2; ++k, wk *= w)
                {
                    const auto a = x[i + k], b = x[i + k + len / 2] * wk;
                    x[i + k] = a + b;
                    x[i + k + len / 2] = a - b;
                }
            }
        }
    }

    // Spectrum of x[start, start + n) through a Hann window (n a power of two).
    inline std::vector<std::complex<double>> spectrum (const std::vector<float>& x, size_t start, size_t n)
    {
        std::vector<std::complex<double>> s (n);
        for (size_t i = 0; i < n; ++i)
            s[i] = x[start + i] * (0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (i) / static_cast<double> (n)));
        fft (s);
        return s;
    }

    // Sum over the bins of [lo, hi) Hz of f(bin index).
    template <typename F>
    double overBins (size_t n, double lo, double hi, double rate, F&& f)
    {
        double sum = 0.0;
        for (size_t k = 1; k < n / 2; ++k)
        {
            const double hz = static_cast<double> (k) * rate / static_cast<double> (n);
            if (hz >= lo && hz < hi)
                sum += f (k);
        }
        return sum;
    }

    // Energy of x[start, start + n) between lo and hi Hz.
    inline double bandEnergy (const std::vector<float>& x, size_t start, size_t n, double lo, double hi,
                              double rate = 48000.0)
    {
        const auto s = spectrum (x, start, n);
        return overBins (n, lo, hi, rate, [&] (size_t k) { return std::norm (s[k]); });
    }

    // Correlation of two signals within [lo, hi) Hz: 1 when that part is the same on both.
    inline double bandCorrelation (const std::vector<float>& a, const std::vector<float>& b, size_t start, size_t n,
                                   double lo, double hi, double rate = 48000.0)
    {
        const auto sa = spectrum (a, start, n), sb = spectrum (b, start, n);
        const double ab = overBins (n, lo, hi, rate, [&] (size_t k) { return (sa[k] * std::conj (sb[k])).real(); });
        const double aa = overBins (n, lo, hi, rate, [&] (size_t k) { return std::norm (sa[k]); });
        const double bb = overBins (n, lo, hi, rate, [&] (size_t k) { return std::norm (sb[k]); });
        return ab / std::sqrt (aa * bb);
    }

    inline double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    // A single unison pair plays oscillator A (left) a little flat and B (right) a little sharp.
    constexpr double leftDetune = 0.99855, rightDetune = 1.00145;
}
