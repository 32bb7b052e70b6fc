#pragma once
// Publishing a site folder to a server: only what changed since the last publish,
// never a false success. The front ends (kestrune-cli publish, Ferrolink) give the
// options and answer the questions through PublishReporter; nothing here opens a
// window, reads a terminal or keeps a secret anywhere but in memory.
//
// A run: read the server's record of the last publish, plan (upload new and changed
// files, skip the rest, remove files no longer in the site only when asked and
// confirmed), note on the server which files the run touches, send each file under a
// temporary name and move it into place, remove, and write the record last. Any file
// that fails makes the run fail and leaves the old record, so the next run sends it
// again; the note lets the next run clean up after a run that was cut short.

#include "publish/Destination.h"
#include "publish/Manifest.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrune::publish {

struct Credentials
{
    // The password (FTP, FTPS, SFTP), the passphrase of the key file, or the S3
    // secret access key. Empty: none.
    std::string password;
    std::string keyFile;        // SFTP private key; empty: ssh-agent and the default keys
    std::string knownHostsFile; // empty: ~/.ssh/known_hosts
    std::string tlsPin;         // "sha256//BASE64" of a certificate key the user confirmed
    std::string caFile;         // FTPS: extra certificate authorities (PEM); empty: the system's
};

struct PublishOptions
{
    std::string siteFolder;
    Destination destination;
    Credentials credentials;
    bool dryRun = false;        // read and plan only
    bool removeDeleted = false; // remove files that are no longer in the site (after confirmation)
    bool uploadAll = false;     // ignore the server's record and send everything
    // Waits before the retries of a transfer that failed in a way that may pass
    // (connection lost, time-out, a 4xx FTP reply, an HTTP 5xx); a refused
    // connection or an unknown host name is not retried.
    std::vector<std::chrono::milliseconds> retryDelays{std::chrono::seconds(1), std::chrono::seconds(3),
                                                       std::chrono::seconds(9)};
};

struct PlannedUpload
{
    std::string path; // relative, '/'-separated
    std::string localPath;
    std::uint64_t size = 0;
    std::string sha256;
    bool replaces = false; // the server has an older version
};

struct PublishPlan
{
    bool firstPublish = true; // no readable record on the server
    std::vector<PlannedUpload> uploads;
    std::size_t unchanged = 0;
    std::vector<std::string> removals; // on the server, not in the site, to be removed
    std::vector<std::string> kept;     // on the server, not in the site, left there
    std::uint64_t uploadBytes = 0;
};

enum class PublishWarning
{
    ClearTextPassword,  // plain FTP: the password and the files travel unencrypted
    ClearTextTransfer,  // an http:// S3 endpoint: files travel unencrypted
    UnreadableManifest, // the server's record is damaged: everything is sent again
};

struct HostKeyInfo
{
    std::string host;
    int port = 0;
    std::string keyType;     // "ssh-ed25519", ...
    std::string fingerprint; // "SHA256:..." as OpenSSH shows it
    std::string knownHostsFile;
};

struct CertificateInfo
{
    std::string host;
    int port = 0;
    std::string subject;
    std::string pin; // "sha256//..." of its public key
};

struct PublishProgress
{
    enum class Phase
    {
        Reading,   // local files and the server's record
        Uploading, // file = the one being sent
        Removing,  // file = the one being removed
        Finishing, // the record
    };
    Phase phase = Phase::Reading;
    std::string file;
    std::size_t filesDone = 0;
    std::size_t filesTotal = 0;
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
};

// Called on the thread that runs the publish.
class PublishReporter
{
public:
    virtual ~PublishReporter() = default;
    virtual void Warn(PublishWarning warning) { (void)warning; }
    virtual void Planned(const PublishPlan& plan) { (void)plan; }
    // Links in the site that lead outside its folder (relative paths, sorted): they
    // are neither read nor sent. Called once, before anything is sent, when there are any.
    virtual void SkippedLinks(const std::vector<std::string>& paths) { (void)paths; }
    // The files to be removed, listed before anything changes. False: nothing is done.
    virtual bool ConfirmRemoval(const std::vector<std::string>& paths) = 0;
    // An SFTP host not in known_hosts. True: trusted and added to known_hosts.
    virtual bool TrustHostKey(const HostKeyInfo& key) = 0;
    // An FTPS certificate that the system's authorities do not vouch for. True: this
    // key is pinned for the rest of the run (PublishResult::trustedPin).
    virtual bool TrustCertificate(const CertificateInfo& certificate) = 0;
    virtual void ReportProgress(const PublishProgress& progress) { (void)progress; }
    // A request failed in a way that may pass (reason says how); it is tried again
    // after delay. Never called for a refused connection, an unknown host name, a
    // failed login or a refused host key or certificate: those end the run at once.
    virtual void Retrying(const res::Message& reason, std::chrono::milliseconds delay)
    {
        (void)reason;
        (void)delay;
    }
    // Polled during transfers; true ends the run as cancelled.
    virtual bool CancelRequested() { return false; }
};

struct PublishResult
{
    enum class Outcome
    {
        Done,
        Failed,
        Cancelled, // by the user, or the removals were not confirmed
    };
    Outcome outcome = Outcome::Failed;
    // Failed (and removals refused): what went wrong, naming the file, with the
    // server's answer among its reasons.
    res::Message error;
    PublishPlan plan;
    std::size_t uploaded = 0;
    std::size_t removed = 0;
    std::uint64_t bytesUploaded = 0;
    std::string trustedPin;                // a certificate pin the user confirmed during the run
    std::size_t remoteFiles = 0;           // TestConnection: files in the server's record
    std::vector<std::string> skippedLinks; // links leading outside the site, not sent
};

PublishResult Publish(const PublishOptions& options, PublishReporter& reporter);

// Connects, logs in (host key and certificate checks included) and reads the
// server's record; sends nothing.
PublishResult TestConnection(const PublishOptions& options, PublishReporter& reporter);

} // namespace kestrune::publish
