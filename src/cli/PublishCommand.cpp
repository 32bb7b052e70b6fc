// kestrune-cli publish: a site folder to an SFTP, FTPS, FTP or S3 destination.
//
// Secrets never come from the command line: the password (or key passphrase, or S3
// secret key) is read from KESTRUNE_PUBLISH_PASSWORD, or asked for on the terminal
// with echo off. Questions (removing files, trusting a new host) are asked on the
// terminal; without one, only the options can answer them.

#include "base/TextFormat.h"
#include "cli/Commands.h"

#include "publish/Publish.h"
#include "publish/Reachability.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace kestrune::cli {
namespace {

using namespace kestrune::publish;

constexpr const char* kTool = "kestrune-cli publish";

// The parser writes these fields through references taken at registration, and RunPublish and the
// reporter read them afterwards. An empty string means that the option was not given.
struct PublishArgs
{
    std::string site;
    std::string to;
    bool dryRun = false;
    bool removeDeleted = false;
    bool yes = false;
    bool all = false;
    bool quiet = false;
    std::string endpoint;
    std::string region;
    std::string keyFile;
    std::string knownHosts;
    std::string tlsPin;
    std::string caFile;
    std::string acceptHostKey;
};

// Set by the signal handler and polled by the reporter's CancelRequested. It is not reset after a
// publish, so it fits a process that runs one.
std::atomic<bool> interrupted{false};

// A handler may do very little besides setting a flag, so printing and cleaning up are left to the
// normal flow after Publish returns.
extern "C" void OnInterrupt(int)
{
    interrupted = true;
}

// Standard input decides whether questions may be asked. A run with its input redirected counts as
// unattended, even when /dev/tty could still be opened.
bool HaveTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

// One line from the terminal; echo off for secrets.
std::string AskTerminal(const std::string& prompt, bool secret)
{
    // The controlling terminal is opened directly, so prompt and answer bypass redirected standard
    // streams. When it cannot be opened the answer is empty, which AskYes takes as a no.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return {};
    (void)!::write(fd, prompt.data(), prompt.size());
    termios saved{};
    // The old settings are written back only when they were really read; otherwise the zeroed
    // structure would be applied to the terminal.
    const bool restore = secret && ::tcgetattr(fd, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        // Just the echo bit is cleared. Line mode stays as it was, so the terminal's own editing,
        // such as backspace, still works while a secret is typed.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    std::string line;
    char c = 0;
    // Reading single bytes stops exactly at the line's end and takes nothing typed after it. End
    // of input or a read error also ends the loop, with what came so far as the answer.
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    // With echo off the user's Enter did not move the cursor, so a line break is written by hand
    // after the settings are back.
    if (restore) {
        ::tcsetattr(fd, TCSAFLUSH, &saved);
        (void)!::write(fd, "\n", 1);
    }
    ::close(fd);
    return line;
}

// Anything but these three exact spellings is a no, including an empty line, "YES" and a terminal
// that could not be opened.
bool AskYes(const std::string& question)
{
    const std::string answer = AskTerminal(question + " [y/N] ", false);
    return answer == "y" || answer == "Y" || answer == "yes";
}

// Answers Publish's questions from the options or the terminal and shows what it reports. The plan
// goes to standard output; warnings, host and certificate details and the progress line go to
// standard error. The progress line is rewritten in place, so methods that print to standard error
// wipe it first.
class CliPublishReporter final : public PublishReporter
{
public:
    explicit CliPublishReporter(const PublishArgs& args)
        : m_args(args), m_showProgress(!args.quiet && ::isatty(STDERR_FILENO) == 1)
    {
    }
    // Wipes a progress line still on screen if the reporter goes away without RunPublish having
    // ended it.
    ~CliPublishReporter() override { EndProgressLine(); }

    // Warnings are printed under --quiet too, which silences progress and summaries.
    void Warn(PublishWarning warning) override
    {
        EndProgressLine();
        switch (warning) {
        case PublishWarning::ClearTextPassword:
            std::fprintf(stderr,
                         "%s: warning: plain FTP sends the password and the files unencrypted; "
                         "use ftps:// or sftp:// where the server offers it\n",
                         kTool);
            break;
        case PublishWarning::ClearTextTransfer:
            std::fprintf(stderr, "%s: warning: the endpoint is http://; the files travel unencrypted\n", kTool);
            break;
        case PublishWarning::UnreadableManifest:
            std::fprintf(stderr, "%s: warning: the server's publish record is damaged; sending every file\n", kTool);
            break;
        }
    }

    void SkippedLinks(const std::vector<std::string>& paths) override
    {
        EndProgressLine();
        std::string list;
        // Names at most 20 links, while the count in the message stays complete: 25 links give 20
        // names followed by ", ...".
        for (std::size_t i = 0; i < paths.size() && i < 20; ++i)
            list += (i ? ", " : "") + paths[i];
        if (paths.size() > 20)
            list += ", ...";
        std::fprintf(stderr, "%s: warning: %zu link%s lead%s outside the site folder and %s not published: %s\n", kTool,
                     paths.size(), paths.size() == 1 ? "" : "s", paths.size() == 1 ? "s" : "",
                     paths.size() == 1 ? "is" : "are", list.c_str());
    }

    void Planned(const PublishPlan& plan) override
    {
        // Removals are listed before the --quiet test, because ConfirmRemoval asks about "these"
        // files and the user must have seen which ones.
        for (const std::string& path : plan.removals)
            std::printf("remove: %s\n", path.c_str());
        if (m_args.quiet)
            return;
        // The single uploads are listed in a dry run; a real run gives their number and total size
        // in the line below.
        if (m_args.dryRun)
            for (const PlannedUpload& upload : plan.uploads)
                std::printf("%s: %s\n", upload.replaces ? "update" : "upload", upload.path.c_str());
        std::printf("%s%zu to upload (%s), %zu unchanged, %zu to remove", plan.firstPublish ? "first publish: " : "",
                    plan.uploads.size(), FormatByteSize(plan.uploadBytes).c_str(), plan.unchanged,
                    plan.removals.size());
        if (!plan.kept.empty())
            std::printf(", %zu no longer in the site left on the server (--delete removes them)", plan.kept.size());
        std::printf("\n");
        // Standard output is buffered in blocks when it goes to a pipe or file. Flushing here gets
        // the plan out before later output on standard error.
        std::fflush(stdout);
    }

    // --yes wins, then a missing terminal means no, and only then is the user asked. RunPublish
    // already turns away a real --delete run that has neither, so the refusal here is a second
    // line of defence.
    bool ConfirmRemoval(const std::vector<std::string>& paths) override
    {
        if (m_args.yes)
            return true;
        if (!HaveTerminal())
            return false;
        return AskYes("Remove these " + std::to_string(paths.size()) + " files from the server?");
    }

    // With --accept-host-key the comparison is the whole answer: a different fingerprint is
    // refused without a question, even at a terminal. Without the option the user decides, and
    // with no terminal the key is refused after telling how to accept it.
    bool TrustHostKey(const HostKeyInfo& key) override
    {
        if (!m_args.acceptHostKey.empty())
            return m_args.acceptHostKey == key.fingerprint;
        EndProgressLine();
        // The port is named only when it differs from SSH's usual 22, for example "host port
        // 2222".
        const std::string where = key.port == 22 ? key.host : key.host + " port " + std::to_string(key.port);
        std::fprintf(stderr, "%s: %s is not a known host. Its %s key fingerprint is %s.\n", kTool, where.c_str(),
                     key.keyType.c_str(), key.fingerprint.c_str());
        if (!HaveTerminal()) {
            std::fprintf(stderr, "%s: check it with the server's administrator, then pass --accept-host-key %s\n",
                         kTool, key.fingerprint.c_str());
            return false;
        }
        return AskYes("Trust this host and add it to " + key.knownHostsFile + "?");
    }

    // A pin given with --tls-pin is not compared here; it reaches Publish through the credentials.
    // A yes holds for this publish, and RunPublish prints the pin for later runs when the result
    // carries one.
    bool TrustCertificate(const CertificateInfo& certificate) override
    {
        EndProgressLine();
        std::fprintf(stderr,
                     "%s: the certificate of %s (%s) is not signed by an authority this system trusts.\n"
                     "%s: its public key is %s\n",
                     kTool, certificate.host.c_str(), certificate.subject.c_str(), kTool, certificate.pin.c_str());
        if (!HaveTerminal()) {
            std::fprintf(stderr, "%s: check it with the server's administrator, then pass --tls-pin %s\n", kTool,
                         certificate.pin.c_str());
            return false;
        }
        return AskYes("Trust this certificate for this publish?");
    }

    void ReportProgress(const PublishProgress& p) override
    {
        if (!m_showProgress || p.phase != PublishProgress::Phase::Uploading)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Draws at most ten times a second, so many small files do not flood the terminal. The
        // steady clock keeps the interval right when the system time is changed.
        if (now - m_lastDraw < std::chrono::milliseconds(100))
            return;
        m_lastDraw = now;
        std::string file = p.file;
        // Keeps the end of a long path, where the file's own name is: three dots and the last 37
        // bytes make 40.
        if (file.size() > 40)
            file = "..." + file.substr(file.size() - 37);
        // The carriage return goes back to the start of the line and the escape sequence clears
        // it, so a shorter text leaves no remains of a longer one.
        std::fprintf(stderr, "\r\033[K[%zu/%zu] %s of %s  %s", p.filesDone, p.filesTotal,
                     FormatByteSize(p.bytesDone).c_str(), FormatByteSize(p.bytesTotal).c_str(), file.c_str());
        m_drawn = true;
    }

    // Publish learns of Ctrl+C or SIGTERM through this call; the handler itself stops nothing.
    bool CancelRequested() override { return interrupted.load(); }

    // Wipes the line instead of closing it with a line break. The flag makes repeated calls
    // harmless and keeps escape codes out of output on which no progress was drawn.
    void EndProgressLine()
    {
        if (m_drawn)
            std::fprintf(stderr, "\r\033[K");
        m_drawn = false;
    }

private:
    // A reference, so the arguments must outlive the reporter. In RunPublish they do, since the
    // caller owns them.
    const PublishArgs& m_args;
    bool m_showProgress;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// Checks for usage errors first, then collects the credentials, runs Publish with the signals
// caught, and turns its outcome into an exit code. The checks come before any password prompt, so
// a wrong option costs the user no typing.
int RunPublish(const PublishArgs& args)
{
    res::Message error;
    std::optional<Destination> destination = ParseDestination(args.to, error);
    if (!destination) {
        // The address is repeated without its password, which would otherwise end up on the screen
        // or in a log.
        std::fprintf(stderr, "%s: --to %s: %s\n", kTool, UrlWithoutPassword(args.to).c_str(),
                     res::BuiltInText(error).c_str());
        return kExitUsage;
    }
    destination->endpoint = args.endpoint;
    destination->region = args.region;
    // The key id in the address comes before AWS_ACCESS_KEY_ID. A variable that is set but empty
    // counts as missing and ends in the same usage error.
    if (destination->protocol == Protocol::S3 && destination->user.empty()) {
        if (const char* id = std::getenv("AWS_ACCESS_KEY_ID"))
            destination->user = id;
        if (destination->user.empty()) {
            std::fprintf(stderr, "%s: name the access key id as s3://KEYID@bucket/prefix\n", kTool);
            return kExitUsage;
        }
    }
    // Found out now and not once the removals are due. A dry run is exempt because it removes
    // nothing.
    if (args.removeDeleted && !args.yes && !args.dryRun && !HaveTerminal()) {
        std::fprintf(stderr, "%s: --delete needs --yes when there is no terminal to confirm on\n", kTool);
        return kExitUsage;
    }

    PublishOptions options;
    options.siteFolder = args.site;
    options.destination = *destination;
    options.dryRun = args.dryRun;
    options.removeDeleted = args.removeDeleted;
    options.uploadAll = args.all;
    Credentials& credentials = options.credentials;
    credentials.keyFile = args.keyFile;
    credentials.knownHostsFile = args.knownHosts;
    credentials.tlsPin = args.tlsPin;
    credentials.caFile = args.caFile;
    // The program's own variable comes first, then the AWS one for S3 alone, then the terminal. A
    // variable that is set counts even when empty, so no prompt follows. With none of the three
    // the password stays as it was constructed.
    if (const char* secret = std::getenv("KESTRUNE_PUBLISH_PASSWORD")) {
        credentials.password = secret;
    } else if (const char* awsSecret = std::getenv("AWS_SECRET_ACCESS_KEY");
               awsSecret && destination->protocol == Protocol::S3) {
        credentials.password = awsSecret;
    } else if (HaveTerminal()) {
        // SFTP with a key or an agent needs no password; everything else does.
        const bool sftpKey = destination->protocol == Protocol::Sftp &&
                             (!args.keyFile.empty() || std::getenv("SSH_AUTH_SOCK") != nullptr);
        if (!sftpKey) {
            // A closed port or a misspelt name is told before a password is typed for nothing.
            if (const RemoteStatus reach = CheckReachable(*destination);
                !reach.IsOk() && reach.kind != RemoteStatus::Kind::Transient) {
                // Reached for failures that are not marked transient. After a transient one the
                // prompt still appears and Publish makes its own attempt.
                std::fprintf(stderr, "%s: %s\n", kTool, res::BuiltInText(reach.message).c_str());
                return kExitFailure;
            }
            const std::string what = destination->protocol == Protocol::S3 ? "Secret access key" : "Password";
            credentials.password = AskTerminal(what + " for " + DestinationUrl(*destination) + ": ", true);
        }
    }

    // From here until Publish returns, Ctrl+C and SIGTERM set the flag instead of ending the
    // process, so that Publish can stop in an orderly way and still hand back a result.
    std::signal(SIGINT, &OnInterrupt);
    std::signal(SIGTERM, &OnInterrupt);
    CliPublishReporter reporter(args);
    const PublishResult result = Publish(options, reporter);
    // Must come before the messages below, which would otherwise be appended to a progress line
    // still on screen.
    reporter.EndProgressLine();
    // With the default actions back, a signal during the closing messages ends the program at
    // once.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    if (!result.trustedPin.empty())
        std::fprintf(stderr, "%s: to trust this certificate next time without asking, pass --tls-pin %s\n", kTool,
                     result.trustedPin.c_str());
    switch (result.outcome) {
    case PublishResult::Outcome::Done:
        if (!args.dryRun && !args.quiet)
            std::printf("published: %zu uploaded (%s), %zu unchanged, %zu removed\n", result.uploaded,
                        FormatByteSize(result.bytesUploaded).c_str(), result.plan.unchanged, result.removed);
        // printf only fills a buffer, so a full disk or closed pipe may show up no earlier than
        // the flush. It then turns the exit code into a failure although the publish itself was
        // done.
        return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
    // A cancelled run exits with 1 like a failed one, so a script cannot take it for a finished
    // publish. A reason given by Publish replaces the general text.
    case PublishResult::Outcome::Cancelled:
        std::fprintf(stderr, "%s: %s\n", kTool,
                     result.error.Empty() ? "cancelled; run it again to finish"
                                          : res::BuiltInText(result.error).c_str());
        return kExitFailure;
    case PublishResult::Outcome::Failed:
        break;
    }
    std::fprintf(stderr, "%s: %s\n", kTool, res::BuiltInText(result.error).c_str());
    return kExitFailure;
}

} // namespace

// The arguments live in a shared pointer because the parser fills them, and the action reads them,
// after this function has returned.
void RegisterPublishCommand(CLI::App& app, Action& action)
{
    auto args = std::make_shared<PublishArgs>();
    CLI::App* cmd = app.add_subcommand("publish", kPublishSummary);
    cmd->add_option("SITE", args->site, "The site folder")->required();
    cmd->add_option("--to", args->to, "sftp://user@host[:port]/path, ftps://..., ftp://..., s3://KEYID@bucket/prefix")
        ->required();
    cmd->add_flag("--dry-run,-n", args->dryRun, "Show what would be uploaded and removed; change nothing");
    cmd->add_flag("--delete", args->removeDeleted, "Remove files from the server that are no longer in the site");
    cmd->add_flag("--yes,-y", args->yes, "Confirm the removals of --delete without asking");
    cmd->add_flag("--all", args->all, "Send every file, whatever the server's record says");
    cmd->add_flag("--quiet,-q", args->quiet, "No progress and no summary; errors only");
    cmd->add_option("--endpoint", args->endpoint, "S3: the service URL (default: AWS in the region)");
    cmd->add_option("--region", args->region, "S3: the region (default: us-east-1)");
    cmd->add_option("--key-file", args->keyFile, "SFTP: private key file (default: ssh-agent, then ~/.ssh keys)");
    cmd->add_option("--known-hosts", args->knownHosts, "SFTP: known hosts file (default: ~/.ssh/known_hosts)");
    cmd->add_option("--accept-host-key", args->acceptHostKey,
                    "SFTP: trust a new host whose key has this SHA256:... fingerprint, and remember it");
    cmd->add_option("--tls-pin", args->tlsPin, "FTPS: trust the certificate whose public key is sha256//...");
    cmd->add_option("--ca-file", args->caFile, "FTPS: also trust the authorities in this PEM file");
    // Parsing only stores the action, and main's side runs it later. The action holds its own copy
    // of the pointer, while "action" itself is captured by reference and must still exist when the
    // command line is parsed.
    cmd->callback([args, &action] { action = [args] { return RunPublish(*args); }; });
}

} // namespace kestrune::cli
