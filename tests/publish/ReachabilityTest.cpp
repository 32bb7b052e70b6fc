// Whether a server can be reached before anything is asked: real sockets on 127.0.0.1,
// and a resolver of the test's own for names (no name is ever looked up here).

#include "publish/Reachability.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace kestrune::publish {
namespace {

using std::chrono::milliseconds;

// A socket listening on 127.0.0.1; backlog 0 and never accepting lets the queue fill.
class Listener
{
public:
    explicit Listener(int backlog = 16)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_fd, backlog);
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~Listener() { close(m_fd); }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

Destination Sftp(const std::string& host, int port)
{
    Destination d;
    d.protocol = Protocol::Sftp;
    d.host = host;
    d.port = port;
    d.user = "anna";
    return d;
}

// Answers for the names it knows and says every other name is unknown.
struct FakeResolver
{
    std::map<std::string, Resolution> answers;
    std::vector<std::string> asked;

    Resolver Get()
    {
        return [this](const std::string& host, milliseconds) {
            asked.push_back(host);
            const auto found = answers.find(host);
            return found == answers.end() ? Resolution{Resolution::Kind::Unknown, {}, {}} : found->second;
        };
    }
};

TEST(ReachabilityTest, ListeningServerIsReached)
{
    Listener server;
    EXPECT_TRUE(CheckReachable(Sftp("127.0.0.1", server.port())).IsOk());
}

TEST(ReachabilityTest, ClosedPortIsARefusalNamingHostAndPort)
{
    const int closed = test::FreePort();
    const RemoteStatus status = CheckReachable(Sftp("127.0.0.1", closed));
    EXPECT_EQ(status.kind, RemoteStatus::Kind::Unreachable);
    EXPECT_EQ(status.message, (res::Message{res::IDS_PUB_CONNECTION_REFUSED, {"127.0.0.1:" + std::to_string(closed)}}));
}

// Each way a name lookup ends, through a resolver of the test's own.
struct NameCase
{
    const char* name;
    Resolution answer;
    bool listening; // the resolved address has a server
    RemoteStatus::Kind kind;
    res::StringId message{};
};

class ReachabilityNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ReachabilityNameTest, ReportsTheCause)
{
    const NameCase& c = GetParam();
    Listener server;
    const int port = c.listening ? server.port() : test::FreePort();
    FakeResolver resolver;
    if (c.answer.kind != Resolution::Kind::Unknown)
        resolver.answers["files.example.invalid"] = c.answer;
    const RemoteStatus status = CheckReachable(Sftp("files.example.invalid", port), milliseconds(3000), resolver.Get());
    EXPECT_EQ(resolver.asked, std::vector<std::string>{"files.example.invalid"});
    EXPECT_EQ(status.kind, c.kind) << res::BuiltInText(status.message);
    EXPECT_EQ(status.message.id, c.message) << res::BuiltInText(status.message);
    if (c.message == res::IDS_PUB_UNKNOWN_SERVER) {
        EXPECT_EQ(status.message.args, std::vector<std::string>{"files.example.invalid"});
    } else if (c.message == res::IDS_PUB_CONNECTION_REFUSED) {
        EXPECT_EQ(status.message.args, std::vector<std::string>{"files.example.invalid:" + std::to_string(port)});
    }
}

