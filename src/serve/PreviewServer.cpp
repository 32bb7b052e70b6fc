#include "serve/PreviewServer.h"

#include "serve/RequestParsing.h"

#include <microhttpd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/openat2.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrune::serve {
namespace {

constexpr const char* kFolderPage = "index.htm";
// The HTML prescan looks at this much of a page for its character set.
constexpr size_t kCharsetPrescan = 1024;
// A request line and headers longer than this are refused by the library (414/431).
constexpr size_t kConnectionMemory = 32 * 1024;

std::int64_t Now()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

int OpenBeneath(int dirFd, const char* path, bool& unsupported)
{
    open_how how{};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, dirFd, path, &how, sizeof how);
    unsupported = fd < 0 && (errno == ENOSYS || errno == EPERM);
    return static_cast<int>(fd);
}

int StatusForOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return MHD_HTTP_NOT_FOUND;
    case ENAMETOOLONG:
        return MHD_HTTP_URI_TOO_LONG;
    case EXDEV: // a path or link that leaves the folder
    case ELOOP: // a link where none is allowed
    case EACCES:
    case EPERM:
    case ENXIO: // a socket or a device without its driver
        return MHD_HTTP_FORBIDDEN;
    default:
        return MHD_HTTP_INTERNAL_SERVER_ERROR;
    }
}

std::string HttpDate(std::time_t t)
{
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return text;
}

const char* ReasonText(int status)
{
    switch (status) {
    case MHD_HTTP_BAD_REQUEST:
        return "Bad Request";
    case MHD_HTTP_FORBIDDEN:
        return "Forbidden";
    case MHD_HTTP_NOT_FOUND:
        return "Not Found";
    case MHD_HTTP_METHOD_NOT_ALLOWED:
        return "Method Not Allowed";
    case MHD_HTTP_URI_TOO_LONG:
        return "URI Too Long";
    case MHD_HTTP_MISDIRECTED_REQUEST:
        return "Misdirected Request";
    case MHD_HTTP_RANGE_NOT_SATISFIABLE:
        return "Range Not Satisfiable";
    default:
        return "Internal Server Error";
    }
}

bool QueueAndRelease(MHD_Connection* connection, int status, MHD_Response* response)
{
    if (!response)
        return false;
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

// A short plain-text answer: the status and its reason, nothing about the folder.
bool QueueError(MHD_Connection* connection, int status)
{
    const std::string body = std::to_string(status) + " " + ReasonText(status) + "\n";
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return false;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
        MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    return QueueAndRelease(connection, status, response);
}

// The Host a browser sends for this server. Anything else is a page elsewhere that has
// pointed its own name at 127.0.0.1 to read the user's files (DNS rebinding).
bool IsOwnHost(const char* host, std::uint16_t port)
{
    if (!host)
        return true; // HTTP/1.0 sends none (HTTP/1.1 without one is refused before)
    const std::string suffix = ":" + std::to_string(port);
    for (const char* name : {"127.0.0.1", "localhost"}) {
        const std::string expected = name + suffix;
        if (::strcasecmp(host, expected.c_str()) == 0)
            return true;
    }
    return false;
}

// How many Host headers a request carries.
int CountHostHeaders(MHD_Connection* connection)
{
    int count = 0;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char*) -> MHD_Result {
            if (key && ::strcasecmp(key, MHD_HTTP_HEADER_HOST) == 0)
                ++*static_cast<int*>(cls);
            return MHD_YES;
        },
        &count);
    return count;
}

// HTTP/1.1 and later must name the host.
bool NeedsHost(const char* version)
{
    return version && std::strcmp(version, MHD_HTTP_VERSION_1_0) != 0;
}

} // namespace

struct PreviewServerCallbacks
{
    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char*, size_t* uploadSize, void** state)
    {
        auto* server = static_cast<PreviewServer*>(cls);
        server->Touch();
        server->StopHeaderClock(connection);
        const bool readOnly =
            std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 || std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
        // Any other method is refused at once, its body unread (the connection closes).
        // GET and HEAD are answered once the request is complete, so the connection
        // can stay open for the next one: a video being seeked asks many times.
        if (!*state && !readOnly)
            return server->Respond(connection, url, method, version) ? MHD_YES : MHD_NO;
        if (!*state) {
            *state = server;
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            *uploadSize = 0;
            return MHD_YES;
        }
        return server->Respond(connection, url, method, version) ? MHD_YES : MHD_NO;
    }

    // Called once a request line is in: that request's header clock starts. The
    // answer becomes the request's state, which must start empty.
    static void* OnRequestLine(void* cls, const char*, MHD_Connection* connection)
    {
        static_cast<PreviewServer*>(cls)->StartHeaderClock(connection);
        return nullptr;
    }

    static void OnConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code)
    {
        auto* server = static_cast<PreviewServer*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            ++server->m_openConnections;
            server->StartHeaderClock(connection);
        } else {
            --server->m_openConnections;
            server->ForgetConnection(connection);
        }
        server->Touch();
    }

    // The path is decoded by DecodeRequestPath, which refuses what the library's own
    // decoding would let through (a NUL byte that cuts the path short).
    static size_t KeepEscapes(void*, MHD_Connection*, char* s) { return std::strlen(s); }
};

