#pragma once

// The maker's PNG artwork, compiled in as byte arrays (TalvanoImages::talvano_wide_png,
// TalvanoImages::talvano_wide_pngSize, ...). Decode them with
// juce::ImageCache::getFromMemory so every instance in the process shares one copy.
// The product artwork lives in LumtaroImages.h and NerrinImages.h, linked only into
// the modules that show it. The images themselves are produced by tools/artwork.
#include <TalvanoImages.h>
