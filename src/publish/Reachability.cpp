/*
 * Finds out, before any transfer, whether the server of a destination accepts a TCP connection,
 * and sorts the failures into final ones and ones that may pass. CheckReachable takes host and
 * port from the destination, has the given resolver look the name up, then tries the addresses in
 * turn until one connects. The lookup and the attempts draw on one deadline. No protocol data is
 * sent: a probe socket is closed as soon as its outcome is known. When a proxy is configured the
 * probe is skipped and the answer is Ok.
 */
#include "publish/Reachability.h"

#include "publish/CurlEasy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace kestrune::publish {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Changes A to Z only, so the result does not depend on the locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string SchemeOf(const Destination& destination)
{
    if (destination.protocol != Protocol::S3)
        return ProtocolScheme(destination.protocol);
    const std::string endpoint = S3Endpoint(destination);
    const std::size_t end = endpoint.find("://");
    return end == std::string::npos ? std::string("https") : Lower(endpoint.substr(0, end));
}

// A variable that is set but empty counts as not set.
bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// The variables libcurl reads for a proxy of this scheme.
bool ProxyConfigured(const std::string& scheme)
{
    std::string upper = scheme;
    for (char& c : upper)
        c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // For https this looks at https_proxy, HTTPS_PROXY, all_proxy and ALL_PROXY. HTTP_PROXY in
    // capitals is left out, as in libcurl, because a CGI environment can fill it from a request
    // header.
    return Set((scheme + "_proxy").c_str()) || (scheme != "http" && Set((upper + "_PROXY").c_str())) ||
           Set("all_proxy") || Set("ALL_PROXY");
}

// An IPv6 address needs brackets to keep its colons apart from the port: "::1" with port 21 gives
// "[::1]:21".
std::string HostAndPort(const ServerAddress& server)
{
    const std::string host = server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
    return host + ":" + std::to_string(server.port);
}

enum class Attempt
{
    Connected,
    Refused,
    NoAnswer,
    Failed,
};

// Tries one numeric address until the deadline. detail is written only when the result is Failed,
// so a caller that passes the same string again keeps the text of the last failure.
Attempt Connect(const std::string& address, int port, Clock::time_point deadline, std::string& detail)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // Numeric only: no name lookup can happen here, which could block past the deadline.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0 || !found) {
        detail = gai_strerror(resolved);
        return Attempt::Failed;
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(found, &freeaddrinfo);
    // Non-blocking, so connect returns at once with EINPROGRESS and the wait is left to poll,
    // which can be given a limit.
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        detail = std::strerror(errno);
        return Attempt::Failed;
    }
    const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* p) {
        close(*p);
        delete p;
    });
    int error = 0;
    if (connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = errno;
        } else {
            for (;;) {
                // Worked out anew in each round, so a poll interrupted by a signal does not extend
                // the wait.
                const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
                if (left <= 0)
                    return Attempt::NoAnswer;
                pollfd wait{fd, POLLOUT, 0};
                const int ready = poll(&wait, 1, int(left));
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready == 0)
                    return Attempt::NoAnswer;
                socklen_t length = sizeof error;
                // A writable socket may also be one whose connect failed. SO_ERROR tells them
                // apart: 0 means connected, otherwise it is the error of the connect.
                if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
                break;
            }
        }
    }
    if (error == 0)
        return Attempt::Connected;
    if (error == ECONNREFUSED)
        return Attempt::Refused;
    // The system gave up before our deadline; that is silence too, not a refusal.
    if (error == ETIMEDOUT)
        return Attempt::NoAnswer;
    detail = std::strerror(error);
    return Attempt::Failed;
}

RemoteStatus Unreachable(res::Message message)
{
    return RemoteStatus{RemoteStatus::Kind::Unreachable, std::move(message)};
}

res::Message NotReached(const std::string& detail)
{
    return {res::IDS_PUB_NOT_REACHED, {}, {res::Message{res::IDS_PUB_ANSWER, {detail}}}};
}

// Silence within a few seconds is no proof: a slow or lossy line can take longer to
// answer, so this one says "may pass" and leaves the decision to the caller.
RemoteStatus NoAnswer(const ServerAddress& server, milliseconds timeout)
{
    // Rounded up to whole seconds: 1500 ms is shown as 2, and 400 ms as 1 rather than 0.
    return RemoteStatus{
        RemoteStatus::Kind::Transient,
        {res::IDS_PUB_NO_CONNECT_ANSWER, {HostAndPort(server), std::to_string((timeout.count() + 999) / 1000)}}};
}

} // namespace