using Kind = RemoteStatus::Kind;
using Found = Resolution::Kind;
INSTANTIATE_TEST_SUITE_P(
    Names, ReachabilityNameTest,
    ::testing::Values(
        NameCase{"Unknown", {Found::Unknown, {}, {}}, true, Kind::Unreachable, res::IDS_PUB_UNKNOWN_SERVER},
        NameCase{"Found", {Found::Found, {"127.0.0.1"}, {}}, true, Kind::Ok},
        // The first address cannot be used, the next one answers: reached.
        NameCase{"SecondAddressAnswers", {Found::Found, {"no-address", "127.0.0.1"}, {}}, true, Kind::Ok},
        NameCase{"AllRefuse",
                 {Found::Found, {"127.0.0.1", "127.0.0.1"}, {}},
                 false,
                 Kind::Unreachable,
                 res::IDS_PUB_CONNECTION_REFUSED},
        NameCase{"NoAddress", {Found::Found, {}, {}}, true, Kind::Transient, res::IDS_PUB_NO_CONNECT_ANSWER},
        NameCase{"LookupTimesOut", {Found::NoAnswer, {}, {}}, true, Kind::Transient, res::IDS_PUB_NO_CONNECT_ANSWER},
        NameCase{"LookupFails",
                 {Found::Failed, {}, "Temporary failure in name resolution"},
                 true,
                 Kind::Unreachable,
                 res::IDS_PUB_NOT_REACHED}),
    [](const auto& info) { return std::string(info.param.name); });

// A server whose queue is full drops the connection attempt: no answer, at the time-out.
TEST(ReachabilityTest, ServerThatNeverAnswersTimesOut)
{
    Listener server(0);
    std::vector<int> waiting;
    // Fill the queue (backlog 0 holds one) with a connection nobody accepts.
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(std::uint16_t(server.port()));
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        waiting.push_back(fd);
    }
    const RemoteStatus status = CheckReachable(Sftp("127.0.0.1", server.port()), milliseconds(500));
    for (const int fd : waiting)
        close(fd);
    // Only "may pass": a publish goes on and lets the transport's own time-outs decide.
    EXPECT_EQ(status.kind, RemoteStatus::Kind::Transient);
    EXPECT_EQ(status.message,
              (res::Message{res::IDS_PUB_NO_CONNECT_ANSWER, {"127.0.0.1:" + std::to_string(server.port()), "1"}}));
}

// With a proxy for the scheme the connection library goes through it, so the check
// does not second-guess the way.
TEST(ReachabilityTest, ProxyConfiguredSkipsTheCheck)
{
    setenv("all_proxy", "socks5h://127.0.0.1:1", 1);
    FakeResolver resolver;
    const RemoteStatus status = CheckReachable(Sftp("files.example.invalid", 22), milliseconds(3000), resolver.Get());
    unsetenv("all_proxy");
    EXPECT_TRUE(status.IsOk());
    EXPECT_TRUE(resolver.asked.empty());
}

struct AddressCase
{
    const char* name;
    Protocol protocol;
    const char* host;
    int port;
    const char* endpoint;
    ServerAddress expected;
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(ServerAddressTest, IsWhereTheFirstConnectionGoes)
{
    const AddressCase& c = GetParam();
    Destination d;
    d.protocol = c.protocol;
    d.host = c.host;
    d.port = c.port;
    d.endpoint = c.endpoint;
    d.region = "eu-central-1";
    const ServerAddress got = ServerAddressOf(d);
    EXPECT_EQ(got.host, c.expected.host);
    EXPECT_EQ(got.port, c.expected.port);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, ServerAddressTest,
    ::testing::Values(AddressCase{"SftpDefault", Protocol::Sftp, "h", 0, "", {"h", 22}},
                      AddressCase{"FtpsOwnPort", Protocol::Ftps, "h", 2121, "", {"h", 2121}},
                      AddressCase{"FtpIpv6", Protocol::Ftp, "::1", 0, "", {"::1", 21}},
                      AddressCase{"S3Aws", Protocol::S3, "bucket", 0, "", {"s3.eu-central-1.amazonaws.com", 443}},
                      AddressCase{
                          "S3HttpWithPort", Protocol::S3, "bucket", 0, "http://127.0.0.1:9000/", {"127.0.0.1", 9000}},
                      AddressCase{"S3Http", Protocol::S3, "bucket", 0, "http://minio.local", {"minio.local", 80}},
                      AddressCase{"S3Ipv6", Protocol::S3, "bucket", 0, "https://[::1]:8443/x", {"::1", 8443}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrune::publish
