#pragma once
// The project file (.ksp): a small INI text that keeps a project between runs.
//
// The core reads a file into a plain record and writes one from a Project; the
// wizard frame decides what of a read file it applies to its pages (ApplyProjectFile
// holds those rules, so the frame and the command-line tool agree on them).
//
// Layout, in the order the writer produces it:
//   [TemplateDesign] PageWidth=%i, TemplateName
//   [TitlePage]      TitleText, DescriptionText, PictureFilePath   (escaped)
//   [VideoFiles]     VideoFile1, VideoTitle1 (escaped), VideoFile2, ...
//   [SiteBuild]      DestinationFolder (escaped), ConvertVideos=1|0, Layout=pages|frames,
//                    OfferOriginals=1|0
// Values are read at most 255 / 1999 / 9999 / 259 / 259 / 999 / 259 characters long
// as stored (before decoding); longer stored values are cut. Files written before
// [SiteBuild] existed lack it, which reads as an empty destination folder and
// ConvertVideos on, the page layout and originals offered. A Layout other than "frames"
// (without regard to case) reads as pages.

#include "project/Project.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// The longest values the reader takes, in characters of the text as stored (after
// escaping where the key is escaped); longer stored values are cut when read.
inline constexpr std::size_t kMaxStoredTemplateName = 255;
inline constexpr std::size_t kMaxStoredTitleText = 1999;
inline constexpr std::size_t kMaxStoredDescriptionText = 9999;
inline constexpr std::size_t kMaxStoredPictureFilePath = 259;
inline constexpr std::size_t kMaxStoredVideoFile = 259;
inline constexpr std::size_t kMaxStoredVideoTitle = 999;
inline constexpr std::size_t kMaxStoredDestinationFolder = 259;

// Everything a project file holds, as read. Missing keys leave the defaults.
struct ProjectFileContents
{
    int pageWidth = -1;             // as stored; 800 and 1024 are the sizes the wizard knows
    std::string templateName;       // empty when the file names none
    std::string titleText;          // decoded
    std::string descriptionText;    // decoded, lines separated by CR LF
    std::string pictureFilePath;    // decoded
    std::vector<VideoEntry> videos; // VideoFile1, 2, ... up to the first missing or empty one
    std::string destinationFolder;  // decoded; empty when the file has none
    // False for a file with content but none of the project's sections: random bytes,
    // or another program's file that happens to end in .ksp. Such a file must not be
    // opened as an (empty) project, nor overwritten by saving one. An empty file is a
    // project: it opens as a new one.
    bool isProject = true;
    bool convertVideos = true;             // [SiteBuild] ConvertVideos: 0 is off, anything else on
    SiteLayout layout = SiteLayout::Pages; // [SiteBuild] Layout
    bool offerOriginals = true;            // [SiteBuild] OfferOriginals: 0 is off
};

// Keeps multi-line text and the INI's own special characters on one line: codes 1 to
// 30, '=', '[' and ']' become "|code|", and '|' becomes "||".
std::string EscapeProjectText(std::string_view text);

// Undoes EscapeProjectText. "|n|" gives the character with the low 8 bits of n (codes
// 128 to 255 as the Windows-1252 letter, in UTF-8), "||" gives '|', a bar without a
// partner stays. A pair that yields code 0 ends the text there.
std::string UnescapeProjectText(std::string_view text);

// Reads every key of a project file with its limit and default. False only when the
// file cannot be opened or read at all; a file without some key still gives true.
// A file whose bytes are not UTF-8 is taken as Windows-1252 and converted.
bool ReadProjectFile(const std::string& path, ProjectFileContents& out);

// The same on bytes already in memory (used by the reader and the fuzzer).
void ReadProjectText(std::string_view bytes, ProjectFileContents& out);

// The frame's rules for opening a project: the page width always (SetPageWidth), the
// template name only when the file holds one, the title page fields, the
// destination folder, ConvertVideos, Layout and OfferOriginals always, the video list only when `path` differs from
// `loadedProjectPath` without regard to ASCII case (which then becomes `path`), and
// SaveProjectPath = path. The caller refuses a file that is not a project first.
void ApplyProjectFile(const ProjectFileContents& in, const std::string& path, Project& project,
                      std::string& loadedProjectPath);

// The complete file text WriteProject writes (CR LF line ends, UTF-8). False when a
// value that is stored unescaped (template name, video file) holds a line break,
// which the file could not give back.
bool FormatProjectFile(const Project& project, std::string& text);

// Writes the project to `path`; true on success. The new file is written beside the
// old one and replaces it in one rename, so a failed save leaves the old file as it
// was. Refused (false, nothing changed) when the file exists but is read-only, when
// `path` is a folder, or when the folder is missing or not writable. Shows nothing:
// the caller reports failure (message 119 with the path).
bool WriteProject(const std::string& path, const Project& project);

// Puts the destination folder into an existing project file and changes nothing else
// in it (other sections, comments, line ends and keys stay byte for byte): the wizard
// calls it after writing a site, so that the next run of the same project finds the
// folder again. A [SiteBuild] section is added when the file has none. False, with
// the file untouched, when the file is missing, not a project, not UTF-8 text, larger
// than the reader takes, when the folder would not fit the stored limit, or when the
// file cannot be rewritten (read-only, as for WriteProject).
bool StoreDestinationFolder(const std::string& path, const std::string& folder);

// The same on the file's bytes: `out` is the new text. False (out unspecified) for
// bytes StoreDestinationFolder would refuse.
bool SetDestinationFolderInText(std::string_view bytes, const std::string& folder, std::string& out);

} // namespace kestrune
