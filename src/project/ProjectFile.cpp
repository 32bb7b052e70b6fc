#include "project/ProjectFile.h"

#include "base/AsciiText.h"
#include "base/PathUtil.h"
#include "base/PosixFile.h"
#include "base/TemporaryFile.h"

#include "project/IniFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {

namespace {

// Sections, keys and the buffer sizes the values are read with (one byte of each
// buffer holds the terminating zero, hence limits of size - 1 characters).
constexpr std::string_view kTemplateDesign = "TemplateDesign";
constexpr std::string_view kTitlePage = "TitlePage";
constexpr std::string_view kVideoFiles = "VideoFiles";
constexpr std::string_view kSiteBuild = "SiteBuild";
constexpr std::string_view kDestinationFolder = "DestinationFolder";
constexpr std::string_view kConvertVideos = "ConvertVideos";
constexpr std::string_view kLayout = "Layout";
constexpr std::string_view kOfferOriginals = "OfferOriginals";
constexpr std::string_view kLayoutFrames = "frames";
constexpr std::string_view kLayoutPages = "pages";
constexpr std::size_t kLayoutBuffer = 16;
constexpr std::string_view kPageWidth = "PageWidth";
constexpr std::string_view kTemplateName = "TemplateName";
constexpr std::string_view kTitleText = "TitleText";
constexpr std::string_view kDescriptionText = "DescriptionText";
constexpr std::string_view kPictureFilePath = "PictureFilePath";
constexpr std::size_t kTemplateNameBuffer = kMaxStoredTemplateName + 1;
constexpr std::size_t kTitleBuffer = kMaxStoredTitleText + 1;
constexpr std::size_t kDescriptionBuffer = kMaxStoredDescriptionText + 1;
constexpr std::size_t kPictureBuffer = kMaxStoredPictureFilePath + 1;
constexpr std::size_t kVideoFileBuffer = kMaxStoredVideoFile + 1;
constexpr std::size_t kVideoTitleBuffer = kMaxStoredVideoTitle + 1;
constexpr std::size_t kDestinationFolderBuffer = kMaxStoredDestinationFolder + 1;

bool IsEscaped(unsigned char c)
{
    return (c >= 1 && c <= 30) || c == '=' || c == '[' || c == ']';
}

// The decimal value as the C library's atoi reads it on Windows: leading blanks, an
// optional sign, digits up to the first other character, clamped to the int range.
int AtoiClamped(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string Numbered(std::string_view key, int n)
{
    std::string out(key);
    out += std::to_string(n);
    return out;
}

} // namespace

std::string EscapeProjectText(std::string_view text)
{
    // One pass gives the same text as doubling the bars first and then replacing the
    // first remaining set member again and again: what a step inserts (bars and
    // digits) is never itself in the escape set.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '|') {
            out += "||";
        } else if (IsEscaped(c)) {
            out += '|';
            out += std::to_string(static_cast<int>(c));
            out += '|';
        } else {
            out += ch;
        }
    }
    return out;
}

std::string UnescapeProjectText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    for (;;) {
        const std::size_t p = text.find('|', i);
        const std::size_t q = p == std::string_view::npos ? p : text.find('|', p + 1);
        if (q == std::string_view::npos) {
            out.append(text.substr(i)); // a bar without a partner stays
            return out;
        }
        out.append(text.substr(i, p - i));
        if (q == p + 1) {
            out += '|';
        } else {
            const auto code = static_cast<unsigned char>(
                static_cast<unsigned int>(AtoiClamped(text.substr(p + 1, q - p - 1))) & 0xFFu);
            if (code == 0)
                return out; // the character of code 0 ends the text
            if (code < 0x80)
                out += static_cast<char>(code);
            else
                AppendWindows1252AsUtf8(out, code);
        }
        i = q + 1;
    }
}

