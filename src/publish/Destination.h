#pragma once
// Where a site is published to, and what the user has to give to get in.
//
//   sftp://user@host[:port]/path     path as on the server ("/~/www" is under home)
//   ftps://user@host[:port]/path     explicit TLS, required for login and data
//   ftp://user@host[:port]/path      allowed; the password travels in clear
//   s3://[keyid@]bucket[/prefix]     with an endpoint URL and a region
//
// FTP paths are relative to the login folder unless they start with a second slash
// (ftp://host//var/www). A password inside the URL is refused: a URL ends up in shell
// history, process lists and settings files.

#include "res/StringTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrune::publish {

enum class Protocol
{
    Sftp,
    Ftps,
    Ftp,
    S3,
};

struct Destination
{
    Protocol protocol = Protocol::Sftp;
    std::string host; // for S3 the bucket
    int port = 0;     // 0: the protocol's own
    std::string user; // for S3 the access key id
    // Remote folder, percent-decoded, without a trailing slash. SFTP: absolute or
    // starting with "~"; FTP: relative to the login folder, or absolute with a
    // leading '/'; S3: the key prefix (may be empty).
    std::string folder;
    std::string endpoint; // S3: "https://host[:port]"; empty = AWS in the region
    std::string region;   // S3: empty = us-east-1

    bool operator==(const Destination&) const = default;
};

// Parses a destination URL. On failure error says what is wrong with it.
std::optional<Destination> ParseDestination(std::string_view url, res::Message& error);

// A URL as typed, for a message about it: a password in it ("user:secret@") is left
// out, whatever else the URL holds.
std::string UrlWithoutPassword(std::string_view url);

// The URL again (never with a secret), for messages and settings.
std::string DestinationUrl(const Destination& destination);

int DefaultPort(Protocol protocol);
const char* ProtocolScheme(Protocol protocol);

// S3 endpoint actually used: the given one, or AWS's regional endpoint.
std::string S3Endpoint(const Destination& destination);
std::string S3Region(const Destination& destination);

} // namespace kestrune::publish
