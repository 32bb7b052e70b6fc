#pragma once
// One connection to a destination, reused for every request of a run. Paths are
// relative to the destination's remote folder.

#include "publish/Publish.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrune::publish {

struct RemoteStatus
{
    enum class Kind
    {
        Ok,
        NotFound,
        Transient,   // may pass: worth a retry
        Unreachable, // refused or an unknown name: no retry, and the cause comes first
        Failed,
        LoginFailed,
        Untrusted, // host key or certificate refused
        Cancelled,
    };
    Kind kind = Kind::Ok;
    res::Message message; // what went wrong, with the server's answer where there is one

    bool IsOk() const { return kind == Kind::Ok; }
    static RemoteStatus Ok() { return {}; }
};

struct UploadSource
{
    std::string localPath;              // a file, or
    const std::string* bytes = nullptr; // bytes in memory
    std::uint64_t size = 0;
    std::string sha256;   // hex; a file whose bytes no longer match fails
    bool replaces = true; // the server may hold an older version (false spares round trips)
};

class Transport
{
public:
    // Called with the bytes of the current file sent so far; answers false to cancel.
    using Progress = std::function<bool(std::uint64_t sent)>;

    virtual ~Transport() = default;
    // The whole file into bytes; NotFound when it (or its folder) is not there.
    virtual RemoteStatus Read(const std::string& path, std::string& bytes) = 0;
    // Sends under a temporary name and moves it into place.
    virtual RemoteStatus Put(const std::string& path, const UploadSource& source, const Progress& progress) = 0;
    // Ok also when the file is not there.
    virtual RemoteStatus Remove(const std::string& path) = 0;
    // Removes an empty folder; failures are not reported.
    virtual void RemoveFolder(const std::string& path) = 0;
    // Names a put of path may leave behind when it is cut short.
    virtual std::vector<std::string> Leftovers(const std::string& path) const = 0;
    // A certificate pin the user confirmed on this connection, or empty.
    virtual std::string TrustedPin() const { return {}; }
};

std::unique_ptr<Transport> MakeFileTransport(const Destination& destination, const Credentials& credentials,
                                             PublishReporter& reporter);
std::unique_ptr<Transport> MakeS3Transport(const Destination& destination, const Credentials& credentials,
                                           PublishReporter& reporter);

} // namespace kestrune::publish
