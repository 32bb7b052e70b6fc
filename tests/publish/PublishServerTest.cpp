// Publishing against real servers on 127.0.0.1: the same scenarios for every
// protocol, each checked by comparing what the server holds with the site, and by the
// exit code and message of kestrune-cli publish.

#include "TestServers.h"

#include "publish/CurlEasy.h"
#include "publish/Manifest.h"
#include "publish/Publish.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <regex>
#include <thread>

namespace kestrune::publish::test {
namespace {

using ::testing::HasSubstr;

enum class Kind
{
    Sftp,
    Ftps,
    Ftp,
    S3,
};

std::string KindName(const ::testing::TestParamInfo<Kind>& info)
{
    switch (info.param) {
    case Kind::Sftp:
        return "Sftp";
    case Kind::Ftps:
        return "Ftps";
    case Kind::Ftp:
        return "Ftp";
    case Kind::S3:
        return "S3";
    }
    return "";
}

// Answers the core's questions as a test wants, and lets a test act in the middle
// of a run.
class ScriptedReporter final : public PublishReporter
{
public:
    bool ConfirmRemoval(const std::vector<std::string>&) override { return true; }
    bool TrustHostKey(const HostKeyInfo&) override { return false; }
    bool TrustCertificate(const CertificateInfo&) override { return false; }
    void ReportProgress(const PublishProgress& p) override
    {
        if (onProgress)
            onProgress(p);
    }
    std::function<void(const PublishProgress&)> onProgress;
};

class PublishServerTest : public ::testing::TestWithParam<Kind>
{
protected:
    void SetUp() override
    {
        switch (GetParam()) {
        case Kind::Sftp:
            m_sftp = new SftpServer;
            m_server.reset(m_sftp);
            break;
        case Kind::Ftps:
            m_server = std::make_unique<FtpServer>(true);
            break;
        case Kind::Ftp:
            m_server = std::make_unique<FtpServer>(false);
            break;
        case Kind::S3:
            if (!S3Server::available())
                GTEST_SKIP() << "s3rver is not installed (scripts/setup-debian installs it)";
            m_server = std::make_unique<S3Server>();
            break;
        }
        ASSERT_TRUE(m_server->running()) << "the test server did not start; see " << m_server->log();
        m_site = m_home.path() + "/site";
        WriteFile(m_site + "/index.htm", "<html>home</html>\n");
        WriteFile(m_site + "/style.css", "body { color: black }\n");
        WriteFile(m_site + "/name with space.htm", "spaces travel too\n");
        WriteFile(m_site + "/sub/page.htm", "<html>page</html>\n");
        std::string clip(256 * 1024, '\0');
        for (std::size_t i = 0; i < clip.size(); ++i)
            clip[i] = static_cast<char>((i * 2654435761u) >> 13);
        WriteFile(m_site + "/media/clip.mp4", clip);
        m_knownHosts = m_home.path() + "/known_hosts";
        if (m_sftp)
            WriteFile(m_knownHosts, m_sftp->knownHostsLine());
    }

    std::vector<std::string> protocolOptions() const
    {
        switch (GetParam()) {
        case Kind::Sftp:
            return {"--key-file", m_sftp->clientKey(), "--known-hosts", m_knownHosts};
        case Kind::Ftps:
            return {"--tls-pin", static_cast<FtpServer&>(*m_server).pin()};
        case Kind::Ftp:
            return {};
        case Kind::S3:
            return {"--endpoint", static_cast<S3Server&>(*m_server).endpoint()};
        }
        return {};
    }

