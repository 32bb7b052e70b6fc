/*
 * Finds the templates folder and the files in it that belong to a design or a video, by naming
 * rules alone; no file's content is read. A thumbnail is the starting point: its name, cut at
 * ".page_tn.", gives the design's name, from which the preview, frame templates and support files
 * follow. Names are matched without regard to ASCII case, by listing the folder where the exact
 * spelling is missing. The only state kept between calls is the folder override; listings are read
 * afresh each time.
 */
#include "site/TemplateCatalogue.h"
#include "base/AsciiText.h"
#include "base/FileKinds.h"
#include "base/PathHelpers.h"

#include "base/PathUtil.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {
namespace {

// Guards g_folderOverride, which SetTemplatesFolder and GetTemplatesFolder may touch from
// different threads.
std::mutex g_folderMutex;
std::string g_folderOverride;

bool StartsWithNoCase(const std::string& text, const std::string& head)
{
    return text.size() >= head.size() && EqualsIgnoringAsciiCase(text.substr(0, head.size()), head);
}

std::string ExecutableFolder()
{
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and cuts a long path without an error, so a completely filled
    // buffer counts as failure. The empty answer makes GetTemplatesFolder's last choice a path
    // relative to the current directory.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return {};
    buffer.resize(static_cast<size_t>(n));
    return FolderPart(buffer);
}

struct Entry
{
    std::string name;
    bool isFolder;
};

// The folder's entries other than "." and "..", in enumeration order. Symbolic links
// count as what they point at, as the platform's file search reports them.
std::vector<Entry> ListFolder(const std::string& folder)
{
    std::vector<Entry> entries;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened looks like an empty one to the callers.
    if (!dir)
        return entries;
    while (const dirent* d = ::readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        bool isFolder = d->d_type == DT_DIR;
        // Some file systems leave the type unknown, and a link's own type says nothing of its
        // target; stat follows the link. A dangling link fails there and is listed as a file.
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st
            {
            };
            isFolder = ::stat((AppendSeparator(folder) + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({std::move(name), isFolder});
    }
    ::closedir(dir);
    return entries;
}

} // namespace

// Keeps a name from leading out of the folder it is appended to. A NUL is refused because c_str()
// would end the path there, so another file than the one checked would be opened.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find(kNativeSeparator) == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The override comes first, then the environment variable, then the folder beside the executable;
// an empty value in either of the first two passes on to the next.
std::string GetTemplatesFolder()
{
    {
        std::lock_guard lock(g_folderMutex);
        if (!g_folderOverride.empty())
            return AppendSeparator(g_folderOverride);
    }
    if (const char* env = std::getenv("KESTRUNE_TEMPLATES_DIR"); env && *env)
        return AppendSeparator(env);
    return ExecutableFolder() + kTemplatesFolderName + kNativeSeparator;
}

void SetTemplatesFolder(const std::string& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_folderOverride = folder;
}

// For width 800 this is "_800.page_tn.", in lower case because ListTemplateThumbnails searches
// lowered names.
std::string MakeThumbnailFilter(int width)
{
    return ToLowerAscii("_" + std::to_string(width) + ".page_tn.");
}

// Letters compare as capitals, so "_" sorts after them: "bluea" comes before "blue_". Names equal
// but for case fall back to a byte comparison, which keeps the order the same whatever order the
// folder was listed in.
bool NameLessNoCase(const std::string& a, const std::string& b)
{
    const auto upper = [](char c) { return static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c); };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = upper(a[i]);
        const unsigned char y = upper(b[i]);
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::vector<std::string> ListTemplateThumbnails(const std::string& folder, int width)
{
    std::vector<std::string> names;
    const std::string filter = MakeThumbnailFilter(width);
    for (const Entry& entry : ListFolder(folder)) {
        if (entry.isFolder)
            continue;
        if (ToLowerAscii(entry.name).find(filter) != std::string::npos && IsPictureFileName(entry.name))
            names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end(), NameLessNoCase);
    const std::string prefix = AppendSeparator(folder);
    for (std::string& name : names)
        name.insert(0, prefix);
    return names;
}

// "/t/Blue_800.page_tn.gif" gives "blue_800": lower case, with the width still part of the name. A
// path without a folder part gives an empty name.
std::string TemplateNameFromThumbnail(const std::string& thumbnailPath)
{
    if (FolderPart(thumbnailPath).empty())
        return {};
    const std::string name = ToLowerAscii(FileNamePart(thumbnailPath));
    const size_t mark = name.find(".page_tn.");
    if (mark == std::string::npos)
        return {};
    return name.substr(0, mark);
}

bool IsListedTemplate(const std::string& folder, int width, const std::string& name)
{
    if (!IsPlainFileName(name))
        return false;
    for (const std::string& thumbnail : ListTemplateThumbnails(folder, width))
        if (TemplateNameFromThumbnail(thumbnail) == ToLowerAscii(name))
            return true;
    return false;
}

// Plain concatenation: folder must already end in a separator, and the file is not looked for.
std::string ThumbnailPathForTemplate(const std::string& name, const std::string& folder)
{
    return folder + name + ".page_tn.gif";
}

std::string PreviewPathForThumbnail(const std::string& thumbnailPath)
{
    const std::string folder = FolderPart(thumbnailPath);
    std::string name = ToLowerAscii(FileNamePart(thumbnailPath));
    // Every "_tn." becomes "_prw."; the inserted text holds no "_tn." itself.
    for (size_t pos = name.find("_tn."); pos != std::string::npos; pos = name.find("_tn.", pos + 5))
        name.replace(pos, 4, "_prw.");
    return FindFileNoCase(folder, name);
}

std::string DoubledPicturePath(const std::string& picturePath)
{
    const std::string folder = FolderPart(picturePath);
    const std::string name = FileNamePart(picturePath);
    const size_t dot = name.rfind('.');
    if (name.empty() || dot == 0 || dot == std::string::npos)
        return {};
    for (const char* extension : {".jpg", ".png", ".gif"}) {
        const std::string found = FindFileNoCase(folder, name.substr(0, dot) + "@2x" + extension);
        // FindFileNoCase answers a path even when nothing matches, so existence has to be tested
        // here.
        if (!found.empty() && FileExists(found))
            return found;
    }
    return {};
}

std::string EmbedTemplateForVideo(const std::string& videoPath)
{
    switch (VideoKindOf(videoPath)) {
    case VideoKind::Flash:
        return kFlashEmbedTemplate;
    case VideoKind::Gif:
        return kGifEmbedTemplate;
    case VideoKind::MediaPlayer:
        break;
    }
    return kMediaPlayerEmbedTemplate;
}

// The folder needs its trailing separator. The exact spelling wins, then the first entry that
// differs only in case; failing both, the path as asked for comes back, so that a caller can name
// it in a message. Empty only for a name that is not plain.
std::string FindFileNoCase(const std::string& folder, const std::string& name)
{
    if (!IsPlainFileName(name))
        return {};
    struct stat st
    {
    };
    if (::lstat((folder + name).c_str(), &st) == 0)
        return folder + name;
    for (const Entry& entry : ListFolder(folder))
        if (EqualsIgnoringAsciiCase(entry.name, name))
            return folder + entry.name;
    return folder + name;
}

bool IsFrameTemplateOf(const std::string& fileName, const std::string& name)
{
    for (const char* suffix : {kSideFrameSuffix, kTopFrameSuffix, kVideoFrameSuffix, kFramesetSuffix})
        if (EqualsIgnoringAsciiCase(fileName, name + suffix))
            return true;
    return false;
}

// Bare names in enumeration order, without the folder. The design's thumbnail and preview start
// with its name too and so are included; only the four frame templates are held back.
std::vector<std::string> ListSupportFiles(const std::string& folder, const std::string& name)
{
    std::vector<std::string> files;
    if (!IsPlainFileName(name))
        return files;
    for (const Entry& entry : ListFolder(folder)) {
        if (entry.isFolder || !StartsWithNoCase(entry.name, name) || IsFrameTemplateOf(entry.name, name))
            continue;
        files.push_back(entry.name);
    }
    return files;
}

} // namespace kestrune
