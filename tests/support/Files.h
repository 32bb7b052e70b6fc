#pragma once
// Temporary folders and small file helpers shared by every test folder.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kestrune::test {

namespace fs = std::filesystem;

using Blob = std::vector<std::byte>;

inline std::span<const std::byte> View(const Blob& b)
{
    return {b.data(), b.size()};
}

// A fresh folder under the system's temporary folder, removed (read-only marks
// lifted first) when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Lets other users pass through the folder (mode 0755): a server the test starts
    // under its own user reaches the files it is given inside.
    void AllowOthersThrough() const;
    // The folder with a trailing separator.
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }
    // Writes name (folders made as needed) and answers its full path.
    std::string Write(const std::string& name, const Blob& bytes) const;
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

// Fails the calling test when the file cannot be written whole; missing folders on the
// way are made.
void WriteFile(const std::string& path, const std::string& bytes);
void WriteFile(const std::string& path, const Blob& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// The names in a folder, sorted; empty for a folder that is not there.
std::vector<std::string> ListFolder(const std::string& folder);

// Makes a file or folder unwritable for this process. As root the immutable attribute
// is needed; false where the file system refuses it (the caller skips and says why).
bool MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);

} // namespace kestrune::test
