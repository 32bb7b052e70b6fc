#pragma once
// GIF picture size through giflib: the logical screen's width and height, answered when
// giflib decodes the file's first picture. A file giflib cannot decode answers false.

#include "media/ByteSource.h"
#include "media/VideoFilePropReader.h"

namespace kestrune::media {

bool ReadGifSize(ByteSource& source, VideoDimensions& size);
bool ReadGifDimensionsFromMemory(Bytes data, VideoDimensions& size);

} // namespace kestrune::media
