#pragma once
// Questions about paths asked before the wizard reads or writes files. They show
// nothing and only answer. POSIX meaning: the only root is "/", a relative path is
// never a creatable destination, and a path longer than the platform allows is
// refused like any other bad path (never cut).

#include <string>

namespace kestrune {

// True when path names an existing file that is not a folder.
bool FileExists(const std::string& path);

// True when path names an existing folder. "/" is the root and exists; any other
// path ending in a separator answers false, as the folder search of the original
// platform does.
bool FolderExists(const std::string& path);

// True when every folder along the absolute path exists or could be created. Folders
// it had to create to find out are removed again, deepest first, so the disk is left
// as it was found. A relative or empty path answers false and creates nothing.
bool TestFolderPath(const std::string& path);

// True when every folder along the absolute path exists afterwards; creates the
// missing ones. Folders made before a failure stay.
bool CreateFolderTree(const std::string& path);

// True when the folder can be listed and holds at least one entry other than "." and
// "..". A folder that cannot be listed counts as empty, as the wizard's check does.
bool FolderHasEntries(const std::string& folder);

} // namespace kestrune
