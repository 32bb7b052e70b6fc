#pragma once
// SHA-256, HMAC-SHA256 and Base64 on OpenSSL's libcrypto. Digests come back as raw
// bytes in a std::string; base/HexText.h and Base64() turn them into text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::publish {

std::string Sha256(std::string_view bytes);
std::string HmacSha256(std::string_view key, std::string_view message);
// Only for matching the hashed host names of OpenSSH's known_hosts, which use it.
std::string HmacSha1(std::string_view key, std::string_view message);

// The SHA-256 of a whole file and its size, read in blocks. Empty when the file
// cannot be opened or read to its end.
struct FileDigest
{
    std::uint64_t size = 0;
    std::string sha256Hex;
};
std::optional<FileDigest> DigestFile(const std::string& path);

std::string Base64(std::string_view bytes);
// Standard alphabet, padding optional. Empty optional on any other character.
std::optional<std::string> FromBase64(std::string_view text);

// True for exactly 64 lower-case hexadecimal digits.
bool IsSha256Hex(std::string_view text);

} // namespace kestrune::publish
