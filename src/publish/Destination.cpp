/*
 * Turns a destination URL into protocol, user, host, port and folder, and writes those parts back
 * as a URL. The scheme is read first, since it decides how the port and the folder are treated,
 * and the first rule that fails fills the error message and ends the parse. The folder is stored
 * in a form that depends on the protocol, and DestinationUrl undoes that form, so a change on one
 * side needs its match on the other. The S3 helpers fill in an empty endpoint or region at the
 * time of use and leave the stored fields as they are.
 */
#include "publish/Destination.h"

#include "base/WebText.h"

#include <algorithm>
#include <charconv>

namespace kestrune::publish {
namespace {

// The cast matters where plain char is signed: the UTF-8 byte 0xC3 would be -61 there, below 0x20,
// and an accented name would count as holding a control character.
bool HasControl(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

int DefaultPort(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Sftp:
        return 22;
    case Protocol::Ftps:
    case Protocol::Ftp:
        return 21;
    case Protocol::S3:
        return 0;
    }
    return 0;
}

const char* ProtocolScheme(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Sftp:
        return "sftp";
    case Protocol::Ftps:
        return "ftps";
    case Protocol::Ftp:
        return "ftp";
    case Protocol::S3:
        return "s3";
    }
    return "";
}

std::optional<Destination> ParseDestination(std::string_view url, res::Message& error)
{
    Destination d;
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) {
        error = res::Message{res::IDS_PUB_NOT_URL, {}};
        return std::nullopt;
    }
    const std::string_view scheme = url.substr(0, colon);
    if (scheme == "sftp")
        d.protocol = Protocol::Sftp;
    else if (scheme == "ftps")
        d.protocol = Protocol::Ftps;
    else if (scheme == "ftp")
        d.protocol = Protocol::Ftp;
    else if (scheme == "s3")
        d.protocol = Protocol::S3;
    else {
        error = res::Message{res::IDS_PUB_UNKNOWN_PROTOCOL, {std::string(scheme)}};
        return std::nullopt;
    }
    std::string_view rest = url.substr(colon + 3);
    // Checked on everything after the scheme, so a literal '?' or '#' is refused in the user and
    // the host as well as in the folder.
    if (rest.find_first_of("?#") != std::string_view::npos) {
        error = res::Message{res::IDS_PUB_URL_QUERY, {}};
        return std::nullopt;
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // The slash that ends the host is dropped, which gives FTP its two forms: "h/www" leaves
    // "www", relative to the login folder, and "h//var/www" leaves "/var/www", absolute.
    const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);

    // The last '@' splits, so "a@b@host" has the user "a@b".
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        // Tested before decoding: a literal ':' means a password, while "%3A" passes as part of
        // the name.
        if (userInfo.find(':') != std::string_view::npos) {
            error = res::Message{res::IDS_PUB_URL_PASSWORD, {}};
            return std::nullopt;
        }
        const std::optional<std::string> user = PercentDecode(userInfo);
        if (!user || user->empty() || HasControl(*user)) {
            error = res::Message{res::IDS_PUB_URL_USER, {}};
            return std::nullopt;
        }
        d.user = *user;
        authority = authority.substr(at + 1);
    }

    std::string_view hostPart = authority;
    std::string_view portPart;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            error = res::Message{res::IDS_PUB_URL_BRACKET, {}};
            return std::nullopt;
        }
        // Kept without the brackets; DestinationUrl puts them back when the host holds a colon.
        hostPart = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = res::Message{res::IDS_PUB_URL_AFTER_HOST, {}};
                return std::nullopt;
            }
            portPart = after.substr(1);
        }
    } else if (const std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
        hostPart = authority.substr(0, c);
        portPart = authority.substr(c + 1);
    }
    if (hostPart.empty() || HasControl(hostPart) || hostPart.find_first_of(" /\\@") != std::string_view::npos) {
        error = res::Message{d.protocol == Protocol::S3 ? res::IDS_PUB_URL_NO_BUCKET : res::IDS_PUB_URL_NO_HOST, {}};
        return std::nullopt;
    }
    d.host = std::string(hostPart);
    // "host:" has an empty port part, so the trailing colon is tested too and the empty number
    // then fails below. With no port at all, 0 stays and stands for the protocol's own.
    if (!portPart.empty() || authority.ends_with(':')) {
        int port = 0;
        // The number must use up the whole text, or "22x" would pass as 22.
        const auto [end, ec] = std::from_chars(portPart.data(), portPart.data() + portPart.size(), port);
        if (d.protocol == Protocol::S3 || ec != std::errc() || end != portPart.data() + portPart.size() || port < 1 ||
            port > 65535) {
            error = res::Message{res::IDS_PUB_URL_PORT, {}};
            return std::nullopt;
        }
        d.port = port;
    }

    std::optional<std::string> folder = PercentDecode(path);
    if (!folder || HasControl(*folder)) {
        error = res::Message{res::IDS_PUB_URL_FOLDER, {}};
        return std::nullopt;
    }
    while (folder->size() > 1 && folder->back() == '/')
        folder->pop_back();
    if (*folder == "/" && d.protocol != Protocol::Ftp && d.protocol != Protocol::Ftps)
        folder->clear();
    if (d.protocol == Protocol::Sftp && !folder->empty() && folder->front() != '~') {
        folder->insert(0, "/"); // sftp paths are as on the server: sftp://h/var/www is /var/www
    }
    if (d.protocol == Protocol::S3) {
        while (!folder->empty() && folder->front() == '/')
            folder->erase(0, 1);
    }
    d.folder = *folder;
    if (d.protocol == Protocol::Sftp && d.folder.empty())
        d.folder = "~"; // the login folder
    return d;
}

std::string UrlWithoutPassword(std::string_view url)
{
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
    const std::size_t at = url.substr(0, end).rfind('@');
    if (at == std::string_view::npos || at < start)
        return std::string(url);
    const std::size_t colon = url.substr(0, at).find(':', start);
    if (colon == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, colon)) + std::string(url.substr(at));
}

std::string DestinationUrl(const Destination& d)
{
    std::string url = ProtocolScheme(d.protocol);
    url += "://";
    if (!d.user.empty())
        url += PercentEncode(d.user, "/") + "@";
    url += d.host.find(':') != std::string::npos ? "[" + d.host + "]" : d.host;
    if (d.port != 0)
        url += ":" + std::to_string(d.port);
    // SFTP's "~" becomes no path, and "/var/www" loses its first slash because one is added below.
    // An absolute FTP folder keeps its own, which gives the double slash that ParseDestination
    // reads as absolute.
    std::string folder = d.folder;
    if (d.protocol == Protocol::Sftp && folder == "~")
        folder.clear();
    else if (d.protocol == Protocol::Sftp && !folder.empty() && folder.front() == '/')
        folder.erase(0, 1);
    if (!folder.empty())
        url += "/" + PercentEncode(folder, "/");
    return url;
}

std::string S3Endpoint(const Destination& d)
{
    // An endpoint made of slashes alone ends up empty and so falls back to AWS as well.
    std::string endpoint = d.endpoint;
    while (!endpoint.empty() && endpoint.back() == '/')
        endpoint.pop_back();
    if (endpoint.empty())
        endpoint = "https://s3." + S3Region(d) + ".amazonaws.com";
    return endpoint;
}

std::string S3Region(const Destination& d)
{
    return d.region.empty() ? std::string("us-east-1") : d.region;
}

} // namespace kestrune::publish
