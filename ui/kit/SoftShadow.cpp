#include "ui/kit/SoftShadow.h"

#include <map>
#include <tuple>

namespace
{
    // Width, height, corner, blur radius, alpha percent. Corner and alpha are
    // truncated so nearly equal requests share one rendered image.
    using ShadowKey = std::tuple<int, int, int, int, int>;

    // Message thread only, like all painting; entries live until the module unloads.
    std::map<ShadowKey, juce::Image>& shadowCache()
    {
        static std::map<ShadowKey, juce::Image> cache;
        return cache;
    }
}

size_t getSoftShadowCacheSize()
{
    return shadowCache().size();
}

void drawSoftShadow (juce::Graphics& g, const juce::Rectangle<float>& area,
                     float cornerSize, int blurRadius, float offsetY, float alpha)
{
    const int w = juce::roundToInt (area.getWidth());
    const int h = juce::roundToInt (area.getHeight());

    if (w < 1 || h < 1)
        return;

    // A negative radius would make the margin, and with it the image size, negative.
    const int r = juce::jmax (0, blurRadius);

    auto& cache = shadowCache();
    const ShadowKey key { w, h, (int) cornerSize, r, (int) (alpha * 100.0f) };
    auto found = cache.find (key);

    if (found == cache.end())
    {
        // The 2r margin gives the blur room to fade out on every side.
        juce::Image image (juce::Image::ARGB, w + 4 * r, h + 4 * r, true);
        {
            juce::Graphics ig (image);
            juce::Path shape;
            shape.addRoundedRectangle ((float) (2 * r), (float) (2 * r), (float) w, (float) h, cornerSize);
            const auto colour = juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));

            // JUCE's blur needs a positive radius; without one the shadow is just the shape.
            if (r > 0)
            {
                juce::DropShadow (colour, r, {}).drawForPath (ig, shape);
            }
            else
            {
                ig.setColour (colour);
                ig.fillPath (shape);
            }
        }
        found = cache.emplace (key, image).first;
    }

    g.setOpacity (1.0f);
    g.drawImageAt (found->second,
                   juce::roundToInt (area.getX()) - 2 * r,
                   juce::roundToInt (area.getY() + offsetY) - 2 * r);
}