    CommandResult publish(const std::vector<std::string>& extra = {}, const std::string& url = {},
                          std::vector<std::string> options = {}) const
    {
        std::vector<std::string> argv = {KESTRUNE_CLI, "publish", m_site, "--to",
                                         url.empty() ? m_server->url(kName) : url};
        if (options.empty())
            options = protocolOptions();
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunCommand(argv, {"HOME=" + m_home.path(), "KESTRUNE_PUBLISH_PASSWORD=" + m_server->password(),
                                 "SSH_AUTH_SOCK", "AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "XDG_CACHE_HOME"});
    }

    PublishOptions coreOptions() const
    {
        PublishOptions options;
        res::Message error;
        options.siteFolder = m_site;
        options.destination = *ParseDestination(m_server->url(kName), error);
        if (GetParam() == Kind::S3)
            options.destination.endpoint = static_cast<S3Server&>(*m_server).endpoint();
        options.credentials.password = m_server->password();
        if (m_sftp) {
            options.credentials.keyFile = m_sftp->clientKey();
            options.credentials.knownHostsFile = m_knownHosts;
        }
        if (GetParam() == Kind::Ftps)
            options.credentials.tlsPin = static_cast<FtpServer&>(*m_server).pin();
        options.retryDelays = {std::chrono::milliseconds(100), std::chrono::milliseconds(300)};
        return options;
    }

    // The server holds the site and its record, plus extra files, and nothing else:
    // no temporary file, no note of an unfinished run.
    void expectServerHoldsSite(const std::map<std::string, std::string>& extra = {}) const
    {
        std::map<std::string, std::string> remote = m_server->files(kName);
        ASSERT_TRUE(remote.count(kManifestName)) << "no publish record on the server";
        const std::optional<Manifest> record = ParseManifest(remote[kManifestName]);
        ASSERT_TRUE(record.has_value()) << remote[kManifestName];
        remote.erase(kManifestName);
        std::map<std::string, std::string> expected = FilesUnder(m_site);
        for (const auto& [path, bytes] : extra)
            expected[path] = bytes;
        EXPECT_EQ(remote, expected);
        std::vector<std::string> recorded, held;
        for (const auto& [path, entry] : *record)
            recorded.push_back(path);
        for (const auto& [path, bytes] : expected)
            held.push_back(path);
        EXPECT_EQ(recorded, held) << "the record lists other files than the server holds";
    }

    static constexpr char kName[] = "www";
    TempDir m_home;
    std::string m_site;
    std::string m_knownHosts;
    std::unique_ptr<Server> m_server;
    SftpServer* m_sftp = nullptr;
};

TEST_P(PublishServerTest, FirstPublishSendsAllSecondNothingThenOnlyTheChangedFile)
{
    CommandResult dry = publish({"--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_THAT(dry.out, HasSubstr("upload: media/clip.mp4"));
    EXPECT_THAT(dry.out, HasSubstr("first publish: 5 to upload"));
    EXPECT_TRUE(m_server->files(kName).empty()) << "a dry run changed the server";

    CommandResult first = publish();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("published: 5 uploaded"));
    expectServerHoldsSite();

    const std::string record = m_server->files(kName)[kManifestName];
    CommandResult second = publish();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.out, HasSubstr("0 to upload (0 bytes), 5 unchanged"));
    expectServerHoldsSite();

    WriteFile(m_site + "/sub/page.htm", "<html>page, second edition</html>\n");
    CommandResult third = publish();
    ASSERT_EQ(third.exitCode, 0) << third.err;
    EXPECT_THAT(third.out, HasSubstr("1 to upload"));
    EXPECT_THAT(third.out, HasSubstr("published: 1 uploaded"));
    expectServerHoldsSite();
    EXPECT_NE(m_server->files(kName)[kManifestName], record);

    // The same size and the old modification time: still a different file (the
    // local hash cache must not hide it).
    struct stat before
    {
    };
    ASSERT_EQ(stat((m_site + "/style.css").c_str(), &before), 0);
    WriteFile(m_site + "/style.css", "body { color: WHITE }\n");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, (m_site + "/style.css").c_str(), times, 0), 0);
    CommandResult fourth = publish();
    ASSERT_EQ(fourth.exitCode, 0) << fourth.err;
    EXPECT_THAT(fourth.out, HasSubstr("published: 1 uploaded"));
    expectServerHoldsSite();

