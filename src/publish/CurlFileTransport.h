#pragma once
// What FTP, FTPS and SFTP share through libcurl: one easy handle kept for the run, the
// remote folder and the addresses in it, and the course of each request. The two
// protocol classes (FtpTransport.cpp, SftpTransport.cpp) give the login, the commands
// that move a file into place or remove it, and their checks of the other side.
//
// A file goes up as ".NAME.kestrune-part" beside its final name and is moved into
// place after the transfer, in the same request.

#include "publish/CurlEasy.h"
#include "publish/Transport.h"

#include <functional>

namespace kestrune::publish {

// The temporary name's ending: ".NAME.kestrune-part" (base/TemporaryFile.h's HiddenNameBeside).
inline constexpr char kPartSuffix[] = ".kestrune-part";

class CurlFileTransport : public Transport
{
public:
    RemoteStatus Read(const std::string& path, std::string& bytes) override;
    RemoteStatus Put(const std::string& path, const UploadSource& source, const Progress& progress) override;
    RemoteStatus Remove(const std::string& path) override;
    void RemoveFolder(const std::string& path) override;
    std::vector<std::string> Leftovers(const std::string& path) const override;

protected:
    CurlFileTransport(const Destination& destination, const Credentials& credentials, PublishReporter& reporter);

    // "ftp" or "sftp".
    virtual const char* Scheme() const = 0;
    // The login and the checks of the server on a fresh request.
    virtual void PrepareLogin(CURL* handle) = 0;
    // Runs one request; FTPS asks about a certificate no authority vouches for here.
    virtual RemoteStatus Attempt(const std::function<RemoteStatus()>& request) { return request(); }
    // The commands after a transfer that move part (the temporary name) to path.
    virtual void AddPlaceSteps(CurlList& after, const std::string& path, const std::string& part,
                               bool replaces) const = 0;
    // A put whose placing failed may try once more another way; status otherwise.
    virtual RemoteStatus AfterFailedPlace(const std::string& path, const UploadSource& source, RemoteStatus status)
    {
        (void)path;
        (void)source;
        return status;
    }
    // Sets the address and the commands that remove a file (or an empty folder).
    virtual void SetRemoval(CurlList& commands, const std::string& path, bool folder) = 0;
    // Sets a request that only asks whether a file is there.
    virtual void SetExistenceCheck() = 0;
    // A failed request's answer in the protocol's terms: its kind, and the server's
    // words where it gave any. status holds the common reading of code.
    virtual void Classify(CURLcode code, RemoteStatus& status) = 0;
    // Whether a failed read says that the file, or a folder on its way, is not there.
    virtual bool AnswerSaysMissing() const { return false; }
    // The leftovers of a put that was cut short, besides the temporary name.
    virtual std::vector<std::string> OtherLeftovers(const std::string& path) const
    {
        (void)path;
        return {};
    }

    // A fresh request on the kept connection, with the login set.
    void Prepare(const Progress* progress);
    RemoteStatus Finish(CURLcode code);

    // The remote path of a file, as the server sees it.
    std::string RemotePath(const std::string& path) const;
    std::string FileUrl(const std::string& path) const;
    std::string FolderUrl(const std::string& folder) const;
    // "scheme://host:port", the host in brackets when it is an IPv6 address.
    std::string BaseUrl() const;

    Destination m_destination;
    Credentials m_credentials;
    PublishReporter& m_reporter;
    int m_port = 0;
    CURLcode m_lastCode = CURLE_OK;
    mutable CurlEasy m_easy;

private:
    std::string EncodePath(const std::string& remote) const;
    RemoteStatus Exists(const std::string& path);
};

std::unique_ptr<Transport> MakeFtpTransport(const Destination& destination, const Credentials& credentials,
                                            PublishReporter& reporter);
std::unique_ptr<Transport> MakeSftpTransport(const Destination& destination, const Credentials& credentials,
                                             PublishReporter& reporter);

// "a/b" + "c/d" with empty parts skipped; the folder part of a path; its last element.
std::string JoinRemote(const std::string& folder, const std::string& path);
std::string RemoteParent(const std::string& path);
std::string RemoteBaseName(const std::string& path);

} // namespace kestrune::publish
