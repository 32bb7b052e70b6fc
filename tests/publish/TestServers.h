#pragma once
// Real servers for the publishing tests, each started on 127.0.0.1 on a free port
// with its configuration and keys made in a fresh temporary folder, and stopped
// (with its folder removed) when the object goes.
//
//   SftpServer: OpenSSH's sshd with internal-sftp; logs in the existing unprivileged
//               user "nobody" with a key made here (no system user is created).
//   FtpServer:  vsftpd, with or without TLS (a self-signed certificate made here);
//               uploads through its anonymous login, mapped to the "ftp" user that
//               the vsftpd package creates, writing only in the test's folder.
//   S3Server:   s3rver from npm (tests/publish/node_modules, installed by
//               scripts/setup-debian), one bucket.

#include "support/Files.h"
#include "support/Process.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kestrune::publish::test {

// Commands without a shell and temporary folders come from the shared test support.
using CommandResult = kestrune::test::ChildRun;
using kestrune::test::ReadFile;
using kestrune::test::TempDir;
using kestrune::test::WriteFile;

inline CommandResult RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
{
    return kestrune::test::RunProgram(argv, env);
}

int FreePort();
// Every regular file under folder by its '/'-separated relative path, with its bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder);

class Server
{
public:
    Server();
    virtual ~Server();
    // The destination URL of a folder named name on this server.
    virtual std::string url(const std::string& name) const = 0;
    // The files that folder holds on the server, as FilesUnder gives them.
    virtual std::map<std::string, std::string> files(const std::string& name) const = 0;
    // The local folder behind the remote one (to change permissions in tests).
    virtual std::string storage(const std::string& name) const = 0;
    // The password or secret key that logs in.
    virtual std::string password() const = 0;
    // Breaks every open connection; the server keeps listening.
    void dropConnections();
    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    bool running() const { return m_pid > 0; }
    const std::string& log() const { return m_logPath; }

protected:
    // Starts argv (output to the log) and waits until the port accepts connections.
    bool launch(const std::vector<std::string>& argv);
    void stop();

    TempDir m_folder;
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_logPath;
};

class SftpServer final : public Server
{
public:
    SftpServer();
    ~SftpServer() override;
    std::string url(const std::string& name) const override;
    std::map<std::string, std::string> files(const std::string& name) const override;
    std::string storage(const std::string& name) const override;
    std::string password() const override { return {}; }

    std::string clientKey() const { return m_folder.path() + "/client_key"; }
    // "[127.0.0.1]:PORT ssh-ed25519 AAAA..." for a known_hosts file.
    std::string knownHostsLine() const;
    // "SHA256:..." as OpenSSH prints it.
    std::string fingerprint() const;
    // Restarts on the same port with a new host key of that type (ssh-keygen -t).
    bool changeHostKey(const std::string& type = "ed25519");

private:
    bool start();
};

class FtpServer final : public Server
{
public:
    // maxBytesPerSecond > 0 slows every transfer down to that rate, so that a test can
    // act while a run is busy.
    explicit FtpServer(bool tls, int maxBytesPerSecond = 0);
    ~FtpServer() override;
    std::string url(const std::string& name) const override;
    std::map<std::string, std::string> files(const std::string& name) const override;
    std::string storage(const std::string& name) const override;
    std::string password() const override { return "kestrune@example.org"; }
    // The URL with a local user that cannot log in.
    std::string urlWithUser(const std::string& user, const std::string& name) const;
    // "sha256//..." of the certificate's public key (TLS only).
    std::string pin() const;

private:
    bool m_tls;
};

class S3Server final : public Server
{
public:
    S3Server();
    ~S3Server() override;
    static bool available();
    std::string url(const std::string& name) const override;
    std::map<std::string, std::string> files(const std::string& name) const override;
    std::string storage(const std::string& name) const override;
    std::string password() const override { return "S3RVER"; }
    std::string endpoint() const;
};

} // namespace kestrune::publish::test
