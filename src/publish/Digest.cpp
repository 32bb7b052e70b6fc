/*
 * Computes SHA-256 and HMAC digests over bytes in memory or over a file read in blocks, and
 * converts between raw bytes and Base64. The in-memory digests are raw and may hold zero bytes, so
 * callers must go by the string's size and not by c_str(). DigestFile gives hexadecimal text
 * instead, and counts the size in the same pass. No state is kept between calls.
 */
#include "publish/Digest.h"

#include "base/HexText.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace kestrune::publish {

std::string Sha256(std::string_view bytes)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(out), length);
}

namespace {

std::string Hmac(const EVP_MD* digest, std::string_view key, std::string_view message)
{
    // The buffer fits OpenSSL's largest digest; length says how much of it was filled, 32 bytes
    // for SHA-256 and 20 for SHA-1.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(digest, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), out, &length);
    return std::string(reinterpret_cast<const char*>(out), length);
}

} // namespace

std::string HmacSha256(std::string_view key, std::string_view message)
{
    return Hmac(EVP_sha256(), key, message);
}

std::string HmacSha1(std::string_view key, std::string_view message)
{
    return Hmac(EVP_sha1(), key, message);
}

std::optional<FileDigest> DigestFile(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::vector<char> block(256 * 1024);
    FileDigest digest;
    for (;;) {
        // A short block means the end of the file or a read error, and ferror tells them apart
        // after the loop. An empty file is no failure: it gives size 0 and the digest of no bytes.
        const std::size_t got = std::fread(block.data(), 1, block.size(), file.get());
        if (got > 0) {
            EVP_DigestUpdate(context.get(), block.data(), got);
            // Counted from the bytes hashed, so size and digest describe the same content even if
            // the file changes meanwhile.
            digest.size += got;
        }
        if (got < block.size())
            break;
    }
    if (std::ferror(file.get()))
        return std::nullopt;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), out, &length);
    digest.sha256Hex = HexOf(std::string_view(reinterpret_cast<const char*>(out), length));
    return digest;
}

namespace {
// Indexed by a six-bit value. FromBase64 works out the same order by arithmetic, so the two must
// stay in step.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Base64(std::string_view bytes)
{
    std::string text;
    // Four characters for each started group of three bytes: 32 bytes give 34 / 3 = 11 groups, 44
    // characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the casts a byte of 0x80 or more could be sign-extended over its neighbours in
        // v.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        text += kBase64[(v >> 18) & 63];
        text += kBase64[(v >> 12) & 63];
        text += kBase64[(v >> 6) & 63];
        text += kBase64[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One byte left gives two digits and "==", two give three digits and "=". "M" is 77, so v is
    // 0x4D0000, the digits are 19 and 16, and the text is "TQ==".
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += kBase64[(v >> 18) & 63];
        text += kBase64[(v >> 12) & 63];
        text += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> FromBase64(std::string_view text)
{
    while (!text.empty() && text.back() == '=')
        text.remove_suffix(1);
    std::string bytes;
    unsigned value = 0;
    int bits = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            digit = c - '0' + 52;
        else if (c == '+')
            digit = 62;
        else if (c == '/')
            digit = 63;
        else
            return std::nullopt;
        // Old bits are never cleared; they leave at the top of the unsigned value, and at most the
        // lowest 12 are still of use.
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    // Bits short of a whole byte are dropped: "TQ" holds 12 bits, of which 8 give "M" and 4 are
    // left.
    return bytes;
}

bool IsSha256Hex(std::string_view text)
{
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace kestrune::publish
