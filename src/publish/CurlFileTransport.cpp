/*
 * Turns reads, uploads, removals and existence checks of remote files into libcurl requests on one
 * kept handle. Each request runs inside Attempt in the same order: Prepare clears the handle and
 * sets the login, the address and commands are added, Perform runs it, and Finish turns the code
 * into a RemoteStatus. The steps that differ by protocol are virtual calls. As the requests share
 * m_easy, whatever is needed from one of them must be read before the next Prepare.
 */
#include "publish/CurlFileTransport.h"

#include "base/TemporaryFile.h"

namespace kestrune::publish {
namespace {

// The escaped text belongs to libcurl, so it is copied and then released with curl_free; a null
// result becomes an empty string. A '/' would be escaped as well, which is why EncodePath passes
// one segment at a time.
std::string Escape(CURL* handle, const std::string& segment)
{
    char* escaped = curl_easy_escape(handle, segment.c_str(), static_cast<int>(segment.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

} // namespace

std::string JoinRemote(const std::string& folder, const std::string& path)
{
    if (folder.empty())
        return path;
    if (path.empty())
        return folder;
    // A folder that ends in a slash gets no second one: "/" and "a.html" give "/a.html", "www" and
    // "a.html" give "www/a.html".
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::string RemoteParent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A path without a slash lies in the top folder, written as an empty string: "css/a.css" gives
    // "css", "a.css" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string RemoteBaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

CurlFileTransport::CurlFileTransport(const Destination& destination, const Credentials& credentials,
                                     PublishReporter& reporter)
    : m_destination(destination), m_credentials(credentials), m_reporter(reporter)
{
    // Port 0 is settled once here, so addresses and messages can use m_port as it is.
    m_port = destination.port ? destination.port : DefaultPort(destination.protocol);
}

RemoteStatus CurlFileTransport::Read(const std::string& path, std::string& bytes)
{
    // Attempt may run the request a second time, as FTPS does after the user trusts a certificate,
    // so the lambda sets everything up again from Prepare on.
    return Attempt([&] {
        Prepare(nullptr);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_URL, FileUrl(path).c_str());
        m_easy.CaptureBody(bytes);
        RemoteStatus status = Finish(m_easy.Perform());
        // Only a plain failure is read again as a missing file; a lost connection or a refused
        // login keeps its kind.
        if (status.kind == RemoteStatus::Kind::Failed && AnswerSaysMissing())
            status.kind = RemoteStatus::Kind::NotFound;
        return status;
    });
}

RemoteStatus CurlFileTransport::Put(const std::string& path, const UploadSource& source, const Progress& progress)
{
    return Attempt([&] {
        Prepare(&progress);
        res::Message error;
        if (!m_easy.AttachUpload(source, error))
            return RemoteStatus{RemoteStatus::Kind::Failed, error};
        const std::string part = HiddenNameBeside(path, kPartSuffix);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_URL, FileUrl(part).c_str());
        curl_easy_setopt(m_easy.Handle(), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
        // libcurl keeps the pointer and does not copy the list, so it has to live until Perform
        // has returned.
        CurlList after;
        AddPlaceSteps(after, path, part, source.replaces);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_POSTQUOTE, after.Get());
        RemoteStatus status = Finish(m_easy.Perform());
        // Asked before AfterFailedPlace, which may send another request over the same handle and
        // its upload state.
        const bool matches = m_easy.UploadMatches();
        status = AfterFailedPlace(path, source, status);
        // A failed request keeps its own message; the changed file is reported only when all else
        // went well. The move into place was part of the request, so the new content may already
        // stand under its final name.
        if (status.IsOk() && !matches)
            return RemoteStatus{RemoteStatus::Kind::Failed, {res::IDS_PUB_FILE_CHANGED}};
        return status;
    });
}

RemoteStatus CurlFileTransport::Remove(const std::string& path)
{
    const RemoteStatus status = Attempt([&] {
        Prepare(nullptr);
        CurlList commands;
        SetRemoval(commands, path, false);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_NOBODY, 1L);
        return Finish(m_easy.Perform());
    });
    // These kinds speak of the connection, the login or the user's cancel, not of the file, so
    // asking the server about the file would add nothing.
    if (status.IsOk() || status.kind == RemoteStatus::Kind::Transient || status.kind == RemoteStatus::Kind::Cancelled ||
        status.kind == RemoteStatus::Kind::LoginFailed || status.kind == RemoteStatus::Kind::Untrusted)
        return status;
    // The removal failed: fine if the file is not there (an earlier run removed it).
    if (Exists(path).kind == RemoteStatus::Kind::NotFound)
        return RemoteStatus::Ok();
    // The caller gets the removal's own failure, not the outcome of the check after it.
    return status;
}

void CurlFileTransport::RemoveFolder(const std::string& path)
{
    // The status is dropped on purpose: the publisher also tries folders that may still hold other
    // files, and those are meant to stay.
    Attempt([&] {
        Prepare(nullptr);
        CurlList commands;
        SetRemoval(commands, path, true);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_NOBODY, 1L);
        return Finish(m_easy.Perform());
    });
}

std::vector<std::string> CurlFileTransport::Leftovers(const std::string& path) const
{
    std::vector<std::string> names{HiddenNameBeside(path, kPartSuffix)};
    for (std::string& other : OtherLeftovers(path))
        names.push_back(std::move(other));
    return names;
}

void CurlFileTransport::Prepare(const Progress* progress)
{
    // Reset has to come first, as it clears the options of the last request, the login among them.
    m_easy.Reset(progress);
    curl_easy_setopt(m_easy.Handle(), CURLOPT_USERNAME, m_destination.user.c_str());
    PrepareLogin(m_easy.Handle());
}

RemoteStatus CurlFileTransport::Finish(CURLcode code)
{
    m_lastCode = code;
    if (code == CURLE_OK)
        return RemoteStatus::Ok();
    RemoteStatus status;
    status.message = m_easy.ErrorMessage(code);
    status.kind = KindOfFailure(code, m_easy.OsError());
    // Returns before Classify, so the protocol's reading of the reply cannot replace the message
    // that names the server.
    if (status.kind == RemoteStatus::Kind::Unreachable) {
        const std::string& host = m_destination.host;
        // A name that could not be resolved is shown alone, as the port played no part. A refusal
        // shows both: "::1" with port 22 becomes "[::1]:22".
        const std::string server = code == CURLE_COULDNT_RESOLVE_HOST    ? host
                                   : host.find(':') != std::string::npos ? "[" + host + "]:" + std::to_string(m_port)
                                                                         : host + ":" + std::to_string(m_port);
        status.message = UnreachableMessage(code, server);
        return status;
    }
    Classify(code, status);
    return status;
}

std::string CurlFileTransport::RemotePath(const std::string& path) const
{
    return JoinRemote(m_destination.folder, path);
}

std::string CurlFileTransport::FileUrl(const std::string& path) const
{
    return BaseUrl() + EncodePath(RemotePath(path));
}

std::string CurlFileTransport::FolderUrl(const std::string& folder) const
{
    return BaseUrl() + EncodePath(RemotePath(folder)) + "/";
}

std::string CurlFileTransport::EncodePath(const std::string& remote) const
{
    std::string out;
    std::size_t start = 0;
    // An absolute FTP folder: the first '/' is a part of the path, not the separator
    // after the host.
    if (std::string_view(Scheme()) == "ftp" && !remote.empty() && remote.front() == '/') {
        // The encoded slash stands as a first segment of its own: "/var/www" becomes
        // "/%2F/var/www", while the relative "var/www" becomes "/var/www".
        out += "/%2F";
        start = 1;
    }
    // Empty segments are skipped, so "a//b" gives "/a/b". After a trailing slash start equals the
    // size, which still is a valid place for find and substr and yields one last empty segment.
    while (start <= remote.size()) {
        const std::size_t slash = remote.find('/', start);
        const std::string segment = remote.substr(start, slash == std::string::npos ? slash : slash - start);
        if (!segment.empty())
            out += "/" + Escape(m_easy.Handle(), segment);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return out;
}

std::string CurlFileTransport::BaseUrl() const
{
    const std::string& host = m_destination.host;
    const std::string hostForUrl = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return std::string(Scheme()) + "://" + hostForUrl + ":" + std::to_string(m_port);
}

RemoteStatus CurlFileTransport::Exists(const std::string& path)
{
    return Attempt([&] {
        Prepare(nullptr);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_URL, FileUrl(path).c_str());
        SetExistenceCheck();
        RemoteStatus status = Finish(m_easy.Perform());
        if (status.kind == RemoteStatus::Kind::Failed && AnswerSaysMissing())
            status.kind = RemoteStatus::Kind::NotFound;
        return status;
    });
}

std::unique_ptr<Transport> MakeFileTransport(const Destination& destination, const Credentials& credentials,
                                             PublishReporter& reporter)
{
    // FTP and FTPS share one class. Any protocol but SFTP ends up there, so the caller has to sort
    // out S3 first, as PublishRun does.
    return destination.protocol == Protocol::Sftp ? MakeSftpTransport(destination, credentials, reporter)
                                                  : MakeFtpTransport(destination, credentials, reporter);
}

} // namespace kestrune::publish
