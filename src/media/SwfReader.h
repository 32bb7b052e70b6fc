#pragma once
// Flash movie frame size: the RECT record at the start of the movie body, plain ("FWS")
// or zlib-compressed ("CWS"), converted from twips to pixels (truncated toward zero).

#include "media/ByteSource.h"
#include "media/VideoFilePropReader.h"

#include <cstddef>
#include <cstdint>

namespace kestrune::media {

struct SwfRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Decodes the record that starts at record[0]; answers the bytes it occupies,
// (4 * Nbits + 12) / 8. Bits past the end of the span read as zero.
std::size_t ReadSwfRect(Bytes record, SwfRect* rect);

bool ReadSwfSize(ByteSource& source, VideoDimensions& size);
bool ReadSwfDimensionsFromMemory(Bytes data, VideoDimensions& size);

} // namespace kestrune::media
