#pragma once
// Windows Media (ASF) frame size from the file's Header Object alone: its Stream
// Properties Objects in header order, also those carried inside the Header Extension's
// Extended Stream Properties; the first of type ASF_Video_Media gives its Encoded Image
// Width and Height. Not ASF, no video stream, or any object size that runs past its
// container, the header or the file: false.

#include "media/ByteSource.h"
#include "media/VideoFilePropReader.h"

namespace kestrune::media {

bool ReadAsfSize(ByteSource& source, VideoDimensions& size);
bool ReadAsfDimensionsFromMemory(Bytes data, VideoDimensions& size);

} // namespace kestrune::media