PreviewServer::~PreviewServer()
{
    Stop();
}

void PreviewServer::Touch()
{
    m_lastActivity = Now();
}

void PreviewServer::StartHeaderClock(MHD_Connection* connection)
{
    std::lock_guard lock(m_watchMutex);
    m_headerDeadlines[connection] =
        std::chrono::steady_clock::now() + std::chrono::seconds(m_options.headerTimeoutSeconds);
}

void PreviewServer::StopHeaderClock(MHD_Connection* connection)
{
    std::lock_guard lock(m_watchMutex);
    m_headerDeadlines.erase(connection);
}

void PreviewServer::ForgetConnection(MHD_Connection* connection)
{
    std::lock_guard lock(m_watchMutex);
    m_headerDeadlines.erase(connection);
}

void PreviewServer::WatchHeaders()
{
    std::unique_lock lock(m_watchMutex);
    while (!m_watchStop) {
        m_watchWake.wait_for(lock, std::chrono::milliseconds(250));
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_headerDeadlines.begin(); it != m_headerDeadlines.end();) {
            if (it->second > now) {
                ++it;
                continue;
            }
            // Still open (it is in the map, and the library takes this lock to report
            // it closed): shutting the socket down makes the library close it at once.
            if (const MHD_ConnectionInfo* info = MHD_get_connection_info(it->first, MHD_CONNECTION_INFO_CONNECTION_FD))
                ::shutdown(info->connect_fd, SHUT_RDWR);
            it = m_headerDeadlines.erase(it);
        }
    }
}

bool PreviewServer::IsIdleFor(std::chrono::steady_clock::duration quiet) const
{
    return m_openConnections.load() <= 0 && Now() - m_lastActivity.load() >= quiet.count();
}

std::string PreviewServer::Address() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

bool PreviewServer::Start(const PreviewOptions& options, std::string& error)
{
    Stop();
    m_options = options;
    m_rootFd = ::open(options.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    char real[PATH_MAX];
    if (m_rootFd < 0 || !::realpath(options.root.c_str(), real)) {
        error = "cannot serve '" + options.root + "': " + std::strerror(errno);
        Stop();
        return false;
    }
    m_rootReal = real;
    m_useOpenat2 = options.containment == PreviewOptions::Containment::Auto;

    // Our own socket: bound to the loopback address only, and a taken port is
    // reported as such rather than as a failed start.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("cannot open a socket: ") + std::strerror(errno);
        Stop();
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0) {
        const int bindError = errno;
        ::close(listener);
        error = bindError == EADDRINUSE ? "port " + std::to_string(options.port) + " on 127.0.0.1 is already in use"
                                        : std::string("cannot listen on 127.0.0.1: ") + std::strerror(bindError);
        Stop();
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);

    // Each connection may hold a file open besides its socket: let the process have
    // the descriptors its connection limit needs, as far as the system allows.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max &&
        files.rlim_cur < 4 * static_cast<rlim_t>(options.maxConnections) + 64) {
        files.rlim_cur = std::min(files.rlim_max, 4 * static_cast<rlim_t>(options.maxConnections) + 64);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // A visitor who goes away mid-file must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    Touch();
    m_daemon = MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD, 0, nullptr, nullptr, &PreviewServerCallbacks::OnRequest, this,
        MHD_OPTION_LISTEN_SOCKET, listener, MHD_OPTION_CONNECTION_LIMIT, options.maxConnections,
        MHD_OPTION_CONNECTION_TIMEOUT, options.connectionTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        kConnectionMemory, MHD_OPTION_NOTIFY_CONNECTION, &PreviewServerCallbacks::OnConnection, this,
        MHD_OPTION_UNESCAPE_CALLBACK, &PreviewServerCallbacks::KeepEscapes, this, MHD_OPTION_URI_LOG_CALLBACK,
        &PreviewServerCallbacks::OnRequestLine, this, MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
    if (!m_daemon) {
        ::close(listener);
        error = "the web server could not start";
        Stop();
        return false;
    }
    m_watchStop = false;
    m_watch = std::thread(&PreviewServer::WatchHeaders, this);
    return true;
}

void PreviewServer::Stop()
{
    if (m_watch.joinable()) {
        {
            std::lock_guard lock(m_watchMutex);
            m_watchStop = true;
        }
        m_watchWake.notify_all();
        m_watch.join();
    }
    if (m_daemon) {
        MHD_stop_daemon(m_daemon); // closes the listening socket too
        m_daemon = nullptr;
    }
    m_headerDeadlines.clear();
    if (m_rootFd >= 0) {
        ::close(m_rootFd);
        m_rootFd = -1;
    }
    m_port = 0;
}