    if (GetParam() == Kind::Ftp) {
        EXPECT_THAT(first.err, HasSubstr("unencrypted"));
    }
}

TEST_P(PublishServerTest, RemovedFileStaysWithoutDeleteAndGoesWithIt)
{
    ASSERT_EQ(publish().exitCode, 0);
    const std::string page = ReadFile(m_site + "/sub/page.htm");
    unlink((m_site + "/sub/page.htm").c_str());
    rmdir((m_site + "/sub").c_str());

    CommandResult kept = publish();
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_THAT(kept.out, HasSubstr("1 no longer in the site left on the server"));
    expectServerHoldsSite({{"sub/page.htm", page}});

    CommandResult unconfirmed = publish({"--delete"});
    EXPECT_EQ(unconfirmed.exitCode, 2) << "no terminal to confirm on and no --yes";
    EXPECT_THAT(unconfirmed.err, HasSubstr("--yes"));

    CommandResult removed = publish({"--delete", "--yes"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_THAT(removed.out, HasSubstr("remove: sub/page.htm"));
    EXPECT_THAT(removed.out, HasSubstr("1 removed"));
    expectServerHoldsSite();
    if (GetParam() != Kind::S3) {
        struct stat info
        {
        };
        EXPECT_NE(stat((m_server->storage(kName) + "/sub").c_str(), &info), 0) << "the emptied folder stayed";
    }
}

// A run killed in the middle of a file (after others were replaced), then a normal
// run: the server ends with exactly the site, old and half-sent pieces gone.
TEST_P(PublishServerTest, KilledHalfWayThenRunAgain)
{
    ASSERT_EQ(publish().exitCode, 0);
    WriteFile(m_site + "/index.htm", "<html>home, second edition</html>\n");
    WriteFile(m_site + "/media/clip.mp4", std::string(300 * 1024, 'v'));
    WriteFile(m_site + "/media/new.htm", "new\n");
    WriteFile(m_site + "/sub/page.htm", "<html>page, second edition</html>\n");

    const pid_t child = fork();
    if (child == 0) {
        ScriptedReporter reporter;
        std::uint64_t clipStart = 0;
        bool inClip = false;
        reporter.onProgress = [&](const PublishProgress& p) {
            if (p.phase != PublishProgress::Phase::Uploading)
                return;
            // Die once some of the clip's bytes are on their way, or at the next file
            // if the whole clip went out between two reports.
            if (p.file == "media/clip.mp4") {
                if (!inClip)
                    clipStart = p.bytesDone;
                inClip = true;
                if (p.bytesDone > clipStart)
                    raise(SIGKILL);
            }
            if (p.file == "media/new.htm")
                raise(SIGKILL);
        };
        Publish(coreOptions(), reporter);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run finished before it could be killed";
    EXPECT_TRUE(m_server->files(kName).count(kPendingName)) << "no note of the unfinished run";
    EXPECT_EQ(m_server->files(kName)["index.htm"], ReadFile(m_site + "/index.htm")) << "sent before the kill";

    CommandResult again = publish();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    expectServerHoldsSite();
}

TEST_P(PublishServerTest, WrongPasswordFailsAndChangesNothing)
{
    std::string url;
    std::vector<std::string> options;
    switch (GetParam()) {
    case Kind::Sftp: // no key: the password must do, and it is wrong
        url = m_server->url(kName);
        options = {"--known-hosts", m_knownHosts};
        break;
    case Kind::Ftps:
    case Kind::Ftp:
        url = static_cast<FtpServer&>(*m_server).urlWithUser("nobody", kName);
        options = protocolOptions();
        break;
    case Kind::S3: // s3rver checks the key id only
        url = "s3://NOSUCHKEY@site/" + std::string(kName);
        options = protocolOptions();
        break;
    }
    std::vector<std::string> argv = {KESTRUNE_CLI, "publish", m_site, "--to", url};
    argv.insert(argv.end(), options.begin(), options.end());
    const CommandResult result =
        RunCommand(argv, {"HOME=" + m_home.path(), "KESTRUNE_PUBLISH_PASSWORD=wrong-password", "SSH_AUTH_SOCK"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("login to"));
    EXPECT_THAT(result.err, HasSubstr("failed"));
    EXPECT_THAT(result.err, ::testing::Not(HasSubstr("wrong-password")));
    EXPECT_TRUE(m_server->files(kName).empty());
}

// A file on the server that the login may not replace: the run fails naming it and
// quoting the server, the other files are sent, the old record stays; once the
// permission is back, the next run completes the site.
TEST_P(PublishServerTest, RemoteFileThatCannotBeReplaced)
{
    if (GetParam() == Kind::S3)
        GTEST_SKIP() << "the S3 test server has no per-object permissions";
    ASSERT_EQ(publish().exitCode, 0);
    const std::string record = m_server->files(kName)[kManifestName];
    WriteFile(m_site + "/sub/page.htm", "<html>page, second edition</html>\n");
    WriteFile(m_site + "/index.htm", "<html>home, second edition</html>\n");
    const std::string locked = m_server->storage(kName) + "/sub";
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

    CommandResult blocked = publish();
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_THAT(blocked.err, HasSubstr("1 of 2 files could not be published"));
    EXPECT_THAT(blocked.err, HasSubstr("sub/page.htm: "));
    EXPECT_THAT(blocked.err, GetParam() == Kind::Sftp ? HasSubstr("Permission denied") : HasSubstr("553"));
    std::map<std::string, std::string> remote = m_server->files(kName);
    EXPECT_EQ(remote["sub/page.htm"], "<html>page</html>\n");
    EXPECT_EQ(remote["index.htm"], ReadFile(m_site + "/index.htm"));
    EXPECT_EQ(remote[kManifestName], record);

    ASSERT_EQ(chmod(locked.c_str(), 0755), 0);
    CommandResult again = publish();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    expectServerHoldsSite();
}

// A connection that breaks in the middle of a run is opened again and the run goes
// on: the retry is what turns a lost connection into a finished publish.
TEST_P(PublishServerTest, LostConnectionIsRetried)
{
    if (GetParam() == Kind::S3)
        GTEST_SKIP() << "s3rver serves every request in one process";
    ScriptedReporter reporter;
    bool dropped = false;
    reporter.onProgress = [&](const PublishProgress& p) {
        if (!dropped && p.phase == PublishProgress::Phase::Uploading && p.file == "name with space.htm") {
            dropped = true;
            m_server->dropConnections();
        }
    };
    const PublishResult result = Publish(coreOptions(), reporter);
    EXPECT_TRUE(dropped);
    ASSERT_EQ(result.outcome, PublishResult::Outcome::Done) << res::BuiltInText(result.error);
    EXPECT_EQ(result.uploaded, 5u);
    expectServerHoldsSite();
}

// A link to a file elsewhere never puts that file on the server; a link that stays in
// the site is followed.
TEST_P(PublishServerTest, LinksLeadingOutsideTheSiteAreListedAndNeverSent)
{
    if (GetParam() != Kind::Sftp)
        GTEST_SKIP() << "the site is read the same way for every protocol";
    WriteFile(m_home.path() + "/secret.txt", "not for the web\n");
    ASSERT_EQ(symlink((m_home.path() + "/secret.txt").c_str(), (m_site + "/leak.txt").c_str()), 0);
    ASSERT_EQ(symlink("../../secret.txt", (m_site + "/sub/leak2.txt").c_str()), 0);
    ASSERT_EQ(symlink("index.htm", (m_site + "/home.htm").c_str()), 0);

    CommandResult result = publish();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("2 links lead outside the site folder and are not published: leak.txt, "
                                      "sub/leak2.txt"));
    std::map<std::string, std::string> remote = m_server->files(kName);
    EXPECT_FALSE(remote.count("leak.txt"));
    EXPECT_FALSE(remote.count("sub/leak2.txt"));
    EXPECT_EQ(remote["home.htm"], ReadFile(m_site + "/index.htm"));
}

// A note of an unfinished run found on the server (as anyone who can write there could
// leave it) makes files be sent again; it never removes one on its own.
TEST_P(PublishServerTest, PendingNoteRemovesNothingWithoutDeleteAndConsent)
{
    if (GetParam() != Kind::Sftp)
        GTEST_SKIP() << "the note is read the same way for every protocol";
    ASSERT_EQ(publish().exitCode, 0);
    const std::string storage = m_server->storage(kName);
    WriteFile(storage + "/precious.htm", "the server's own page\n");
    WriteFile(storage + "/" + kPendingName, SerializePending({"precious.htm", "index.htm"}));
    chmod((storage + "/" + kPendingName).c_str(), 0666);

    CommandResult kept = publish();
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_THAT(kept.out, HasSubstr("published: 1 uploaded")) << "the noted site file is sent again";
    std::map<std::string, std::string> remote = m_server->files(kName);
    EXPECT_EQ(remote["precious.htm"], "the server's own page\n");
    EXPECT_FALSE(remote.count(kPendingName)) << "the note is done with";

    WriteFile(storage + "/" + kPendingName, SerializePending({"precious.htm"}));
    CommandResult refused = publish({"--delete"});
    EXPECT_EQ(refused.exitCode, 2) << "no terminal to confirm on and no --yes";
    EXPECT_EQ(m_server->files(kName)["precious.htm"], "the server's own page\n");

    CommandResult removed = publish({"--delete", "--yes"});
    ASSERT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_THAT(removed.out, HasSubstr("remove: precious.htm")) << "listed before it goes";
    expectServerHoldsSite();
}

// A connection that stays gone: the files never tried count as not published.
TEST_P(PublishServerTest, LostConnectionCountsTheFilesNotSent)
{
    if (GetParam() != Kind::Sftp)
        GTEST_SKIP() << "the count is the same for every protocol";
    ScriptedReporter reporter;
    bool gone = false;
    reporter.onProgress = [&](const PublishProgress& p) {
        if (!gone && p.phase == PublishProgress::Phase::Uploading && p.file == "name with space.htm") {
            gone = true;
            // The listener stopped first (no new session), the sessions killed while
            // they are still its children, then the listener gone for good.
            kill(m_server->pid(), SIGSTOP);
            m_server->dropConnections();
            kill(m_server->pid(), SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    };
    PublishOptions options = coreOptions();
    options.retryDelays = {};
    const PublishResult result = Publish(options, reporter);
    ASSERT_EQ(result.outcome, PublishResult::Outcome::Failed);
    EXPECT_EQ(result.uploaded, 2u);
    const std::string error = res::BuiltInText(result.error);
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(
        error, counts,
        std::regex(R"((\d+) of 5 files could not be published \((\d+) failed, (\d+) not tried after the connection)")))
        << error;
    EXPECT_EQ(std::stoul(counts[1]), 5 - result.uploaded) << error;
    EXPECT_GT(std::stoul(counts[3]), 0u) << error;
    EXPECT_THAT(error, HasSubstr("name with space.htm"));
}

INSTANTIATE_TEST_SUITE_P(Protocols, PublishServerTest, ::testing::Values(Kind::Sftp, Kind::Ftps, Kind::Ftp, Kind::S3),
                         KindName);

// ---------------------------------------------------------------------------------
// Trust: SFTP host keys and FTPS certificates.

class TrustTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site = m_home.path() + "/site";
        WriteFile(m_site + "/index.htm", "<html>home</html>\n");
        m_knownHosts = m_home.path() + "/known_hosts";
    }
    CommandResult publish(const std::string& url, const std::vector<std::string>& options,
                          const std::string& password = {}) const
    {
        std::vector<std::string> argv = {KESTRUNE_CLI, "publish", m_site, "--to", url};
        argv.insert(argv.end(), options.begin(), options.end());
        return RunCommand(argv, {"HOME=" + m_home.path(), "KESTRUNE_PUBLISH_PASSWORD=" + password, "SSH_AUTH_SOCK",
                                 "XDG_CACHE_HOME"});
    }
    TempDir m_home;
    std::string m_site;
    std::string m_knownHosts;
};

TEST_F(TrustTest, UnknownSftpHostIsTrustedOnlyWithItsFingerprint)
{
    SftpServer server;
    ASSERT_TRUE(server.running());
    const std::vector<std::string> login = {"--key-file", server.clientKey(), "--known-hosts", m_knownHosts};

    CommandResult unknown = publish(server.url("www"), login);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_THAT(unknown.err, HasSubstr("is not a known host"));
    EXPECT_THAT(unknown.err, HasSubstr(server.fingerprint()));
    EXPECT_EQ(ReadFile(m_knownHosts), "") << "an untrusted key was remembered";
    EXPECT_TRUE(server.files("www").empty());

    std::vector<std::string> wrong = login;
    wrong.insert(wrong.end(), {"--accept-host-key", "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"});
    EXPECT_EQ(publish(server.url("www"), wrong).exitCode, 1);
    EXPECT_EQ(ReadFile(m_knownHosts), "");

    std::vector<std::string> right = login;
    right.insert(right.end(), {"--accept-host-key", server.fingerprint()});
    CommandResult trusted = publish(server.url("www"), right);
    ASSERT_EQ(trusted.exitCode, 0) << trusted.err;
    EXPECT_EQ(ReadFile(m_knownHosts), server.knownHostsLine());

    // Remembered: the next run needs no answer.
    EXPECT_EQ(publish(server.url("www"), login).exitCode, 0);
}

TEST_F(TrustTest, ChangedSftpHostKeyIsRefused)
{
    SftpServer server;
    ASSERT_TRUE(server.running());
    WriteFile(m_knownHosts, server.knownHostsLine());
    ASSERT_TRUE(server.changeHostKey());
    const std::vector<std::string> login = {"--key-file", server.clientKey(),  "--known-hosts",
                                            m_knownHosts, "--accept-host-key", server.fingerprint()};
    CommandResult changed = publish(server.url("www"), login);
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_THAT(changed.err, HasSubstr("has changed"));
    EXPECT_THAT(changed.err, HasSubstr(server.fingerprint()));
    EXPECT_TRUE(server.files("www").empty());
}

// known_hosts holds an Ed25519 key; the server now has only an ECDSA one. The refusal
// names both, not a failed key exchange.
TEST_F(TrustTest, ChangedSftpHostKeyTypeIsExplained)
{
    SftpServer server;
    ASSERT_TRUE(server.running());
    WriteFile(m_knownHosts, server.knownHostsLine());
    ASSERT_TRUE(server.changeHostKey("ecdsa"));
    const std::vector<std::string> login = {"--key-file", server.clientKey(), "--known-hosts", m_knownHosts};
    CommandResult changed = publish(server.url("www"), login);
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_THAT(changed.err,
                HasSubstr("has changed: the server shows a ecdsa-sha2-nistp256 key (" + server.fingerprint() + ")"));
    EXPECT_THAT(changed.err, HasSubstr("holds a ssh-ed25519 key"));
    EXPECT_THAT(changed.err, ::testing::Not(HasSubstr("Unable to exchange")));
    EXPECT_TRUE(server.files("www").empty());
}

TEST_F(TrustTest, FtpsCertificateNeedsTheAuthoritiesOrAConfirmedPin)
{
    FtpServer server(true);
    ASSERT_TRUE(server.running());

    CommandResult unknown = publish(server.url("www"), {}, server.password());
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_THAT(unknown.err, HasSubstr("not signed by an authority"));
    EXPECT_THAT(unknown.err, HasSubstr(server.pin()));
    EXPECT_TRUE(server.files("www").empty());

    CommandResult otherPin = publish(
        server.url("www"), {"--tls-pin", "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="}, server.password());
    EXPECT_EQ(otherPin.exitCode, 1);
    EXPECT_THAT(otherPin.err, HasSubstr("not the one that was confirmed"));

    CommandResult pinned = publish(server.url("www"), {"--tls-pin", server.pin()}, server.password());
    EXPECT_EQ(pinned.exitCode, 0) << pinned.err;
    EXPECT_EQ(server.files("www")["index.htm"], "<html>home</html>\n");
}

TEST_F(TrustTest, PasswordInTheUrlIsRefusedAndNeverRepeated)
{
    for (const char* url :
         {"sftp://nobody:hunter2@127.0.0.1/www", "ftp://u:hunter2@127.0.0.1:21/www?x", "s3://KEY:hunter2@bucket/www"}) {
        CommandResult result = publish(url, {});
        EXPECT_EQ(result.exitCode, 2) << url;
        EXPECT_THAT(result.err + result.out, ::testing::Not(HasSubstr("hunter2"))) << url;
    }
}

TEST_F(TrustTest, FtpsToAServerWithoutTlsIsRefused)
{
    FtpServer plain(false);
    ASSERT_TRUE(plain.running());
    std::string url = plain.url("www");
    url.replace(0, 3, "ftps");
    CommandResult result = publish(url, {}, plain.password());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("does not offer TLS"));
    EXPECT_TRUE(plain.files("www").empty());
}

// ---------------------------------------------------------------------------------
// Failures no wait can mend end a test at once, with the cause first: a refused
// connection, a host name nobody knows, a refused login, a host key the user refused.

class CountingReporter final : public PublishReporter
{
public:
    bool ConfirmRemoval(const std::vector<std::string>&) override { return false; }
    bool TrustHostKey(const HostKeyInfo&) override { return false; }
    bool TrustCertificate(const CertificateInfo&) override { return false; }
    void Retrying(const res::Message&, std::chrono::milliseconds) override { ++retries; }
    int retries = 0;
};

struct FinalFailure
{
    const char* name;
    // The destination URL; "{port}" stands for a port nothing listens on.
    std::string url;
    std::string endpoint; // S3
    res::StringId cause;
    const char* named; // the cause names the server this way ("{port}" as above)
};

class FinalFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_site = m_home.path() + "/site";
        WriteFile(m_site + "/index.htm", "<html>home</html>\n");
    }

