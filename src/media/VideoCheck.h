#pragma once
// Whether a file is a video a site can show, told from its first bytes and headers
// (never from its name): its format, display size and length, and whether it is whole.
// A recording stopped by a full disk or a copy that broke off declares more bytes than
// it holds, and browsers then show a black box; a text file renamed ".avi" has none of
// a video's headers. Only bounded windows of headers are read, as the size probe does,
// so a check costs about as much as a probe.

#include "media/ByteSource.h"
#include "media/MediaInfo.h"
#include "media/VideoFilePropReader.h"
#include "res/StringTable.h"

#include <cstdint>
#include <string>

namespace kestrune::media {

// What is wrong with a file, if anything; the front ends put each in plain words.
enum class FileProblem
{
    None,
    Missing,    // no such file
    Unreadable, // there, but not a regular file or not readable
    Empty,      // no bytes at all
    NotVideo,   // none of the video formats, or one that holds neither picture nor sound
    CutShort,   // its headers declare more bytes than the file holds: damaged at its end
    BadHeader,  // a video format whose headers cannot be read: damaged
};

struct VideoCheck
{
    FileProblem problem = FileProblem::NotVideo;
    FileFormat format = FileFormat::None;
    VideoDimensions size;       // 0 x 0 when not read
    double durationSeconds = 0; // 0 when the headers name no length
    std::uint64_t fileBytes = 0;
    // ISO media and Matroska/WebM: what ReadMediaInfo found (mediaInfoRead says it
    // answered true), for the playback decision.
    MediaInfo mediaInfo;
    bool mediaInfoRead = false;
    // Why, for a details view or a log (never the message itself), as a text of the
    // string table that each front end puts in its language: "the file ends after
    // 1048576 of the 5242880 bytes its header declares". Empty when nothing is wrong.
    res::Message detail;

    bool Damaged() const { return problem == FileProblem::CutShort || problem == FileProblem::BadHeader; }
};

// Checks the file at path. Never throws; a missing or unreadable file is an answer.
VideoCheck CheckVideoFile(const std::string& path);

// The same over bytes in memory (tests and fuzzing): the whole file.
VideoCheck CheckVideoBytes(Bytes data);

// "AVI", "Windows Media", "Flash", "GIF", "MP4", "QuickTime", "3GP", "Matroska",
// "WebM": the format's usual name; for ISO media the name's extension chooses among
// the names of one format. Empty for None.
std::string FileFormatName(FileFormat format, std::string_view extension);

} // namespace kestrune::media
