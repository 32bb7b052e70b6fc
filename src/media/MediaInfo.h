#pragma once
// What the ISO media and Matroska header readers learn about a file: the container, the
// first video track's display size (the size a browser reports for it), the codec codes
// of the first video and first audio track, and where the index lies.

#include "media/VideoFilePropReader.h"

#include <cstdint>
#include <string>

namespace kestrune::media {

enum class Container
{
    Unknown,
    IsoMedia, // MP4, MOV, M4V, 3GP: one box structure
    Matroska, // EBML document type "matroska"
    WebM,     // EBML document type "webm"
};

struct MediaInfo
{
    Container container = Container::Unknown;
    bool hasVideo = false;
    // Display size of the first video track: pixel aspect and rotation applied. 0 x 0
    // when there is no video track or its size could not be read.
    VideoDimensions size;
    // Codec codes as the container writes them: the sample entry type for ISO media
    // ("avc1", "hvc1", "mp4a"), the CodecID for Matroska ("V_VP9", "A_OPUS"). Empty when
    // there is no such track.
    std::string videoCodec;
    std::string audioCodec;
    // H.264 in ISO media: the profile its decoder configuration names (66 Baseline, 77
    // Main, 100 High, 110 High 10, 122 High 4:2:2, 244 High 4:4:4 ...); 0 when not read.
    int avcProfile = 0;
    bool hasAudio = false;
    // ISO media only: the movie header comes after the media data (a browser must fetch
    // the end of the file before it can start), and the file is made of fragments.
    bool indexAtEnd = false;
    bool fragmented = false;
    // The length the header declares (ISO media: the movie header; Matroska: the
    // segment information), in seconds; 0 when it names none or is not read.
    double durationSeconds = 0;
};

// Reads the header of an ISO media or Matroska/WebM file, told apart by its first bytes
// (not by its name). False for any other file, or one whose header cannot be read.
bool ReadMediaInfo(const std::string& path, MediaInfo& info);

// The largest display dimension believed; beyond it a header is not sound.
inline constexpr std::uint64_t kMaxDisplayDimension = 65535;

// The display size of a picture of width x height pixels whose pixels are num/den as wide
// as they are high. As browsers do, one side is stretched and none shrunk, so that no
// picture line is lost; half a pixel rounds up. Both sides must be at most
// kMaxDisplayDimension and num, den at most 2^32; a zero ratio leaves the size alone.
// Answers 0 x 0 when the result is not a sound size.
inline VideoDimensions ApplyPixelAspect(std::uint64_t width, std::uint64_t height, std::uint64_t num, std::uint64_t den)
{
    if (num != 0 && den != 0 && num != den) {
        if (num > den)
            width = (width * num + den / 2) / den;
        else
            height = (height * den + num / 2) / num;
    }
    if (width == 0 || height == 0 || width > kMaxDisplayDimension || height > kMaxDisplayDimension)
        return {};
    return VideoDimensions{static_cast<int>(width), static_cast<int>(height)};
}

} // namespace kestrune::media
