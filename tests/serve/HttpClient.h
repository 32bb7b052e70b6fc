#pragma once
// A raw HTTP/1.1 client for the server tests: sends exactly the bytes given (paths a
// browser would never send included) to 127.0.0.1 and splits the answer.

#include <arpa/inet.h>
#include <cctype>
#include <cstdint>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrune::test {

struct HttpAnswer
{
    int status = 0;                             // 0: no answer at all
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;

    std::string header(const std::string& name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

inline int ConnectLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Sends request (the whole text, line ends included) and reads until the server
// closes the connection or 10 seconds pass.
inline HttpAnswer SendRaw(std::uint16_t port, const std::string& request)
{
    HttpAnswer answer;
    const int fd = ConnectLoopback(port);
    if (fd < 0)
        return answer;
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    std::string raw;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        raw.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);

    const size_t end = raw.find("\r\n\r\n");
    if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos)
        return answer;
    answer.status = std::stoi(raw.substr(9, 3));
    size_t line = raw.find("\r\n") + 2;
    while (line < end) {
        const size_t next = raw.find("\r\n", line);
        const std::string text = raw.substr(line, next - line);
        const size_t colon = text.find(':');
        if (colon != std::string::npos) {
            std::string name = text.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            size_t value = colon + 1;
            while (value < text.size() && text[value] == ' ')
                ++value;
            answer.headers[name] = text.substr(value);
        }
        line = next + 2;
    }
    answer.body = raw.substr(end + 4);
    return answer;
}

// "GET target" with the Host a browser sends and extra header lines, the connection
// closed after the answer.
inline HttpAnswer Request(std::uint16_t port, const std::string& method, const std::string& target,
                          const std::string& extraHeaders = {})
{
    return SendRaw(port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                             extraHeaders + "Connection: close\r\n\r\n");
}

} // namespace kestrune::test