ServerAddress ServerAddressOf(const Destination& destination)
{
    if (destination.protocol != Protocol::S3)
        return {destination.host, destination.port ? destination.port : DefaultPort(destination.protocol)};
    const std::string endpoint = S3Endpoint(destination);
    const std::size_t scheme = endpoint.find("://");
    std::string authority = scheme == std::string::npos ? endpoint : endpoint.substr(scheme + 3);
    // The path goes first, so that an '@' or ':' in it is not taken for part of the host or port.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    ServerAddress server;
    server.port = SchemeOf(destination) == "http" ? 80 : 443;
    std::string port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        server.host = authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && authority.size() > close + 1 && authority[close + 1] == ':')
            port = authority.substr(close + 2);
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string::npos) {
        server.host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    } else {
        server.host = authority;
    }
    if (!port.empty()) {
        char* end = nullptr;
        const long number = std::strtol(port.c_str(), &end, 10);
        // Text after the digits, or a number outside 1 to 65535, leaves the scheme's default port
        // in place.
        if (end && *end == '\0' && number > 0 && number < 65536)
            server.port = int(number);
    }
    return server;
}

Resolution SystemResolve(const std::string& host, milliseconds timeout)
{
    // getaddrinfo has no time-out of its own: it runs on a thread of its own that is
    // left to finish by itself when the answer is late.
    struct Shared
    {
        // Owned jointly by the caller and the thread, so a late answer still has a valid place to
        // go after the caller has returned.
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Resolution result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, host] {
        Resolution result;
        addrinfo hints{};
        // One socket type, otherwise the same address is listed once for each type.
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
        if (code == 0) {
            for (const addrinfo* a = found; a; a = a->ai_next) {
                char text[INET6_ADDRSTRLEN] = {};
                const void* raw =
                    a->ai_family == AF_INET6
                        ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr)
                        : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
                if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
                    inet_ntop(a->ai_family, raw, text, sizeof text))
                    result.addresses.emplace_back(text);
            }
            freeaddrinfo(found);
            result.kind = result.addresses.empty() ? Resolution::Kind::Unknown : Resolution::Kind::Found;
        } else if (code == EAI_NONAME || code == EAI_NODATA || code == EAI_FAIL) {
            // The resolver's definite answers; other codes become Failed and carry their text.
            result.kind = Resolution::Kind::Unknown;
        } else {
            result.kind = Resolution::Kind::Failed;
            result.detail = code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code);
        }
        const std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->finished = true;
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    // The condition covers an answer that came before the wait began, as well as spurious
    // wake-ups.
    if (!shared->done.wait_for(lock, timeout, [&] { return shared->finished; }))
        return {Resolution::Kind::NoAnswer, {}, {}};
    return shared->result;
}

RemoteStatus CheckReachable(const Destination& destination, milliseconds timeout, const Resolver& resolve)
{
    // Through a proxy, this machine may be unable to resolve or reach the server itself, so a
    // direct probe would prove nothing.
    if (ProxyConfigured(SchemeOf(destination)))
        return RemoteStatus::Ok();
    const ServerAddress server = ServerAddressOf(destination);
    // Set before the lookup, so time spent resolving is taken off the time for connecting.
    const Clock::time_point deadline = Clock::now() + timeout;
    const Resolution found = resolve(server.host, timeout);
    switch (found.kind) {
    case Resolution::Kind::Found:
        break;
    case Resolution::Kind::Unknown:
        return Unreachable(UnreachableMessage(CURLE_COULDNT_RESOLVE_HOST, server.host));
    case Resolution::Kind::NoAnswer:
        return NoAnswer(server, timeout);
    case Resolution::Kind::Failed:
        return Unreachable(NotReached(found.detail));
    }
    bool refused = false;
    bool silent = false;
    std::string detail;
    for (std::size_t i = 0; i < found.addresses.size(); ++i) {
        // Each address left gets its share of the time left, so one that never answers
        // does not take the others' turn.
        const auto left = deadline - Clock::now();
        // With 6 s left and three addresses the first gets 2 s. If it refuses at once, nearly 6 s
        // remain for two, about 3 s each.
        const auto share = left / std::int64_t(found.addresses.size() - i);
        switch (Connect(found.addresses[i], server.port, Clock::now() + share, detail)) {
        case Attempt::Connected:
            return RemoteStatus::Ok();
        case Attempt::Refused:
            refused = true;
            break;
        case Attempt::NoAnswer:
            silent = true;
            break;
        case Attempt::Failed:
            break;
        }
    }
    // A refusal outranks silence: with one address refusing and another silent, the result is
    // Unreachable, not Transient.
    if (refused)
        return Unreachable(UnreachableMessage(CURLE_COULDNT_CONNECT, HostAndPort(server)));
    // Silence in turn outranks other errors, since it may pass.
    if (silent || found.addresses.empty())
        return NoAnswer(server, timeout);
    return Unreachable(NotReached(detail));
}

} // namespace kestrune::publish
