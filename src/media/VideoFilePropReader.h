#pragma once
// Reads a video's pixel size from the file itself. One object per video, made as a
// local value; nothing stays open and nothing is cached between calls.

#include <string>

namespace kestrune {

namespace media {

class ByteSource;

// The container a file's first bytes name.
enum class FileFormat
{
    None,
    Avi,
    WindowsMedia,
    Flash,
    Gif,
    IsoMedia,
    Matroska,
    WebM, // Matroska whose document type says WebM; the signature alone says Matroska
};

// What the first 16 bytes of source say the file is; None when no signature of a video
// kind is there (or the file is shorter than the signature). A renamed or linked file
// keeps its content, so this, not the name, tells what a file is.
FileFormat SniffFileFormat(ByteSource& source);

} // namespace media

struct VideoDimensions
{
    int width = 0;
    int height = 0;
};

// Whether the probe reads files of this name's extension (the video kinds a site
// takes): .wmv, .avi, .swf, .gif, .mp4, .m4v, .mov, .3gp, .mkv, .webm, without regard to
// case. Only the file name's own extension counts, not a dot in a folder name.
bool IsKnownVideoFileName(const std::string& path);

class VideoFilePropReader
{
public:
    VideoFilePropReader() = default;

    // Reads files of a video name only (.wmv, .avi, .swf, .gif, .mp4, .m4v, .mov, .3gp,
    // .mkv, .webm, without regard to case); any other extension answers false without
    // opening the file. The reader is chosen by the file's first bytes (an AVI renamed
    // .mp4 is read as an AVI), by the extension where no known signature is there.
    // True means the size was read and stored; false leaves the stored size as it was.
    bool ReadDimensions(std::string path);

    // Meaningful only after ReadDimensions answered true; 0 x 0 before. For ISO media
    // and Matroska files the display size (pixel aspect and rotation applied).
    VideoDimensions GetDimensions() const { return m_size; }

    // The video codec code the container names ("avc1", "V_VP9"), stored with the size;
    // empty for the older kinds, whose readers do not look at codecs.
    const std::string& GetVideoCodec() const { return m_videoCodec; }

private:
    VideoDimensions m_size;
    std::string m_videoCodec;
};

} // namespace kestrune
