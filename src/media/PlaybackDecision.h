#pragma once
// Whether a site can play a video file as it is, or must make a browser-playable copy.
// Decided from the codecs the header names, never from the file's name: a ".mp4" may
// hold HEVC, a ".mkv" H.264.

#include "media/MediaInfo.h"

namespace kestrune::media {

enum class PlaybackRoute
{
    // Every current browser plays the file as it is: H.264 (8-bit 4:2:0 profiles) in ISO
    // media with AAC, MP3 or no sound; VP8, VP9 or AV1 in WebM with Vorbis, Opus or no sound.
    PlayAsIs,
    // Playable, but the ISO media index comes after the media data: rewritten with the
    // index first (a stream copy, no re-encoding) so playback starts before the whole
    // file has arrived.
    MoveIndexToFront,
    // Anything else (HEVC, H.264 High 10/4:2:2/4:4:4, MPEG-4 Part 2, MPEG-2, ProRes,
    // Matroska of any codec, an unreadable header): converted like an AVI.
    Convert,
};

// info as ReadMediaInfo filled it; readable is what it answered.
PlaybackRoute DecidePlayback(bool readable, const MediaInfo& info);

const char* PlaybackRouteName(PlaybackRoute route);

} // namespace kestrune::media
