#pragma once

// The kit's PNG artwork, compiled in as byte arrays (TalvanoImages::talvano_wide_png,
// TalvanoImages::talvano_wide_pngSize, ...). Decode them with
// juce::ImageCache::getFromMemory so every instance in the process shares one copy.
// The images themselves are produced by tools/artwork.
#include <TalvanoImages.h>
