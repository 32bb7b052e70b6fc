#include "TestServers.h"

#include "publish/Digest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace kestrune::publish::test {

namespace fs = std::filesystem;

namespace {

bool PortOpen(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return open;
}

std::string Run(const std::vector<std::string>& argv)
{
    const CommandResult result = RunCommand(argv);
    if (result.exitCode != 0)
        std::fprintf(stderr, "%s failed: %s\n", argv[0].c_str(), result.err.c_str());
    return result.out;
}

std::map<std::string, std::string> FilesWithSuffix(const std::string& folder, const std::string& suffix)
{
    std::map<std::string, std::string> files;
    for (const auto& [path, bytes] : FilesUnder(folder))
        if (path.size() > suffix.size() && path.ends_with(suffix))
            files[path.substr(0, path.size() - suffix.size())] = bytes;
    return files;
}

} // namespace

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file())
            files[it->path().lexically_relative(folder).generic_string()] = ReadFile(it->path().string());
    return files;
}

Server::Server()
{
    // The servers run as other users ("nobody", "ftp") and must reach their folders.
    m_folder.AllowOthersThrough();
}

Server::~Server() = default;

bool Server::launch(const std::vector<std::string>& argv)
{
    m_logPath = m_folder.path() + "/server.log";
    m_pid = kestrune::test::StartProgram(argv, {}, m_folder.path() + "/server.out", m_logPath);
    for (int i = 0; i < 300; ++i) {
        if (PortOpen(m_port))
            return true;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

void Server::stop()
{
    if (m_pid <= 0)
        return;
    dropConnections();
    kestrune::test::StopProgram(m_pid);
    m_pid = -1;
}

void Server::dropConnections()
{
    // Session processes are the listener's descendants; the listener stays.
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::istringstream stat(ReadFile(entry.path() / "stat"));
        std::string text = stat.str();
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[std::stoi(name)] = parent;
    }
    for (const auto& [child, parent] : parents) {
        for (pid_t p = parent; p > 1; p = parents.count(p) ? parents[p] : 0) {
            if (p == m_pid) {
                kill(child, SIGKILL);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------

SftpServer::SftpServer()
{
    const std::string& dir = m_folder.path();
    Run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + "/host_key"});
    Run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir + "/client_key"});
    fs::copy_file(dir + "/client_key.pub", dir + "/authorized_keys");
    chmod((dir + "/authorized_keys").c_str(), 0644);
    fs::create_directories(dir + "/remote");
    Run({"/usr/bin/chown", "nobody", dir + "/remote"});
    // sshd insists on its privilege separation folder.
    fs::create_directories("/run/sshd");
    for (int attempt = 0; attempt < 3 && !start(); ++attempt) {
    }
}

SftpServer::~SftpServer()
{
    stop();
}

bool SftpServer::start()
{
    const std::string& dir = m_folder.path();
    if (m_port == 0 || !running())
        m_port = m_port ? m_port : FreePort();
    WriteFile(dir + "/sshd_config", "Port " + std::to_string(m_port) +
                                        "\n"
                                        "ListenAddress 127.0.0.1\n"
                                        "HostKey " +
                                        dir +
                                        "/host_key\n"
                                        "PidFile none\n"
                                        "AuthorizedKeysFile " +
                                        dir +
                                        "/authorized_keys\n"
                                        "StrictModes no\n"
                                        "UsePAM no\n"
                                        "PasswordAuthentication yes\n"
                                        "KbdInteractiveAuthentication no\n"
                                        "AllowUsers nobody\n"
                                        "Subsystem sftp internal-sftp\n"
                                        "ForceCommand internal-sftp\n"
                                        "LogLevel ERROR\n");
    if (launch({"/usr/sbin/sshd", "-D", "-e", "-f", dir + "/sshd_config"}))
        return true;
    m_port = 0; // taken meanwhile: the next attempt picks another
    return false;
}

std::string SftpServer::url(const std::string& name) const
{
    return "sftp://nobody@127.0.0.1:" + std::to_string(m_port) + storage(name);
}

std::string SftpServer::storage(const std::string& name) const
{
    return m_folder.path() + "/remote/" + name;
}

std::map<std::string, std::string> SftpServer::files(const std::string& name) const
{
    return FilesUnder(storage(name));
}

std::string SftpServer::knownHostsLine() const
{
    std::string key = ReadFile(m_folder.path() + "/host_key.pub");
    key = key.substr(0, key.rfind(' ')); // drop the comment
    return "[127.0.0.1]:" + std::to_string(m_port) + " " + key + "\n";
}

std::string SftpServer::fingerprint() const
{
    std::istringstream key(ReadFile(m_folder.path() + "/host_key.pub"));
    std::string type, blob;
    key >> type >> blob;
    std::string text = Base64(Sha256(FromBase64(blob).value_or("")));
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    return "SHA256:" + text;
}

bool SftpServer::changeHostKey(const std::string& type)
{
    stop();
    const std::string& dir = m_folder.path();
    fs::remove(dir + "/host_key");
    fs::remove(dir + "/host_key.pub");
    Run({"/usr/bin/ssh-keygen", "-q", "-t", type, "-N", "", "-f", dir + "/host_key"});
    return start();
}

// ---------------------------------------------------------------------------------

FtpServer::FtpServer(bool tls, int maxBytesPerSecond) : m_tls(tls)
{
    const std::string& dir = m_folder.path();
    fs::create_directories(dir + "/root/site");
    fs::create_directories(dir + "/empty");
    Run({"/usr/bin/chown", "ftp", dir + "/root/site"});
    if (tls)
        Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
             "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem", "-days", "2", "-subj", "/CN=127.0.0.1"});
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreePort();
        std::string config = "listen=YES\n"
                             "listen_address=127.0.0.1\n"
                             "listen_port=" +
                             std::to_string(m_port) +
                             "\n"
                             "background=NO\n"
                             "anonymous_enable=YES\n"
                             "local_enable=YES\n"
                             "pam_service_name=vsftpd\n"
                             "write_enable=YES\n"
                             "anon_upload_enable=YES\n"
                             "anon_mkdir_write_enable=YES\n"
                             "anon_other_write_enable=YES\n"
                             "anon_umask=022\n"
                             "anon_root=" +
                             dir +
                             "/root\n"
                             "ftp_username=ftp\n"
                             "secure_chroot_dir=" +
                             dir +
                             "/empty\n"
                             "pasv_enable=YES\n"
                             "pasv_address=127.0.0.1\n"
                             "seccomp_sandbox=NO\n"
                             "isolate_network=NO\n"
                             "isolate=NO\n"
                             "xferlog_enable=NO\n"
                             "vsftpd_log_file=" +
                             dir + "/vsftpd.log\n";
        if (maxBytesPerSecond > 0)
            config += "anon_max_rate=" + std::to_string(maxBytesPerSecond) + "\n";
        if (tls)
            config += "ssl_enable=YES\n"
                      "allow_anon_ssl=YES\n"
                      "force_anon_logins_ssl=YES\n"
                      "force_anon_data_ssl=YES\n"
                      "force_local_logins_ssl=YES\n"
                      "force_local_data_ssl=YES\n"
                      "rsa_cert_file=" +
                      dir +
                      "/cert.pem\n"
                      "rsa_private_key_file=" +
                      dir +
                      "/key.pem\n"
                      "ssl_ciphers=HIGH\n"; // vsftpd's own default is a cipher OpenSSL 3 no longer offers
        WriteFile(dir + "/vsftpd.conf", config);
        if (launch({"/usr/sbin/vsftpd", dir + "/vsftpd.conf"}))
            break;
    }
}

