#pragma once
// Matroska and WebM header reader. Checks the EBML header's document type, walks the
// Segment's top-level elements (the Segment may have an unknown size, as browsers write
// it while recording) to the Tracks element, following the SeekHead when Tracks come
// after the first Cluster, and reads the first TrackEntry of type video and the first of
// type audio.
//
// Display size, as a browser reports it: PixelWidth x PixelHeight, with DisplayWidth x
// DisplayHeight taken as the picture's shape when DisplayUnit is 0 (pixels) or 3 (an
// aspect ratio); one side is stretched to that shape, none shrunk. Other units (lengths)
// leave the pixel size.
//
// Only a bounded window is read: element headers, the SeekHead and Tracks (each capped),
// never a Cluster. Element counts are capped, and any size that runs past its parent or
// the file answers false.

#include "media/ByteSource.h"
#include "media/MediaInfo.h"

namespace kestrune::media {

// True when the Tracks element was found and read consistently.
bool ReadMatroska(ByteSource& source, MediaInfo& info);
bool ReadMatroskaFromMemory(Bytes data, MediaInfo& info);

// The probe step: true only with a video track of a known, non-zero display size.
bool ReadMatroskaSize(ByteSource& source, VideoDimensions& size);

} // namespace kestrune::media
