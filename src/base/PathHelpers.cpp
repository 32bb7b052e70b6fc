/*
 * Answers path questions with stat and makes folders with mkdir, after refusing unusable paths.
 * TestFolderPath and CreateFolderTree both walk the path from left to right, one separator at a
 * time, so a parent is there before its child is tried. The first takes its new folders away
 * again, the second leaves them.
 */
#include "base/PathHelpers.h"

#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrune {
namespace {

constexpr char kSep = '/';

// PATH_MAX counts the terminating zero; a longer path is refused, never cut.
bool IsUsablePath(const std::string& path)
{
    // The system calls take c_str(), which ends at the first zero byte, so a path with one inside
    // would name a different file from the one given.
    return !path.empty() && path.size() < PATH_MAX && path.find('\0') == std::string::npos;
}

bool IsRoot(const std::string& path)
{
    return !path.empty() && path.find_first_not_of(kSep) == std::string::npos;
}

bool StatIs(const std::string& path, bool wantFolder)
{
    struct stat st
    {
    };
    // A failed stat is false for both values of wantFolder, so a missing path does not pass as
    // "not a folder".
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) == wantFolder;
}

bool MakeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0;
}

} // namespace

bool FileExists(const std::string& path)
{
    if (!IsUsablePath(path))
        return false;
    return StatIs(path, false);
}

bool FolderExists(const std::string& path)
{
    if (!IsUsablePath(path))
        return false;
    if (IsRoot(path))
        return StatIs("/", true);
    if (path.back() == kSep)
        return false;
    return StatIs(path, true);
}

bool TestFolderPath(const std::string& path)
{
    if (!IsUsablePath(path) || path.front() != kSep)
        return false;
    std::string copy = path;
    if (copy.back() != kSep)
        copy += kSep;
    // The appended separator counts too, so a path that just fitted can be refused here.
    if (copy.size() >= PATH_MAX)
        return false;

    // The first prefix tested is the root followed by one folder.
    size_t cursor = copy.find(kSep, 1);
    if (cursor == std::string::npos)
        return FolderExists(copy);

    bool result = true;
    int created = 0;
    // For "/a/b/c" the prefixes are "/a", "/a/b" and "/a/b/c"; the closing separator added above
    // is what makes the last folder a prefix as well.
    while (cursor != std::string::npos) {
        std::string prefix = copy.substr(0, cursor);
        if (!FolderExists(prefix)) {
            if (!MakeFolder(prefix)) {
                // Keep only the deepest folder that exists, for the clean-up below.
                copy = prefix.substr(0, prefix.rfind(kSep));
                result = false;
                break;
            }
            ++created;
        }
        cursor = copy.find(kSep, cursor + 1);
    }

    if (!copy.empty() && copy.back() == kSep)
        copy.pop_back();
    // The folders made here are the last ones of copy, so going upwards and counting down removes
    // just those. With only "/a" there before, created is 2: "/a/b/c" goes, then "/a/b", and "/a"
    // stays. rmdir refuses a folder that is not empty, which ends the clean-up early.
    while (created > 0 && ::rmdir(copy.c_str()) == 0) {
        copy.erase(copy.rfind(kSep));
        --created;
    }
    return result;
}

bool CreateFolderTree(const std::string& path)
{
    if (IsRoot(path))
        return FolderExists(path);
    if (!IsUsablePath(path) || path.front() != kSep)
        return false;
    std::string copy = path;
    // One trailing separator is dropped and one put back, so "/a/b" and "/a/b/" take the same
    // walk.
    if (copy.back() == kSep)
        copy.pop_back();
    copy += kSep;

    size_t cursor = 0;
    for (;;) {
        // Starting one past the cursor skips the leading separator, so the first prefix is "/a"
        // and not an empty text.
        cursor = copy.find(kSep, cursor + 1);
        if (cursor == std::string::npos)
            return true;
        std::string prefix = copy.substr(0, cursor);
        if (!FolderExists(prefix) && !MakeFolder(prefix))
            return false;
    }
}

bool FolderHasEntries(const std::string& folder)
{
    if (!IsUsablePath(folder))
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        // The two dot entries are in ordinary listings even of an empty folder, so the first other
        // name settles the answer.
        if (name != "." && name != "..") {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace kestrune
