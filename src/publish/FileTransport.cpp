// FTP, FTPS and SFTP through libcurl.
//
// A file goes up as ".NAME.kestrune-part" beside its final name and is renamed into
// place after the transfer, in the same request. FTP's RNFR/RNTO replaces the old
// file in one step. OpenSSH's SFTP server (protocol 3) refuses to rename onto an
// existing file and libssh2 1.10 cannot ask for its posix-rename extension, so an
// SFTP replacement moves the old file aside as ".NAME.kestrune-old" first: the final
// name is missing for two round trips, and a run cut short in that moment is healed
// by the next run, which sends that file again.

#include "base/TemporaryFile.h"
#include "publish/CurlEasy.h"
#include "publish/Digest.h"
#include "publish/Transport.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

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

constexpr char kPartSuffix[] = ".kestrune-part";

// "SHA256:..." of a key blob, as OpenSSH prints it.
std::string OpenSshFingerprint(const std::string& blob)
{
    // 32 bytes make 44 Base64 characters with one '=' at the end; OpenSSH prints the 43 before it.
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
    // SSH strings start with a four-byte length, highest byte first: 00 00 00 0B announces the 11
    // characters of "ssh-ed25519".
    const std::size_t length = (std::size_t(static_cast<unsigned char>(blob[0])) << 24) |
                               (std::size_t(static_cast<unsigned char>(blob[1])) << 16) |
                               (std::size_t(static_cast<unsigned char>(blob[2])) << 8) |
                               std::size_t(static_cast<unsigned char>(blob[3]));
    // The length comes from the server, so it is held against the bytes that are there. The
    // subtraction cannot wrap, because shorter blobs returned above.
    return length <= blob.size() - 4 && length < 64 ? blob.substr(4, length) : std::string();
}