    PublishResult test(const std::string& url, const std::string& endpoint, const Credentials& credentials,
                       CountingReporter& reporter) const
    {
        PublishOptions options;
        res::Message error;
        const std::optional<Destination> destination = ParseDestination(url, error);
        EXPECT_TRUE(destination.has_value()) << url;
        if (!destination)
            return {};
        options.siteFolder = m_site;
        options.destination = *destination;
        options.destination.endpoint = endpoint;
        options.credentials = credentials;
        options.credentials.knownHostsFile = m_home.path() + "/known_hosts";
        // Short waits: a retry shows in the count, not in the time.
        options.retryDelays = {std::chrono::milliseconds(10), std::chrono::milliseconds(10)};
        return TestConnection(options, reporter);
    }

    TempDir m_home;
    std::string m_site;
};

std::string WithPort(std::string text, int port)
{
    const std::size_t at = text.find("{port}");
    if (at != std::string::npos)
        text.replace(at, 6, std::to_string(port));
    return text;
}

TEST_F(FinalFailureTest, UnreachableServerIsNotRetriedAndNamedFirst)
{
    // A port that was free a moment ago: on 127.0.0.1 a connection to it is refused.
    const int closed = FreePort();
    // ".invalid" is never delegated: the resolver answers at once, and no server is asked.
    const FinalFailure cases[] = {
        {"sftp refused", "sftp://nobody@127.0.0.1:{port}/www", "", res::IDS_PUB_CONNECTION_REFUSED, "127.0.0.1:{port}"},
        {"ftps refused", "ftps://nobody@127.0.0.1:{port}/www", "", res::IDS_PUB_CONNECTION_REFUSED, "127.0.0.1:{port}"},
        {"ftp refused", "ftp://nobody@127.0.0.1:{port}/www", "", res::IDS_PUB_CONNECTION_REFUSED, "127.0.0.1:{port}"},
        {"s3 refused", "s3://KEY@site/www", "http://127.0.0.1:{port}", res::IDS_PUB_CONNECTION_REFUSED,
         "127.0.0.1:{port}"},
        {"sftp unknown", "sftp://nobody@no-such-server.invalid/www", "", res::IDS_PUB_UNKNOWN_SERVER,
         "no-such-server.invalid"},
        {"ftp unknown", "ftp://nobody@no-such-server.invalid/www", "", res::IDS_PUB_UNKNOWN_SERVER,
         "no-such-server.invalid"},
        {"s3 unknown", "s3://KEY@site/www", "http://no-such-server.invalid:9000", res::IDS_PUB_UNKNOWN_SERVER,
         "no-such-server.invalid"},
    };
    for (const FinalFailure& c : cases) {
        SCOPED_TRACE(c.name);
        CountingReporter reporter;
        Credentials credentials;
        credentials.password = "secret";
        const PublishResult result = test(WithPort(c.url, closed), WithPort(c.endpoint, closed), credentials, reporter);
        EXPECT_EQ(result.outcome, PublishResult::Outcome::Failed);
        EXPECT_EQ(reporter.retries, 0);
        EXPECT_EQ(result.error.id, c.cause) << "the first thing said is not the cause";
        EXPECT_EQ(result.error.args, std::vector<std::string>{WithPort(c.named, closed)});
    }
}

TEST_F(FinalFailureTest, RefusedLoginAndRefusedHostKeyAreNotRetried)
{
    SftpServer sftp;
    FtpServer ftp(false);
    ASSERT_TRUE(sftp.running()) << sftp.log();
    ASSERT_TRUE(ftp.running()) << ftp.log();
    Credentials key;
    key.keyFile = sftp.clientKey();
    Credentials wrongPassword;
    wrongPassword.password = "wrong-password";
    struct Case
    {
        const char* name;
        std::string url;
        Credentials credentials;
        bool knownHost;
        res::StringId cause;
    };
    const Case cases[] = {
        {"sftp login", sftp.url("www"), wrongPassword, true, res::IDS_PUB_LOGIN_FAILED},
        {"ftp login", ftp.urlWithUser("nobody", "www"), wrongPassword, false, res::IDS_PUB_LOGIN_FAILED},
        {"sftp host key", sftp.url("www"), key, false, res::IDS_PUB_HOST_KEY_NOT_TRUSTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_home.path() + "/known_hosts", c.knownHost ? sftp.knownHostsLine() : "");
        CountingReporter reporter;
        const PublishResult result = test(c.url, "", c.credentials, reporter);
        EXPECT_EQ(result.outcome, PublishResult::Outcome::Failed);
        EXPECT_EQ(reporter.retries, 0);
        EXPECT_EQ(result.error.id, c.cause);
    }
}

// The other side of the rule: a connection that drops is still worth another try.
TEST(FailureKinds, OnlyWhatMayPassIsRetried)
{
    using Kind = RemoteStatus::Kind;
    const struct
    {
        CURLcode code;
        long osError;
        Kind kind;
    } cases[] = {
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, Kind::Unreachable},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, Kind::Transient},
        {CURLE_COULDNT_CONNECT, ETIMEDOUT, Kind::Transient},
        {CURLE_COULDNT_RESOLVE_HOST, 0, Kind::Unreachable},
        {CURLE_LOGIN_DENIED, 0, Kind::LoginFailed},
        {CURLE_PEER_FAILED_VERIFICATION, 0, Kind::Untrusted},
        {CURLE_OPERATION_TIMEDOUT, 0, Kind::Transient},
        {CURLE_RECV_ERROR, ECONNRESET, Kind::Transient},
        {CURLE_SSH, 0, Kind::Transient},
        {CURLE_ABORTED_BY_CALLBACK, 0, Kind::Cancelled},
        {CURLE_REMOTE_FILE_NOT_FOUND, 0, Kind::NotFound},
        {CURLE_QUOTE_ERROR, 0, Kind::Failed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindOfFailure(c.code, c.osError), c.kind) << curl_easy_strerror(c.code) << " errno " << c.osError;
}

} // namespace
} // namespace kestrune::publish::test