int PreviewServer::OpenInside(const std::string& relative, int& status) const
{
    const std::string path = relative.empty() ? std::string(".") : relative;
    int fd = -1;
    bool unsupported = !m_useOpenat2;
    if (m_useOpenat2)
        fd = OpenBeneath(m_rootFd, path.c_str(), unsupported);
    if (unsupported) {
        // Without openat2: resolve every link, check the result lies in the folder,
        // and open exactly that path without following a link swapped in since.
        const std::string joined = m_rootReal + "/" + relative;
        char real[PATH_MAX];
        if (!::realpath(joined.c_str(), real)) {
            status = StatusForOpenError(errno);
            return -1;
        }
        const std::string resolved = real;
        if (resolved != m_rootReal && resolved.compare(0, m_rootReal.size() + 1, m_rootReal + "/") != 0) {
            status = MHD_HTTP_FORBIDDEN;
            return -1;
        }
        fd = ::open(real, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    }
    if (fd < 0)
        status = StatusForOpenError(errno);
    return fd;
}

bool PreviewServer::Respond(MHD_Connection* connection, const char* url, const char* method, const char* version)
{
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    if (!head && std::strcmp(method, MHD_HTTP_METHOD_GET) != 0)
        return QueueError(connection, MHD_HTTP_METHOD_NOT_ALLOWED);
    // One Host, and one at all from HTTP/1.1 on: the library would take the first of
    // several, and checks neither.
    const int hosts = CountHostHeaders(connection);
    if (hosts > 1 || (hosts == 0 && NeedsHost(version)))
        return QueueError(connection, MHD_HTTP_BAD_REQUEST);
    if (!IsOwnHost(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST), m_port))
        return QueueError(connection, MHD_HTTP_MISDIRECTED_REQUEST);

    const RequestPath path = DecodeRequestPath(url ? url : "");
    if (path.verdict == RequestPath::BadRequest)
        return QueueError(connection, MHD_HTTP_BAD_REQUEST);
    if (path.verdict == RequestPath::Forbidden)
        return QueueError(connection, MHD_HTTP_FORBIDDEN);

    int status = MHD_HTTP_OK;
    std::string name = path.relative;
    int fd = OpenInside(name, status);
    if (fd < 0)
        return QueueError(connection, status);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return QueueError(connection, MHD_HTTP_INTERNAL_SERVER_ERROR);
    }
    if (S_ISDIR(st.st_mode)) {
        // A folder answers with its start page, never with a listing.
        ::close(fd);
        if (!path.asksForFolder)
            return QueueError(connection, MHD_HTTP_FORBIDDEN);
        name = name.empty() ? kFolderPage : name + "/" + kFolderPage;
        fd = OpenInside(name, status);
        if (fd < 0)
            return QueueError(connection, status == MHD_HTTP_NOT_FOUND ? MHD_HTTP_FORBIDDEN : status);
        if (::fstat(fd, &st) != 0)
            st.st_mode = 0;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return QueueError(connection, MHD_HTTP_FORBIDDEN);
    }
    // "clip.mp4/" names a folder of that name, and there is none.
    if (path.asksForFolder && name == path.relative) {
        ::close(fd);
        return QueueError(connection, MHD_HTTP_NOT_FOUND);
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);

    std::string type;
    if (IsHtmlName(name)) {
        char head[kCharsetPrescan];
        const ssize_t got = ::pread(fd, head, sizeof head, 0);
        type = ContentTypeFor(name, HtmlCharset(std::string_view(head, got > 0 ? static_cast<size_t>(got) : 0)));
    } else {
        type = ContentTypeFor(name);
    }
    const std::string etag = "\"" + std::to_string(size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec) + "\"";
    const std::string modified = HttpDate(st.st_mtim.tv_sec);

    ByteRange range;
    if (const char* header = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE)) {
        // A range of a file that changed since the browser's first look would splice
        // two versions together: If-Range then asks for the whole file.
        const char* ifRange = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_RANGE);
        if (!ifRange || etag == ifRange || modified == ifRange)
            range = ParseRangeHeader(header, size);
    }

    MHD_Response* response = nullptr;
    int code = MHD_HTTP_OK;
    if (range.kind == ByteRange::Unsatisfiable) {
        ::close(fd);
        response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        code = MHD_HTTP_RANGE_NOT_SATISFIABLE;
        if (response)
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE,
                                    ("bytes */" + std::to_string(size)).c_str());
    } else {
        const std::uint64_t first = range.kind == ByteRange::Partial ? range.first : 0;
        const std::uint64_t length = range.kind == ByteRange::Partial ? range.length : size;
        // The library owns fd from here and closes it when the answer is sent.
        response = MHD_create_response_from_fd_at_offset64(length, fd, first);
        if (!response) {
            ::close(fd);
            return false;
        }
        if (range.kind == ByteRange::Partial) {
            code = MHD_HTTP_PARTIAL_CONTENT;
            const std::string contentRange = "bytes " + std::to_string(first) + "-" +
                                             std::to_string(first + length - 1) + "/" + std::to_string(size);
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_RANGE, contentRange.c_str());
        }
    }
    if (!response)
        return false;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
    MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, etag.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED, modified.c_str());
    // The site is rebuilt while it is previewed: the browser asks again every time.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    return QueueAndRelease(connection, code, response);
}

} // namespace kestrune::serve