// Whether a known_hosts host field ("name,[name]:port" or "|1|salt|hash") names host.
bool KnownHostsFieldNames(const std::string& field, const std::string& host)
{
    // A hashed entry cannot be read back: the salt is the HMAC key and the host name the message,
    // so the name is hashed again and compared. Text that is not Base64 counts as no match.
    if (field.starts_with("|1|")) {
        const std::size_t bar = field.find('|', 3);
        if (bar == std::string::npos)
            return false;
        const std::optional<std::string> salt = FromBase64(field.substr(3, bar - 3));
        const std::optional<std::string> hash = FromBase64(field.substr(bar + 1));
        return salt && hash && HmacSha1(*salt, host) == *hash;
    }
    std::size_t start = 0;
    // Each element between commas must equal host as a whole. The last one has no comma, so its
    // end is the field's size, and start then passes the size and ends the loop.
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
    // At most 16 different types are collected. A known_hosts file that cannot be opened gives an
    // empty list, just like one without the host.
    while (types.size() < 16 && std::getline(in, line)) {
        std::istringstream fields(line);
        std::string hosts, type;
        // Lines starting with '@' carry a marker such as "@revoked" before the host names, so they
        // do not vouch for a plain host key and are passed over along with comments.
        if (!(fields >> hosts >> type) || hosts.starts_with("#") || hosts.starts_with("@"))
            continue;
        if (KnownHostsFieldNames(hosts, host) && std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    return types;
}
// Ending of the name under which SFTP keeps the old file while the new one takes its place.
constexpr char kOldSuffix[] = ".kestrune-old";

// The certificate the TLS handshake on this thread is looking at; set around each
// FTPS request, read by OpenSSL's verify hook.
thread_local CertificateInfo* tlsSeen = nullptr;

// OpenSSL calls this during the chain check, possibly several times for one handshake. It only
// records the server's own certificate, not the authority at hand, and returns ok unchanged, so
// the outcome of the check stays OpenSSL's.
int OnVerify(int ok, X509_STORE_CTX* store)
{
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (tlsSeen && leaf) {
        // With a null pointer i2d_PUBKEY allocates the buffer itself, hence the OPENSSL_free.
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(X509_get0_pubkey(leaf), &der);
        if (length > 0) {
            // This is the form CURLOPT_PINNEDPUBLICKEY takes, the hash of the public key and not
            // of the certificate, so the pin can go to libcurl as it is and still fits a
            // certificate renewed with the same key.
            tlsSeen->pin = "sha256//" + Base64(Sha256(std::string_view(reinterpret_cast<const char*>(der), length)));
            OPENSSL_free(der);
        }
        char subject[256] = {};
        X509_NAME_oneline(X509_get_subject_name(leaf), subject, sizeof subject);
        tlsSeen->subject = subject;
    }
    return ok;
}

CURLcode OnSslContext(CURL*, void* context, void*)
{
    auto* ssl = static_cast<SSL_CTX*>(context);
    // The mode libcurl has chosen is read and set again, so that only the callback changes. A
    // fixed mode here would override the verify options set in prepare.
    SSL_CTX_set_verify(ssl, SSL_CTX_get_verify_mode(ssl), &OnVerify);
    return CURLE_OK;
}

// Takes one path segment at a time, because a '/' inside it would come out as "%2F". The segment
// must not be empty: curl_easy_escape reads a length of 0 as "use strlen".
std::string Escape(CURL* handle, const std::string& segment)
{
    char* escaped = curl_easy_escape(handle, segment.c_str(), static_cast<int>(segment.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

// "a/b" + "c/d" with empty parts skipped.
std::string Join(const std::string& folder, const std::string& path)
{
    if (folder.empty())
        return path;
    if (path.empty())
        return folder;
    // A folder that ends in a slash is the root "/", where a second slash would give "//a" for the
    // file "a".
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

// "a/b/c" gives "a/b", and a bare "c" gives an empty string, which folderUrl takes as the
// destination folder itself.
std::string Parent(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// Each public operation that talks to the server hands a request to withTrust, which may run it
// twice. A request therefore sets up everything itself: prepare resets the handle and sets the
// login, then come the address and the commands, and finish turns libcurl's code into a status.
// Between prepare and finish the host key callback may leave a reason in trustProblem_, which
// finish puts before libcurl's own wording. The handle, the pin and the flags are shared by all
// requests, so an object runs one request at a time.
class FileTransport final : public Transport
{
public:
    FileTransport(const Destination& destination, const Credentials& credentials, PublishReporter& reporter)
        : destination_(destination), credentials_(credentials), reporter_(reporter)
    {
        port_ = destination.port ? destination.port : DefaultPort(destination.protocol);
        knownHosts_ = credentials.knownHostsFile;
        // Without HOME the path stays empty. rememberHostKey then reports failure, and a new host
        // key is refused even if the user accepts it.
        if (knownHosts_.empty() && !HomeFolder().empty())
            knownHosts_ = HomeFolder() + "/.ssh/known_hosts";
        pin_ = credentials.tlsPin;
    }

    RemoteStatus read(const std::string& path, std::string& bytes) override
    {
        return withTrust([&] {
            prepare(nullptr);
            // The temporary string may go at the end of the line, since libcurl copies string
            // options.
            curl_easy_setopt(easy_.handle(), CURLOPT_URL, fileUrl(path).c_str());
            easy_.captureBody(bytes);
            RemoteStatus status = finish(easy_.perform());
            // An FTP folder that does not exist yet cannot be entered: no record there.
            if (status.kind == RemoteStatus::Kind::Failed && ftp() && easy_.responseCode() == 550)
                status.kind = RemoteStatus::Kind::NotFound;
            return status;
        });
    }

    RemoteStatus put(const std::string& path, const UploadSource& source, const Progress& progress) override
    {
        return withTrust([&] {
            prepare(&progress);
            res::Message error;
            if (!easy_.attachUpload(source, error))
                return RemoteStatus{RemoteStatus::Kind::Failed, error};
            const std::string part = HiddenNameBeside(path, kPartSuffix);
            curl_easy_setopt(easy_.handle(), CURLOPT_URL, fileUrl(part).c_str());
            // Missing folders are made on the way, so no separate step creates them. RETRY tries
            // to enter a folder once more after a failed MKD, which helps when another connection
            // has just made it.
            curl_easy_setopt(easy_.handle(), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
            // libcurl keeps only a pointer to a command list, so the list has to live until
            // perform returns.
            CurlList after;
            if (ftp()) {
                // The transfer left us in the file's folder.
                after.Add("RNFR " + BaseName(part));
                after.Add("RNTO " + BaseName(path));
            } else if (source.replaces) {
                addReplaceSteps(after, path);
            } else {
                // Without an old file a plain rename is enough. Should one exist, the server's
                // refusal comes back as CURLE_QUOTE_ERROR and is handled below.
                after.Add("rename " + quotePath(part) + " " + quotePath(path));
            }
            curl_easy_setopt(easy_.handle(), CURLOPT_POSTQUOTE, after.Get());
            RemoteStatus status = finish(easy_.perform());
            // Taken before the second request, which resets the handle and carries no upload.
            const bool matches = easy_.uploadMatches();
            // The transfer itself went through and the temporary file is on the server, so only
            // the moves are made again. FTP is left out because RNTO replaces, and a put with
            // replaces set has already used these steps.
            if (lastCode_ == CURLE_QUOTE_ERROR && !ftp() && !source.replaces) {
                // A file was there after all (not put there by us): move it aside too.
                prepare(nullptr);
                CurlList steps;
                addReplaceSteps(steps, path);
                // No file is fetched: the address only opens the session in the destination
                // folder, and the commands name their files by full path.
                curl_easy_setopt(easy_.handle(), CURLOPT_URL, folderUrl(std::string()).c_str());
                curl_easy_setopt(easy_.handle(), CURLOPT_NOBODY, 1L);
                curl_easy_setopt(easy_.handle(), CURLOPT_QUOTE, steps.Get());
                status = finish(easy_.perform());
            }
            // The file is in place by now, but the source was not what the caller had described,
            // so the put still counts as failed.
            if (status.ok() && !matches)
                return RemoteStatus{RemoteStatus::Kind::Failed, {res::IDS_PUB_FILE_CHANGED}};
            return status;
        });
    }

    RemoteStatus remove(const std::string& path) override
    {
        RemoteStatus status = withTrust([&] {
            prepare(nullptr);
            CurlList commands;
            if (ftp()) {
                curl_easy_setopt(easy_.handle(), CURLOPT_URL, folderUrl(Parent(path)).c_str());
                // FTP commands run after the transfer step, when libcurl has changed into the
                // folder of the URL, so the bare name is enough. As CURLOPT_QUOTE they would be
                // sent before that change. SFTP commands carry full paths and do not depend on it.
                commands.Add("DELE " + BaseName(path));
            } else {
                curl_easy_setopt(easy_.handle(), CURLOPT_URL, folderUrl(std::string()).c_str());
                commands.Add("rm " + quotePath(path));
            }
            curl_easy_setopt(easy_.handle(), CURLOPT_NOBODY, 1L);
            curl_easy_setopt(easy_.handle(), ftp() ? CURLOPT_POSTQUOTE : CURLOPT_QUOTE, commands.Get());
            return finish(easy_.perform());
        });
        // These outcomes are returned as they are, since they say nothing about the file or would
        // meet the second request as well. The rest is settled by asking: a DELE answered with 550
        // comes back as Failed, and if exists then reports NotFound, the removal counts as done.
        // Any other answer leaves the first failure standing.
        if (status.ok() || status.kind == RemoteStatus::Kind::Transient ||
            status.kind == RemoteStatus::Kind::Cancelled || status.kind == RemoteStatus::Kind::LoginFailed ||
            status.kind == RemoteStatus::Kind::Untrusted)
            return status;
        // The removal failed: fine if the file is not there (an earlier run removed it).
        if (exists(path).kind == RemoteStatus::Kind::NotFound)
            return RemoteStatus::Ok();
        return status;
    }

    void removeFolder(const std::string& path) override
    {
        // The status is dropped: a folder that is not empty or already gone is no error to the
        // caller.
        withTrust([&] {
            prepare(nullptr);
            CurlList commands;
            if (ftp()) {
                curl_easy_setopt(easy_.handle(), CURLOPT_URL, folderUrl(Parent(path)).c_str());
                commands.Add("RMD " + BaseName(path));
                curl_easy_setopt(easy_.handle(), CURLOPT_POSTQUOTE, commands.Get());
            } else {
                curl_easy_setopt(easy_.handle(), CURLOPT_URL, folderUrl(std::string()).c_str());
                commands.Add("rmdir " + quotePath(path));
                curl_easy_setopt(easy_.handle(), CURLOPT_QUOTE, commands.Get());
            }
            curl_easy_setopt(easy_.handle(), CURLOPT_NOBODY, 1L);
            return finish(easy_.perform());
        });
    }

    std::vector<std::string> leftovers(const std::string& path) const override
    {
        // Both names are given for every protocol, although only the SFTP steps create the second.
        return {HiddenNameBeside(path, kPartSuffix), HiddenNameBeside(path, kOldSuffix)};
    }

    // Empty unless the user confirmed a certificate during this run, so a pin that came in with
    // the credentials is not reported as new.
    std::string trustedPin() const override { return pin_ != credentials_.tlsPin ? pin_ : std::string(); }

private:
    // SFTP: the old file aside, the new one in, the old one gone. '*' marks a step
    // that may fail (nothing to move aside) without failing the rest.
    void addReplaceSteps(CurlList& steps, const std::string& path) const
    {
        const std::string target = quotePath(path);
        const std::string old = quotePath(HiddenNameBeside(path, kOldSuffix));
        // Clears what an earlier broken run left, because the next rename could not move onto it.
        // For "index.html" the old file becomes ".index.html.kestrune-old".
        steps.Add("*rm " + old);
        steps.Add("*rename " + target + " " + old);
        // The one step without '*': if it fails, libcurl stops and reports CURLE_QUOTE_ERROR, and
        // the last rm is not reached, so the old content remains under its aside name.
        steps.Add("rename " + quotePath(HiddenNameBeside(path, kPartSuffix)) + " " + target);
        steps.Add("*rm " + old);
    }

    // True for FTPS too, which shares the commands, paths and reply codes of plain FTP.
    bool ftp() const { return destination_.protocol != Protocol::Sftp; }

    std::string hostForUrl() const
    {
        return destination_.host.find(':') != std::string::npos ? "[" + destination_.host + "]" : destination_.host;
    }

    // The remote path of a file, as the server sees it.
    std::string remotePath(const std::string& path) const { return Join(destination_.folder, path); }

    // Encodes segment by segment so that the slashes stay separators. The FTP folder "/var/www"
    // becomes "/%2F/var/www", where "%2F" makes libcurl enter the root first, while "www/a b"
    // becomes "/www/a%20b". For SFTP "/var/www" stays as it is and "~/www" becomes "/~/www".
    std::string encodePath(const std::string& remote) const
    {
        std::string out;
        std::size_t start = 0;
        std::string text = remote;
        if (ftp() && !text.empty() && text.front() == '/') {
            out += "/%2F"; // an absolute FTP folder
            start = 1;
        }
        while (start <= text.size()) {
            const std::size_t slash = text.find('/', start);
            const std::string segment = text.substr(start, slash == std::string::npos ? slash : slash - start);
            // Empty segments are skipped, which also swallows the leading slash of an absolute
            // SFTP path, since each segment brings its own.
            if (!segment.empty())
                out += "/" + Escape(easy_.handle(), segment);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        return out;
    }

    std::string baseUrl() const
    {
        // FTPS uses "ftp" as well: to libcurl "ftps" means TLS from the first byte, while here TLS
        // is asked for on a plain connection by the options in prepare.
        return std::string(ftp() ? "ftp" : "sftp") + "://" + hostForUrl() + ":" + std::to_string(port_);
    }

    std::string fileUrl(const std::string& path) const { return baseUrl() + encodePath(remotePath(path)); }

    // The slash at the end makes libcurl take the last element as a folder to enter and not as a
    // file.
    std::string folderUrl(const std::string& folder) const { return baseUrl() + encodePath(remotePath(folder)) + "/"; }

    // SFTP quote paths are absolute; curl expands a leading "/~/" to the home folder.
    std::string quotePath(const std::string& path) const
    {
        std::string remote = remotePath(path);
        if (!remote.empty() && remote.front() == '~')
            remote.insert(0, "/");
        return QuoteArgument(remote);
    }

    RemoteStatus exists(const std::string& path)
    {
        return withTrust([&] {
            prepare(nullptr);
            curl_easy_setopt(easy_.handle(), CURLOPT_URL, fileUrl(path).c_str());
            if (ftp()) {
                // Asks about the file without fetching it.
                curl_easy_setopt(easy_.handle(), CURLOPT_NOBODY, 1L);
            } else {
                // SFTP has to open the file to read its first byte, so a missing file shows up as
                // an error while an existing one costs next to nothing.
                curl_easy_setopt(easy_.handle(), CURLOPT_RANGE, "0-0");
            }
            RemoteStatus status = finish(easy_.perform());
            if (status.kind == RemoteStatus::Kind::Failed && ftp() && easy_.responseCode() == 550)
                status.kind = RemoteStatus::Kind::NotFound;
            return status;
        });
    }

    void prepare(const Progress* progress)
    {
        easy_.reset(progress);
        CURL* h = easy_.handle();
        // A reason left by the previous request would otherwise mark this one as Untrusted.
        trustProblem_ = {};
        curl_easy_setopt(h, CURLOPT_USERNAME, destination_.user.c_str());
        if (ftp()) {
            if (!credentials_.password.empty())
                curl_easy_setopt(h, CURLOPT_PASSWORD, credentials_.password.c_str());
            // One CWD for each folder level: this is what lets missing folders be created one by
            // one and an absolute path start with "%2F".
            curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
            if (destination_.protocol == Protocol::Ftps) {
                // Demands TLS for both the login and the data. A server that does not offer it
                // fails with CURLE_USE_SSL_FAILED before the password is sent.
                curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
                curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
                // TLS 1.2 at most: under 1.3 the server's session tickets can still be in
                // flight on an upload's data connection when it closes, and vsftpd then
                // fails the upload ("426 Failure reading network stream").
                curl_easy_setopt(h, CURLOPT_SSLVERSION,
                                 static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                                     static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
                curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
                if (!credentials_.caFile.empty())
                    curl_easy_setopt(h, CURLOPT_CAINFO, credentials_.caFile.c_str());
                if (!pin_.empty()) {
                    // The user confirmed this key: it stands in for the authorities.
                    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
                    // With both checks off the pin alone decides: another key ends in
                    // CURLE_SSL_PINNEDPUBKEYNOTMATCH, which finish reports as Untrusted.
                    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
                    curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, pin_.c_str());
                }
            }
        } else {
            // Agent and key login are allowed in each case. With a key file the password is that
            // key's passphrase and is not offered to the server; without one it is the login
            // password, also for servers that ask for it interactively.
            long methods = CURLSSH_AUTH_AGENT | CURLSSH_AUTH_PUBLICKEY;
            if (!credentials_.keyFile.empty()) {
                curl_easy_setopt(h, CURLOPT_SSH_PRIVATE_KEYFILE, credentials_.keyFile.c_str());
                if (!credentials_.password.empty())
                    curl_easy_setopt(h, CURLOPT_KEYPASSWD, credentials_.password.c_str());
            } else if (!credentials_.password.empty()) {
                methods |= CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
                curl_easy_setopt(h, CURLOPT_PASSWORD, credentials_.password.c_str());
            }
            curl_easy_setopt(h, CURLOPT_SSH_AUTH_TYPES, methods);
            curl_easy_setopt(h, CURLOPT_SSH_KNOWNHOSTS, knownHosts_.c_str());
            // libcurl calls a plain function, so the static OnHostKey gets the object back through
            // KEYDATA.
            curl_easy_setopt(h, CURLOPT_SSH_KEYFUNCTION, &FileTransport::OnHostKey);
            curl_easy_setopt(h, CURLOPT_SSH_KEYDATA, this);
        }
    }

    // Runs a request with the certificate hook armed; a certificate the authorities
    // do not vouch for is shown to the user once, and pinned if confirmed.
    template <typename Request> RemoteStatus withTrust(Request request)
    {
        CertificateInfo seen;
        seen.host = destination_.host;
        seen.port = port_;
        // tlsSeen points at a local variable, so it is cleared as soon as the request returns,
        // before seen can go out of scope.
        tlsSeen = &seen;
        RemoteStatus status = request();
        tlsSeen = nullptr;
        // The question is put only if FTPS failed on trust, no pin was in force, the handshake got
        // far enough to show a key, and the user was not asked before. After a refusal later
        // requests simply return Untrusted.
        if (status.kind != RemoteStatus::Kind::Untrusted || destination_.protocol != Protocol::Ftps || !pin_.empty() ||
            seen.pin.empty() || askedCertificate_)
            return status;
        askedCertificate_ = true;
        if (!reporter_.trustCertificate(seen))
            return RemoteStatus{RemoteStatus::Kind::Untrusted,
                                {res::IDS_PUB_CERT_NOT_TRUSTED, {destination_.host, seen.pin}}};
        // From here on prepare puts the pin in place of the authorities, both in the repeat below
        // and in later requests.
        pin_ = seen.pin;
        tlsSeen = &seen;
        status = request();
        tlsSeen = nullptr;
        return status;
    }

    RemoteStatus finish(CURLcode code)
    {
        // Kept for put, which must tell a failed command from other failures that end in the same
        // status.
        lastCode_ = code;
        // An SFTP handshake that failed before any host key was shown: libcurl asks the
        // server only for the key types known_hosts holds for it, so a server whose key
        // type changed (or one whose keys this SSH library cannot check) fails here.
        if (!ftp() && code != CURLE_OK && trustProblem_.Empty() && !hostKeyShown_ &&
            (code == CURLE_FAILED_INIT || code == CURLE_SSH))
            trustProblem_ = ExplainHandshakeFailure();
        if (code == CURLE_OK)
            return RemoteStatus::Ok();
        RemoteStatus status;
        const long reply = easy_.responseCode();
        // The server's own words are added only to a refusal: below 400 the last reply is no
        // error, for example when the connection broke after a good answer.
        if (ftp() && !easy_.lastReply().empty() && reply >= 400)
            status.message = {res::IDS_PUB_ANSWER_WITH_REPLY, {easy_.errorText(code), easy_.lastReply()}};
        else
            status.message = {res::IDS_PUB_ANSWER, {easy_.errorText(code)}};
        // The order of the tests counts. A refused host key reaches this point as a general
        // libcurl error, so the noted reason goes first, and reply 530 is taken as a failed login
        // before the reply ranges are looked at.
        if (!trustProblem_.Empty()) {
            status.kind = RemoteStatus::Kind::Untrusted;
            status.message = trustProblem_;
        } else if (code == CURLE_ABORTED_BY_CALLBACK) {
            status.kind = RemoteStatus::Kind::Cancelled;
        } else if (code == CURLE_USE_SSL_FAILED) {
            status.kind = RemoteStatus::Kind::Failed;
            status.message = {res::IDS_PUB_NO_TLS, {destination_.host}};
        } else if (code == CURLE_LOGIN_DENIED || (ftp() && reply == 530)) {
            status.kind = RemoteStatus::Kind::LoginFailed;
        } else if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH ||
                   code == CURLE_SSL_CACERT_BADFILE) {
            status.kind = RemoteStatus::Kind::Untrusted;
            if (code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
                status.message = {res::IDS_PUB_PIN_MISMATCH, {destination_.host}};
        } else if (code == CURLE_REMOTE_FILE_NOT_FOUND) {
            status.kind = RemoteStatus::Kind::NotFound;
        } else if (IsTransient(code) || (ftp() && reply >= 400 && reply < 500)) {
            status.kind = RemoteStatus::Kind::Transient;
        } else {
            status.kind = RemoteStatus::Kind::Failed;
        }
        return status;
    }

    static int OnHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match, void* self)
    {
        auto* transport = static_cast<FileTransport*>(self);
        return transport->checkHostKey(found, match);
    }

    int checkHostKey(const curl_khkey* found, curl_khmatch match)
    {
        // Set before any decision, because it tells finish that the handshake did get as far as a
        // key. It is not cleared again.
        hostKeyShown_ = true;
        if (match == CURLKHMATCH_OK)
            return CURLKHSTAT_FINE;
        std::string blob;
        // libcurl gives the key raw with its length, or as zero-ended Base64 with a length of 0.
        if (found && found->len > 0) {
            blob.assign(found->key, found->len);
        } else if (found && found->key) {
            blob = FromBase64(found->key).value_or(std::string());
        }
        HostKeyInfo info;
        info.host = destination_.host;
        info.port = port_;
        info.knownHostsFile = knownHosts_;
        info.fingerprint = OpenSshFingerprint(blob);
        info.keyType = KeyTypeOfBlob(blob);
        if (blob.empty() || info.keyType.empty()) {
            trustProblem_ = {res::IDS_PUB_HOST_KEY_UNREADABLE, {destination_.host}};
            return CURLKHSTAT_REJECT;
        }
        // A changed key is refused without a question; the user learns the new fingerprint and
        // which file holds the old entry.
        if (match == CURLKHMATCH_MISMATCH) {
            trustProblem_ = ChangedKeyMessage(info.keyType, info.fingerprint);
            return CURLKHSTAT_REJECT;
        }
        if (!reporter_.trustHostKey(info)) {
            trustProblem_ = {res::IDS_PUB_HOST_KEY_NOT_TRUSTED,
                             {knownHostName(), info.keyType + " " + info.fingerprint}};
            return CURLKHSTAT_REJECT;
        }
        // The key is saved before it is accepted, and by this class, so the answer is FINE and not
        // FINE_ADD_TO_FILE, which would have libcurl write the entry too. A key that cannot be
        // saved is refused.
        if (!rememberHostKey(info.keyType, blob)) {
            trustProblem_ = {res::IDS_PUB_HOST_KEY_NOT_SAVED, {knownHostName(), knownHosts_}};
            return CURLKHSTAT_REJECT;
        }
        return CURLKHSTAT_FINE;
    }

    res::Message ChangedKeyMessage(const std::string& type, const std::string& fingerprint) const
    {
        std::string known;
        for (const std::string& knownType : KnownHostKeyTypes(knownHosts_, knownHostName()))
            known += (known.empty() ? "" : ", ") + knownType;
        // With no readable entry for the host the list is empty, and "another" stands in for the
        // type.
        return {res::IDS_PUB_HOST_KEY_TYPE_CHANGED,
                {knownHostName(), type, fingerprint, knownHosts_, known.empty() ? "another" : known, knownHosts_}};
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
        const std::string url = "sftp://" + hostForUrl() + ":" + std::to_string(port_) + "/";
        curl_easy_setopt(probe, CURLOPT_URL, url.c_str());
        curl_easy_setopt(probe, CURLOPT_NOSIGNAL, 1L);
        // The user is already waiting on a failed request, so the probe has limits of its own: 20
        // seconds to connect, 30 in all.
        curl_easy_setopt(probe, CURLOPT_CONNECTTIMEOUT, 20L);
        curl_easy_setopt(probe, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(probe, CURLOPT_USERNAME, destination_.user.c_str());
        // An empty list of known hosts leaves libcurl no types to narrow the handshake to, so the
        // server can show whichever key it has.
        curl_easy_setopt(probe, CURLOPT_SSH_KNOWNHOSTS, "/dev/null");
        curl_easy_setopt(probe, CURLOPT_SSH_KEYDATA, &seen);
        // curl_easy_setopt takes variable arguments and cannot convert a lambda; the '+' turns it
        // into a plain function pointer.
        curl_easy_setopt(
            probe, CURLOPT_SSH_KEYFUNCTION,
            +[](CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch, void* data) -> int {
                auto* out = static_cast<Seen*>(data);
                std::string blob;
                if (found && found->len > 0)
                    blob.assign(found->key, found->len);
                else if (found && found->key)
                    blob = FromBase64(found->key).value_or(std::string());
                out->type = KeyTypeOfBlob(blob);
                out->fingerprint = OpenSshFingerprint(blob);
                return CURLKHSTAT_REJECT;
            });
        curl_easy_perform(probe);
        curl_easy_cleanup(probe);
        // No readable key was shown even without the narrowing, so known_hosts is not what stands
        // in the way.
        if (seen.type.empty())
            return {res::IDS_PUB_HOST_KEY_NO_COMMON_TYPE, {knownHostName()}};
        const std::vector<std::string> known = KnownHostKeyTypes(knownHosts_, knownHostName());
        // A host without entries, or one whose shown type is already listed, has not changed its
        // key type, so the failure had some other cause.
        if (known.empty() || std::find(known.begin(), known.end(), seen.type) != known.end())
            return {};
        return ChangedKeyMessage(seen.type, seen.fingerprint);
    }

    // Port 22 gives "host", port 2222 gives "[host]:2222". Lookup and saving both use this name,
    // so an entry written here is found again on the next run.
    std::string knownHostName() const
    {
        return port_ == 22 ? destination_.host : "[" + destination_.host + "]:" + std::to_string(port_);
    }

    // Appends "host type key" in OpenSSH's own form, so ssh and sftp agree with us.
    bool rememberHostKey(const std::string& type, const std::string& blob)
    {
        if (knownHosts_.empty())
            return false;
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::path(knownHosts_).parent_path();
        // Only a folder made here gets mode 0700; an existing one keeps its rights.
        if (!folder.empty() && !std::filesystem::exists(folder, ignored)) {
            std::filesystem::create_directories(folder, ignored);
            ::chmod(folder.c_str(), 0700);
        }
        // O_APPEND puts the line after whatever other programs have added meanwhile, and 0600
        // applies only if the file is created now.
        const int fd = ::open(knownHosts_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        std::string line = knownHostName() + " " + type + " " + Base64(blob) + "\n";
        // A file whose last line has no end would swallow ours into it.
        char last = '\n';
        if (::lseek(fd, -1, SEEK_END) >= 0 && ::pread(fd, &last, 1, ::lseek(fd, 0, SEEK_CUR)) == 1 && last != '\n')
            line.insert(0, "\n");
        const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        // close stands first so that it runs even after a failed write. A partial write counts as
        // failure too.
        return ::close(fd) == 0 && written;
    }

    Destination destination_;
    Credentials credentials_;
    PublishReporter& reporter_;
    int port_ = 0;
    std::string knownHosts_;
    // The pin in force: from the credentials at first, later perhaps one the user confirmed. Empty
    // means the authorities decide.
    std::string pin_;
    // Limits the certificate question to one for the life of the object.
    bool askedCertificate_ = false;
    // Why the server was not trusted in the current request; empty when nothing was found.
    res::Message trustProblem_;
    bool hostKeyShown_ = false;
    CURLcode lastCode_ = CURLE_OK;
    // Mutable because the const address builders need the handle for curl_easy_escape.
    mutable CurlEasy easy_;
};

} // namespace

std::unique_ptr<Transport> MakeFileTransport(const Destination& destination, const Credentials& credentials,
                                             PublishReporter& reporter)
{
    // The transport copies destination and credentials but keeps a reference to reporter, which
    // therefore has to outlive it.
    return std::make_unique<FileTransport>(destination, credentials, reporter);
}

} // namespace kestrune::publish