void ReadProjectText(std::string_view bytes, ProjectFileContents& out)
{
    IniFile ini;
    ini.Parse(bytes);
    out = ProjectFileContents{};
    out.pageWidth = ini.GetInt(kTemplateDesign, kPageWidth, -1);
    out.templateName = ini.GetString(kTemplateDesign, kTemplateName, "", kTemplateNameBuffer);
    out.titleText = UnescapeProjectText(ini.GetString(kTitlePage, kTitleText, "", kTitleBuffer));
    out.descriptionText = UnescapeProjectText(ini.GetString(kTitlePage, kDescriptionText, "", kDescriptionBuffer));
    out.pictureFilePath = UnescapeProjectText(ini.GetString(kTitlePage, kPictureFilePath, "", kPictureBuffer));
    // Every pass needs one more distinct key in the file, so the loop is bounded by it.
    for (int n = 1; n < INT_MAX; ++n) {
        std::string file = ini.GetString(kVideoFiles, Numbered("VideoFile", n), "", kVideoFileBuffer);
        if (file.empty())
            break;
        std::string title = ini.GetString(kVideoFiles, Numbered("VideoTitle", n), "", kVideoTitleBuffer);
        out.videos.push_back({std::move(file), UnescapeProjectText(title)});
    }
    out.destinationFolder =
        UnescapeProjectText(ini.GetString(kSiteBuild, kDestinationFolder, "", kDestinationFolderBuffer));
    out.isProject = ini.HoldsNothing() || ini.HasSection(kTemplateDesign) || ini.HasSection(kTitlePage) ||
                    ini.HasSection(kVideoFiles) || ini.HasSection(kSiteBuild);
    out.convertVideos = ini.GetInt(kSiteBuild, kConvertVideos, 1) != 0;
    out.layout = EqualsIgnoringAsciiCase(ini.GetString(kSiteBuild, kLayout, "", kLayoutBuffer), kLayoutFrames)
                     ? SiteLayout::Frames
                     : SiteLayout::Pages;
    out.offerOriginals = ini.GetInt(kSiteBuild, kOfferOriginals, 1) != 0;
}

bool ReadProjectFile(const std::string& path, ProjectFileContents& out)
{
    std::string bytes;
    if (!ReadBoundedFile(path, bytes))
        return false;
    ReadProjectText(bytes, out);
    return true;
}

void ApplyProjectFile(const ProjectFileContents& in, const std::string& path, Project& project,
                      std::string& loadedProjectPath)
{
    project.SetPageWidth(in.pageWidth);
    if (!in.templateName.empty())
        project.TemplateName = in.templateName;
    project.TitleText = in.titleText;
    project.DescriptionText = in.descriptionText;
    project.PictureFilePath = in.pictureFilePath;
    if (!EqualsIgnoringAsciiCase(path, loadedProjectPath)) {
        loadedProjectPath = path;
        project.ClearVideos();
        for (const VideoEntry& v : in.videos)
            project.AddVideo(v.VideoFile, v.VideoTitle);
    }
    project.DestinationFolder = in.destinationFolder;
    project.ConvertVideos = in.convertVideos;
    project.Layout = in.layout;
    project.OfferOriginals = in.offerOriginals;
    project.SaveProjectPath = path;
}

bool FormatProjectFile(const Project& project, std::string& text)
{
    if (HasLineBreak(project.TemplateName))
        return false;
    IniWriter ini;
    ini.WriteString(kTemplateDesign, kPageWidth, std::to_string(project.GetPageWidth()));
    ini.WriteString(kTemplateDesign, kTemplateName, project.TemplateName);
    ini.WriteString(kTitlePage, kTitleText, EscapeProjectText(project.TitleText));
    ini.WriteString(kTitlePage, kDescriptionText, EscapeProjectText(project.DescriptionText));
    ini.WriteString(kTitlePage, kPictureFilePath, EscapeProjectText(project.PictureFilePath));
    for (int i = 0; i < project.GetVideoCount(); ++i) {
        const std::string file = project.GetVideoFile(i);
        if (HasLineBreak(file))
            return false;
        ini.WriteString(kVideoFiles, Numbered("VideoFile", i + 1), file);
        ini.WriteString(kVideoFiles, Numbered("VideoTitle", i + 1), EscapeProjectText(project.GetVideoTitle(i)));
    }
    ini.WriteString(kSiteBuild, kDestinationFolder, EscapeProjectText(project.DestinationFolder));
    ini.WriteString(kSiteBuild, kConvertVideos, project.ConvertVideos ? "1" : "0");
    ini.WriteString(kSiteBuild, kLayout,
                    std::string(project.Layout == SiteLayout::Frames ? kLayoutFrames : kLayoutPages));
    ini.WriteString(kSiteBuild, kOfferOriginals, project.OfferOriginals ? "1" : "0");
    text = ini.Text();
    return true;
}

