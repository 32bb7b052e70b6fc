#pragma once
// AVI frame size: a RIFF reader of the AVI header list. Finds the first stream whose
// stream header (strh) has the type "vids" and answers its frame rectangle; an empty
// rectangle is replaced by (0, 0, biWidth, biHeight) of that stream's format (strf), as
// the platform AVI library reports it, and a rectangle still empty after that gives 0 x 0.
// Not RIFF/AVI, no video stream, or the stream's list cut short: false.

#include "media/ByteSource.h"
#include "media/VideoFilePropReader.h"

namespace kestrune::media {

bool ReadAviSize(ByteSource& source, VideoDimensions& size);
bool ReadAviDimensionsFromMemory(Bytes data, VideoDimensions& size);

} // namespace kestrune::media
