// SFTP. OpenSSH's SFTP server (protocol 3) refuses to rename onto an existing file and
// libssh2 1.10 cannot ask for its posix-rename extension, so a replacement moves the
// old file aside as ".NAME.kestrune-old" first: the final name is missing for two
// round trips, and a run cut short in that moment is healed by the next run, which
// sends that file again. A host not in known_hosts is shown to the user, and
// remembered there when the user trusts it.

#include "base/TemporaryFile.h"
#include "publish/CurlFileTransport.h"
#include "publish/Digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrune::publish {
namespace {

constexpr char kOldSuffix[] = ".kestrune-old";

// "SHA256:..." of a key blob, as OpenSSH prints it.
std::string OpenSshFingerprint(const std::string& blob)
{
    std::string fingerprint = Base64(Sha256(blob));
    while (!fingerprint.empty() && fingerprint.back() == '=')
        fingerprint.pop_back();
    return "SHA256:" + fingerprint;
}

// The key blob starts with its type as an SSH string; empty when it does not.
std::string KeyTypeOfBlob(const std::string& blob)
{
    if (blob.size() < 4)
        return {};
    const std::size_t length = (std::size_t(static_cast<unsigned char>(blob[0])) << 24) |
                               (std::size_t(static_cast<unsigned char>(blob[1])) << 16) |
                               (std::size_t(static_cast<unsigned char>(blob[2])) << 8) |
                               std::size_t(static_cast<unsigned char>(blob[3]));
    return length <= blob.size() - 4 && length < 64 ? blob.substr(4, length) : std::string();
}

// The blob libcurl shows for a key: raw bytes, or base64 text when it gives no length.
std::string KeyBlob(const curl_khkey* found)
{
    if (found && found->len > 0)
        return std::string(found->key, found->len);
    if (found && found->key)
        return FromBase64(found->key).value_or(std::string());
    return {};
}

// Whether a known_hosts host field ("name,[name]:port" or "|1|salt|hash") names host.
bool KnownHostsFieldNames(const std::string& field, const std::string& host)
{
    if (field.starts_with("|1|")) {
        const std::size_t bar = field.find('|', 3);
        if (bar == std::string::npos)
            return false;
        const std::optional<std::string> salt = FromBase64(field.substr(3, bar - 3));
        const std::optional<std::string> hash = FromBase64(field.substr(bar + 1));
        return salt && hash && HmacSha1(*salt, host) == *hash;
    }
    std::size_t start = 0;
    while (start <= field.size()) {
        const std::size_t comma = std::min(field.find(',', start), field.size());
        if (field.compare(start, comma - start, host) == 0)
            return true;
        start = comma + 1;
    }
    return false;
}

// The key types known_hosts holds for host (as OpenSSH names it: "h" or "[h]:port").
std::vector<std::string> KnownHostKeyTypes(const std::string& knownHosts, const std::string& host)
{
    std::vector<std::string> types;
    std::ifstream in(knownHosts);
    std::string line;
    while (types.size() < 16 && std::getline(in, line)) {
        std::istringstream fields(line);
        std::string hosts, type;
        if (!(fields >> hosts >> type) || hosts.starts_with("#") || hosts.starts_with("@"))
            continue;
        if (KnownHostsFieldNames(hosts, host) && std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    return types;
}

// An SFTP quote argument: curl reads "..." with \" and \\ escapes.
std::string QuoteArgument(const std::string& path)
{
    std::string out = "\"";
    for (const char c : path) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string();
}

class SftpTransport final : public CurlFileTransport
{
public:
    SftpTransport(const Destination& destination, const Credentials& credentials, PublishReporter& reporter)
        : CurlFileTransport(destination, credentials, reporter), m_knownHosts(credentials.knownHostsFile)
    {
        if (m_knownHosts.empty() && !HomeFolder().empty())
            m_knownHosts = HomeFolder() + "/.ssh/known_hosts";
    }

private:
    const char* Scheme() const override { return "sftp"; }

    void PrepareLogin(CURL* h) override
    {
        m_trustProblem = {};
        long methods = CURLSSH_AUTH_AGENT | CURLSSH_AUTH_PUBLICKEY;
        if (!m_credentials.keyFile.empty()) {
            curl_easy_setopt(h, CURLOPT_SSH_PRIVATE_KEYFILE, m_credentials.keyFile.c_str());
            if (!m_credentials.password.empty())
                curl_easy_setopt(h, CURLOPT_KEYPASSWD, m_credentials.password.c_str());
        } else if (!m_credentials.password.empty()) {
            methods |= CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
            curl_easy_setopt(h, CURLOPT_PASSWORD, m_credentials.password.c_str());
        }
        curl_easy_setopt(h, CURLOPT_SSH_AUTH_TYPES, methods);
        curl_easy_setopt(h, CURLOPT_SSH_KNOWNHOSTS, m_knownHosts.c_str());
        curl_easy_setopt(h, CURLOPT_SSH_KEYFUNCTION, &SftpTransport::OnHostKey);
        curl_easy_setopt(h, CURLOPT_SSH_KEYDATA, this);
    }

    void AddPlaceSteps(CurlList& after, const std::string& path, const std::string& part, bool replaces) const override
    {
        if (replaces)
            AddReplaceSteps(after, path);
        else
            after.Add("rename " + QuotePath(part) + " " + QuotePath(path));
    }

    RemoteStatus AfterFailedPlace(const std::string& path, const UploadSource& source, RemoteStatus status) override
    {
        if (m_lastCode != CURLE_QUOTE_ERROR || source.replaces)
            return status;
        // A file was there after all (not put there by us): move it aside too.
        Prepare(nullptr);
        CurlList steps;
        AddReplaceSteps(steps, path);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_URL, FolderUrl(std::string()).c_str());
        curl_easy_setopt(m_easy.Handle(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_easy.Handle(), CURLOPT_QUOTE, steps.Get());
        return Finish(m_easy.Perform());
    }

    void SetRemoval(CurlList& commands, const std::string& path, bool folder) override
    {
        curl_easy_setopt(m_easy.Handle(), CURLOPT_URL, FolderUrl(std::string()).c_str());
        commands.Add((folder ? "rmdir " : "rm ") + QuotePath(path));
        curl_easy_setopt(m_easy.Handle(), CURLOPT_QUOTE, commands.Get());
    }

    void SetExistenceCheck() override { curl_easy_setopt(m_easy.Handle(), CURLOPT_RANGE, "0-0"); }

    void Classify(CURLcode code, RemoteStatus& status) override
    {
        // A handshake that failed before any host key was shown: libcurl asks the server
        // only for the key types known_hosts holds for it, so a server whose key type
        // changed (or one whose keys this SSH library cannot check) fails here.
        if (m_trustProblem.Empty() && !m_hostKeyShown && (code == CURLE_FAILED_INIT || code == CURLE_SSH))
            m_trustProblem = ExplainHandshakeFailure();
        if (!m_trustProblem.Empty()) {
            status.kind = RemoteStatus::Kind::Untrusted;
            status.message = m_trustProblem;
        }
    }

    std::vector<std::string> OtherLeftovers(const std::string& path) const override
    {
        return {HiddenNameBeside(path, kOldSuffix)};
    }

    // The old file aside, the new one in, the old one gone. '*' marks a step that may
    // fail (nothing to move aside) without failing the rest.
    void AddReplaceSteps(CurlList& steps, const std::string& path) const
    {
        const std::string target = QuotePath(path);
        const std::string old = QuotePath(HiddenNameBeside(path, kOldSuffix));
        steps.Add("*rm " + old);
        steps.Add("*rename " + target + " " + old);
        steps.Add("rename " + QuotePath(HiddenNameBeside(path, kPartSuffix)) + " " + target);
        steps.Add("*rm " + old);
    }

    // Quote paths are absolute; curl expands a leading "/~/" to the home folder.
    std::string QuotePath(const std::string& path) const
    {
        std::string remote = RemotePath(path);
        if (!remote.empty() && remote.front() == '~')
            remote.insert(0, "/");
        return QuoteArgument(remote);
    }

    static int OnHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match, void* self)
    {
        return static_cast<SftpTransport*>(self)->CheckHostKey(found, match);
    }

    int CheckHostKey(const curl_khkey* found, curl_khmatch match)
    {
        m_hostKeyShown = true;
        if (match == CURLKHMATCH_OK)
            return CURLKHSTAT_FINE;
        const std::string blob = KeyBlob(found);
        HostKeyInfo info;
        info.host = m_destination.host;
        info.port = m_port;
        info.knownHostsFile = m_knownHosts;
        info.fingerprint = OpenSshFingerprint(blob);
        info.keyType = KeyTypeOfBlob(blob);
        if (blob.empty() || info.keyType.empty()) {
            m_trustProblem = {res::IDS_PUB_HOST_KEY_UNREADABLE, {m_destination.host}};
            return CURLKHSTAT_REJECT;
        }
        if (match == CURLKHMATCH_MISMATCH) {
            m_trustProblem = ChangedKeyMessage(info.keyType, info.fingerprint);
            return CURLKHSTAT_REJECT;
        }
        if (!m_reporter.TrustHostKey(info)) {
            m_trustProblem = {res::IDS_PUB_HOST_KEY_NOT_TRUSTED,
                              {KnownHostName(), info.keyType + " " + info.fingerprint}};
            return CURLKHSTAT_REJECT;
        }
        if (!RememberHostKey(info.keyType, blob)) {
            m_trustProblem = {res::IDS_PUB_HOST_KEY_NOT_SAVED, {KnownHostName(), m_knownHosts}};
            return CURLKHSTAT_REJECT;
        }
        return CURLKHSTAT_FINE;
    }

    res::Message ChangedKeyMessage(const std::string& type, const std::string& fingerprint) const
    {
        std::string known;
        for (const std::string& knownType : KnownHostKeyTypes(m_knownHosts, KnownHostName()))
            known += (known.empty() ? "" : ", ") + knownType;
        return {res::IDS_PUB_HOST_KEY_TYPE_CHANGED,
                {KnownHostName(), type, fingerprint, m_knownHosts, known.empty() ? "another" : known, m_knownHosts}};
    }

    // A second handshake that checks against no known key, only to learn which key the
    // server shows; the key is refused, nothing more is sent.
    res::Message ExplainHandshakeFailure()
    {
        struct Seen
        {
            std::string type;
            std::string fingerprint;
        } seen;
        CURL* probe = curl_easy_init();
        if (!probe)
            return {};
        const std::string url = BaseUrl() + "/";
        curl_easy_setopt(probe, CURLOPT_URL, url.c_str());
        curl_easy_setopt(probe, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(probe, CURLOPT_CONNECTTIMEOUT, 20L);
        curl_easy_setopt(probe, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(probe, CURLOPT_USERNAME, m_destination.user.c_str());
        curl_easy_setopt(probe, CURLOPT_SSH_KNOWNHOSTS, "/dev/null");
        curl_easy_setopt(probe, CURLOPT_SSH_KEYDATA, &seen);
        curl_easy_setopt(
            probe, CURLOPT_SSH_KEYFUNCTION,
            +[](CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch, void* data) -> int {
                auto* out = static_cast<Seen*>(data);
                const std::string blob = KeyBlob(found);
                out->type = KeyTypeOfBlob(blob);
                out->fingerprint = OpenSshFingerprint(blob);
                return CURLKHSTAT_REJECT;
            });
        curl_easy_perform(probe);
        curl_easy_cleanup(probe);
        if (seen.type.empty())
            return {res::IDS_PUB_HOST_KEY_NO_COMMON_TYPE, {KnownHostName()}};
        const std::vector<std::string> known = KnownHostKeyTypes(m_knownHosts, KnownHostName());
        if (known.empty() || std::find(known.begin(), known.end(), seen.type) != known.end())
            return {};
        return ChangedKeyMessage(seen.type, seen.fingerprint);
    }

    std::string KnownHostName() const
    {
        return m_port == 22 ? m_destination.host : "[" + m_destination.host + "]:" + std::to_string(m_port);
    }

    // Appends "host type key" in OpenSSH's own form, so ssh and sftp agree with us.
    bool RememberHostKey(const std::string& type, const std::string& blob)
    {
        if (m_knownHosts.empty())
            return false;
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::path(m_knownHosts).parent_path();
        if (!folder.empty() && !std::filesystem::exists(folder, ignored)) {
            std::filesystem::create_directories(folder, ignored);
            ::chmod(folder.c_str(), 0700);
        }
        const int fd = ::open(m_knownHosts.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        std::string line = KnownHostName() + " " + type + " " + Base64(blob) + "\n";
        // A file whose last line has no end would swallow ours into it.
        char last = '\n';
        if (::lseek(fd, -1, SEEK_END) >= 0 && ::pread(fd, &last, 1, ::lseek(fd, 0, SEEK_CUR)) == 1 && last != '\n')
            line.insert(0, "\n");
        const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        return ::close(fd) == 0 && written;
    }

    std::string m_knownHosts;
    res::Message m_trustProblem;
    bool m_hostKeyShown = false;
};

} // namespace

std::unique_ptr<Transport> MakeSftpTransport(const Destination& destination, const Credentials& credentials,
                                             PublishReporter& reporter)
{
    return std::make_unique<SftpTransport>(destination, credentials, reporter);
}

} // namespace kestrune::publish
