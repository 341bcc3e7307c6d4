#include "ui/kit/ImageDrawing.h"

#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
    // Keyed by the pixel data's address; the stored source keeps that data alive,
    // so the address cannot be reused by another image while its entry exists.
    using ScaledKey = std::tuple<const juce::ImagePixelData*, int, int>;
    using ScaledEntry = std::pair<juce::Image, juce::Image>;

    // Message thread only, like all painting.
    std::map<ScaledKey, ScaledEntry>& scaledImageCache()
    {
        static std::map<ScaledKey, ScaledEntry> cache;
        return cache;
    }

    // One window size normally needs one entry per image; beyond this the sizes
    // have churned (live resizing) and the old copies are worthless.
    constexpr size_t maxScaledEntries = 200;
}

size_t getScaledImageCacheSize()
{
    return scaledImageCache().size();
}

juce::Image downscaleImage (const juce::Image& source, int width, int height)
{
    if (width < 1 || height < 1)
        return {};

    const int tw = width, th = height;
    juce::Image result (juce::Image::ARGB, tw, th, true);

    if (! source.isValid())
        return result;

    const auto src = source.convertedToFormat (juce::Image::ARGB);
    const int sw = src.getWidth(), sh = src.getHeight();

    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    // Separable passes: rows are reduced into a float buffer first, then columns,
    // which costs far less than a two-dimensional box per target pixel.
    std::vector<float> buffer ((size_t) tw * (size_t) sh * 4, 0.0f);
    const auto cell = [&buffer, tw] (int column, int row) { return buffer.data() + ((size_t) row * (size_t) tw + (size_t) column) * 4; };

    const double stepX = (double) sw / (double) tw;

    for (int y = 0; y < sh; ++y)
    {
        for (int j = 0; j < tw; ++j)
        {
            const double start = j * stepX, end = start + stepX;
            auto* sum = cell (j, y);

            for (int k = (int) start; k < sw && k < end; ++k)
            {
                const auto weight = (float) ((juce::jmin ((double) (k + 1), end) - juce::jmax ((double) k, start)) / stepX);
                const auto* p = in.getPixelPointer (k, y);

                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * (float) p[c];
            }
        }
    }

    const double stepY = (double) sh / (double) th;

    for (int i = 0; i < th; ++i)
    {
        const double start = i * stepY, end = start + stepY;

        for (int j = 0; j < tw; ++j)
        {
            float sum[4] = {};

            for (int k = (int) start; k < sh && k < end; ++k)
            {
                const auto weight = (float) ((juce::jmin ((double) (k + 1), end) - juce::jmax ((double) k, start)) / stepY);
                const auto* row = cell (j, k);

                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * row[c];
            }

            auto* p = out.getPixelPointer (j, i);

            for (int c = 0; c < 4; ++c)
                p[c] = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (sum[c]));
        }
    }

    return result;
}

void drawImageHighQuality (juce::Graphics& g, const juce::Image& image, const juce::Rectangle<float>& area,
                           float opacity, juce::Point<float> origin)
{
    if (! image.isValid() || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f))
        return;

    // Very small scales would make degenerate copies that alias badly when they
    // are drawn; a quarter of a pixel per unit is the floor.
    const float scale = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);

    const int tw = juce::jmax (1, juce::roundToInt (area.getWidth() * scale));
    const int th = juce::jmax (1, juce::roundToInt (area.getHeight() * scale));

    auto& cache = scaledImageCache();

    if (cache.size() > maxScaledEntries)
        cache.clear();

    const ScaledKey key { image.getPixelData().get(), tw, th };
    auto found = cache.find (key);

    if (found == cache.end())
    {
        // Enlarging needs interpolation, which the box filter does not give.
        auto scaled = (tw > image.getWidth() || th > image.getHeight())
                          ? image.rescaled (tw, th, juce::Graphics::highResamplingQuality)
                          : downscaleImage (image, tw, th);

        found = cache.emplace (key, ScaledEntry { image, std::move (scaled) }).first;
    }

    const float x0 = std::round ((origin.x + area.getX()) * scale) / scale - origin.x;
    const float y0 = std::round ((origin.y + area.getY()) * scale) / scale - origin.y;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (opacity);
    g.drawImage (found->second.second, { x0, y0, (float) tw / scale, (float) th / scale },
                 juce::RectanglePlacement::stretchToFit);
}

void drawImageFitted (juce::Graphics& g, const juce::Image& image, const juce::Rectangle<float>& area,
                      float opacity, juce::Point<float> origin, int placement)
{
    if (! image.isValid())
        return;

    const auto placed = juce::RectanglePlacement (placement)
                            .appliedTo (juce::Rectangle<double> (0.0, 0.0, (double) image.getWidth(), (double) image.getHeight()),
                                        area.toDouble());

    drawImageHighQuality (g, image, placed.toFloat(), opacity, origin);
}
