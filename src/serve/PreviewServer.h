#pragma once
// A small web server that shows a built site as visitors will see it: read-only, on
// 127.0.0.1 only, GET and HEAD with byte ranges (video seeking), no folder listings,
// and nothing outside its folder (no "..", no symbolic link that leads out). HTTP
// itself is libmicrohttpd's; this class decides which file answers a request.
//
//     PreviewServer server;
//     std::string error;
//     if (!server.Start({.root = site}, error)) ...;
//     std::cout << server.Address();      // http://127.0.0.1:PORT/

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

struct MHD_Daemon;
struct MHD_Connection;

namespace kestrune::serve {

struct PreviewOptions
{
    std::string root;       // the folder served
    std::uint16_t port = 0; // 0: any free port
    // A browser opens many connections at once (range requests of several videos, the
    // Flash emulator): room for a few hundred, each small.
    unsigned maxConnections = 512;
    // Between requests: how long an open connection may stay silent.
    unsigned connectionTimeoutSeconds = 60;
    // From the connection's start, or from a request line, to the end of that
    // request's header, however the bytes trickle in: a client that sends a byte now
    // and then cannot hold a connection for ever.
    unsigned headerTimeoutSeconds = 10;
    // How a path is kept inside the folder. Auto: the kernel's openat2 with
    // RESOLVE_BENEATH, or the realpath check where the kernel lacks it. PathCheck:
    // always the realpath check.
    enum class Containment
    {
        Auto,
        PathCheck,
    } containment = Containment::Auto;
};

class PreviewServer
{
public:
    PreviewServer() = default;
    ~PreviewServer();
    PreviewServer(const PreviewServer&) = delete;
    PreviewServer& operator=(const PreviewServer&) = delete;

    // Binds 127.0.0.1:port and starts answering on the library's own thread. False
    // with a message for a person in error (folder missing, port taken, ...).
    bool Start(const PreviewOptions& options, std::string& error);
    void Stop();

    std::uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:PORT/"
    std::string Address() const;

    // True when no connection is open and nothing happened for that long.
    bool IsIdleFor(std::chrono::steady_clock::duration quiet) const;

private:
    friend struct PreviewServerCallbacks;
    // Queues the answer to one request; false when the library refused it.
    bool Respond(MHD_Connection* connection, const char* url, const char* method, const char* version);
    // An open file descriptor for the relative path, or -1 with the HTTP status to send.
    int OpenInside(const std::string& relative, int& status) const;
    void Touch();
    // Header deadlines: started for a new connection and at each request line, ended
    // when the header is complete; the watch closes a connection past its deadline.
    void StartHeaderClock(MHD_Connection* connection);
    void StopHeaderClock(MHD_Connection* connection);
    void ForgetConnection(MHD_Connection* connection);
    void WatchHeaders();

    PreviewOptions m_options;
    MHD_Daemon* m_daemon = nullptr;
    int m_rootFd = -1;
    std::string m_rootReal;
    std::uint16_t m_port = 0;
    bool m_useOpenat2 = true;
    std::atomic<int> m_openConnections{0};
    std::atomic<std::int64_t> m_lastActivity{0}; // steady_clock ticks

    // Guards m_headerDeadlines and, with it, the life of the connections named there:
    // the library reports a connection closed (and erases it here) before it frees it.
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchStop = false;
    std::unordered_map<MHD_Connection*, std::chrono::steady_clock::time_point> m_headerDeadlines;
    std::thread m_watch;
};

} // namespace kestrune::serve