namespace {

// Replaces the file at `path` by `text` as one step (see WriteProject).
bool ReplaceProjectFile(const std::string& path, const std::string& text)
{
    // An existing file must be one we could delete and rewrite: a read-only one is
    // refused as before, checked by its mode bits too since root passes access().
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }

    // The new file is written completely beside the old one and then renamed over it,
    // so a save that fails half-way leaves the old project as it was; its mode bits
    // stay those of the file it replaces.
    return WriteFileReplacing(path, text, true);
}

} // namespace

bool WriteProject(const std::string& path, const Project& project)
{
    std::string text;
    if (path.empty() || !FormatProjectFile(project, text))
        return false;
    return ReplaceProjectFile(path, text);
}

bool SetDestinationFolderInText(std::string_view bytes, const std::string& folder, std::string& out)
{
    // Only plain UTF-8 text is edited line by line: a UTF-16 file (its mark, or any
    // zero byte) would be damaged by the bytes added.
    if (bytes.size() > kIniMaxFileBytes || !IsValidUtf8(bytes) || bytes.find('\0') != std::string_view::npos)
        return false;
    ProjectFileContents contents;
    ReadProjectText(bytes, contents);
    const std::string value = EscapeProjectText(folder);
    if (!contents.isProject || HasLineBreak(value) ||
        FirstCharacters(value, kMaxStoredDestinationFolder).size() != value.size())
        return false;
    out.assign(bytes);
    if (contents.destinationFolder == folder)
        return true;

    // Lines with their own line ends, so that everything not replaced stays as it was.
    const std::string keyLine = std::string(kDestinationFolder) + "=" + value;
    out.clear();
    out.reserve(bytes.size() + keyLine.size() + 16);
    bool inSection = false;
    bool seenSection = false;
    bool done = false;
    std::size_t headerEnd = std::string::npos; // where a missing key goes
    // The reader skips a UTF-8 byte-order mark before the first line; so does the editor,
    // keeping the mark.
    std::size_t pos = Utf8MarkLength(bytes);
    out.append(bytes.substr(0, pos));
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n')
            ++next;
        if (end == std::string_view::npos)
            end = bytes.size();
        const std::string_view line = bytes.substr(pos, end - pos);
        const std::string_view ending = bytes.substr(end, next - end);
        const IniLine read = ReadIniLine(line);
        if (read.kind == IniLine::Header) {
            // Only the first section of the name counts, as for the reader.
            if (inSection && !done) {
                out.insert(headerEnd, keyLine + "\r\n");
                done = true;
            }
            inSection = !seenSection && EqualsIgnoringAsciiCase(read.name, kSiteBuild);
            seenSection = seenSection || inSection;
            out.append(line).append(ending);
            if (inSection) {
                if (ending.empty())
                    out += "\r\n"; // the header was the file's last line
                headerEnd = out.size();
            }
        } else if (inSection && !done && read.kind == IniLine::Key &&
                   EqualsIgnoringAsciiCase(read.name, kDestinationFolder)) {
            // The reader takes the key's first line, with or without '=': that one
            // gets the value.
            out.append(keyLine).append(ending);
            done = true;
        } else {
            out.append(line).append(ending);
        }
        pos = next;
    }
    if (!done) {
        if (seenSection) {
            out.insert(headerEnd, keyLine + "\r\n");
        } else {
            if (!out.empty() && out.back() != '\n' && out.back() != '\r')
                out += "\r\n";
            out += "[" + std::string(kSiteBuild) + "]\r\n" + keyLine + "\r\n";
        }
    }
    return out.size() <= kIniMaxFileBytes; // the reader would cut what lies beyond
}

bool StoreDestinationFolder(const std::string& path, const std::string& folder)
{
    struct stat st
    {
    };
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kIniMaxFileBytes)
        return false;
    std::string bytes;
    std::string text;
    if (!ReadBoundedFile(path, bytes) || !SetDestinationFolderInText(bytes, folder, text))
        return false;
    return text == bytes || ReplaceProjectFile(path, text);
}
} // namespace kestrune
