// The Flash emulator a site with a Flash movie carries in "ruffle/".
#include "site/SiteWriterParts.h"

#include "base/AsciiText.h"
#include "base/FileCopy.h"
#include "site/PageChecks.h"
#include "site/TemplateText.h"

#include <algorithm>
#include <filesystem>

namespace kestrune {
namespace sitewriter {
namespace {

// The emulator's folder, in the templates folder and in a site.
constexpr const char* kFlashEmulatorFolder = "ruffle";

// Source maps serve a developer's debugger; no visitor's browser fetches them, and
// they are most of the package's size.
bool IsSourceMap(const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    return name.size() > 4 && EqualsIgnoringAsciiCase(name.substr(name.size() - 4), ".map");
}

// The emulator's files as paths relative to its folder: regular files only, any depth,
// in a stable order. An installation without the emulator lists nothing.
std::vector<std::filesystem::path> FlashEmulatorFiles(const std::string& templates)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(templates) / kFlashEmulatorFolder;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        return files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && !IsSourceMap(it->path()))
            files.push_back(it->path().lexically_relative(root));
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::uint64_t FlashEmulatorBytes(const Project& project, const std::string& templates)
{
    std::uint64_t total = 0;
    if (ProjectHasFlashVideo(project))
        for (const auto& file : FlashEmulatorFiles(templates))
            total += RegularFileSize((std::filesystem::path(templates) / kFlashEmulatorFolder / file).string());
    return total;
}

// Without the emulator in the installation the player page offers the movie as a
// download instead.
bool CopyFlashEmulator(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    if (!ProjectHasFlashVideo(project))
        return true;
    const std::filesystem::path from = std::filesystem::path(templates) / kFlashEmulatorFolder;
    const std::filesystem::path to = std::filesystem::path(dest) / kFlashEmulatorFolder;
    for (const auto& file : FlashEmulatorFiles(templates)) {
        const std::filesystem::path target = to / file;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        const std::string name = (std::filesystem::path(kFlashEmulatorFolder) / file).string();
        if (ec || !CopyIntoSite(ctx, (from / file).string(), target.string(), name)) {
            ShowFileError(*ctx.reporter, res::IDS_FILE_WRITE_ERROR, target.string());
            return false;
        }
    }
    return true;
}

} // namespace sitewriter
} // namespace kestrune