FtpServer::~FtpServer()
{
    stop();
}

std::string FtpServer::url(const std::string& name) const
{
    return urlWithUser("anonymous", name);
}

std::string FtpServer::urlWithUser(const std::string& user, const std::string& name) const
{
    return std::string(m_tls ? "ftps" : "ftp") + "://" + user + "@127.0.0.1:" + std::to_string(m_port) + "/site/" +
           name;
}

std::string FtpServer::storage(const std::string& name) const
{
    return m_folder.path() + "/root/site/" + name;
}

std::map<std::string, std::string> FtpServer::files(const std::string& name) const
{
    return FilesUnder(storage(name));
}

std::string FtpServer::pin() const
{
    std::FILE* file = std::fopen((m_folder.path() + "/cert.pem").c_str(), "r");
    if (!file)
        return {};
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!cert)
        return {};
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(X509_get0_pubkey(cert), &der);
    std::string pin = "sha256//" + Base64(Sha256(std::string_view(reinterpret_cast<const char*>(der), length)));
    OPENSSL_free(der);
    X509_free(cert);
    return pin;
}

// ---------------------------------------------------------------------------------

namespace {
const std::string kS3rver = std::string(KESTRUNE_PUBLISH_TEST_DIR) + "/node_modules/s3rver/bin/s3rver.js";
constexpr char kBucket[] = "site";

std::string NodeProgram()
{
    for (const char* candidate : {"/usr/bin/node", "/usr/local/bin/node", "/usr/bin/nodejs"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return {};
}
} // namespace

bool S3Server::available()
{
    return !NodeProgram().empty() && access(kS3rver.c_str(), R_OK) == 0;
}

S3Server::S3Server()
{
    if (!available())
        return;
    fs::create_directories(m_folder.path() + "/data");
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = FreePort();
        if (launch({NodeProgram(), kS3rver, "--directory", m_folder.path() + "/data", "--address", "127.0.0.1",
                    "--port", std::to_string(m_port), "--silent", "--configure-bucket", kBucket}))
            break;
    }
}

S3Server::~S3Server()
{
    stop();
}

std::string S3Server::url(const std::string& name) const
{
    return std::string("s3://S3RVER@") + kBucket + "/" + name;
}

std::string S3Server::endpoint() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string S3Server::storage(const std::string& name) const
{
    return m_folder.path() + "/data/" + kBucket + "/" + name;
}

std::map<std::string, std::string> S3Server::files(const std::string& name) const
{
    return FilesWithSuffix(storage(name), "._S3rver_object");
}

} // namespace kestrune::publish::test
