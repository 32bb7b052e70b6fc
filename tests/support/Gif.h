#pragma once
// GIF pictures made with giflib at test time.

#include "support/Files.h"

#include <string>
#include <vector>

namespace kestrune::test {

struct GifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    bool noisy = false; // pseudo-random pixels, which compress poorly
};

// A GIF with the logical screen size and the given frames.
Blob Gif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames);

// A one-frame GIF of that size written to path.
void WriteGif(const std::string& path, int width, int height);

} // namespace kestrune::test
