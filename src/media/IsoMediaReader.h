#pragma once
// ISO base media (MP4, MOV, M4V, 3GP) header reader. Walks the top-level boxes by their
// sizes (32-bit, 64-bit, or 0 for "to the end of the file") to the movie box wherever it
// lies, stepping over the media data without reading it, then reads the first video
// track (handler "vide") and the first audio track (handler "soun").
//
// Display size, as a browser reports it: the track header's width and height (16.16
// fixed point, truncated), or when those are zero the sample entry's coded size stretched
// by its pixel aspect box; a track matrix that turns by 90 or 270 degrees swaps the two.
//
// Only a bounded window is read: box headers, the movie box's small leaves (tkhd, hdlr,
// stsd), never a sample table or media data. Box counts and nesting are capped, and any
// size that runs past its container or the file answers false.

#include "media/ByteSource.h"
#include "media/MediaInfo.h"

namespace kestrune::media {

// True when a movie box was found and read consistently; info then holds what it says
// (a file may still have no video track, or one whose size cannot be told).
bool ReadIsoMedia(ByteSource& source, MediaInfo& info);
bool ReadIsoMediaFromMemory(Bytes data, MediaInfo& info);

// The probe step: true only with a video track of a known, non-zero display size.
bool ReadIsoMediaSize(ByteSource& source, VideoDimensions& size);

} // namespace kestrune::media
