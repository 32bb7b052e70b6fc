#include "publish/SigV4.h"

#include "publish/Digest.h"

#include <algorithm>
#include <map>

namespace kestrune::publish {
namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Leading and trailing blanks go, runs of blanks inside become one space.
std::string TrimValue(const std::string& value)
{
    std::string out;
    bool blank = false;
    for (const char c : value) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Lower-case names in order, values of repeated names joined by ',' in request order.
std::map<std::string, std::string> CanonicalHeaders(const SigV4Request& request)
{
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : request.headers) {
        std::string& slot = headers[Lower(name)];
        if (!slot.empty())
            slot += ',';
        slot += TrimValue(value);
    }
    return headers;
}

std::string SignedHeaderNames(const std::map<std::string, std::string>& headers)
{
    std::string names;
    for (const auto& [name, value] : headers) {
        if (!names.empty())
            names += ';';
        names += name;
    }
    return names;
}

std::string Scope(const SigV4Key& key, const std::string& amzDate)
{
    return amzDate.substr(0, 8) + "/" + key.region + "/" + key.service + "/aws4_request";
}

} // namespace

std::string SigV4Encode(const std::string& text, bool keepSlash)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || (c == '/' && keepSlash)) {
            out += c;
        } else {
            out += '%';
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
    }
    return out;
}

std::string SigV4CanonicalRequest(const SigV4Request& request)
{
    std::vector<std::pair<std::string, std::string>> query;
    for (const auto& [name, value] : request.query)
        query.emplace_back(SigV4Encode(name, false), SigV4Encode(value, false));
    std::sort(query.begin(), query.end());
    std::string queryText;
    for (const auto& [name, value] : query) {
        if (!queryText.empty())
            queryText += '&';
        queryText += name + "=" + value;
    }

    const std::map<std::string, std::string> headers = CanonicalHeaders(request);
    std::string headerText;
    for (const auto& [name, value] : headers)
        headerText += name + ":" + value + "\n";

    return request.method + "\n" + (request.encodedPath.empty() ? "/" : request.encodedPath) + "\n" + queryText + "\n" +
           headerText + "\n" + SignedHeaderNames(headers) + "\n" + request.payloadSha256Hex;
}

std::string SigV4StringToSign(const SigV4Request& request, const SigV4Key& key, const std::string& amzDate)
{
    return "AWS4-HMAC-SHA256\n" + amzDate + "\n" + Scope(key, amzDate) + "\n" +
           Hex(Sha256(SigV4CanonicalRequest(request)));
}

std::string SigV4Authorization(const SigV4Request& request, const SigV4Key& key, const std::string& amzDate)
{
    std::string signingKey = HmacSha256("AWS4" + key.secretAccessKey, amzDate.substr(0, 8));
    signingKey = HmacSha256(signingKey, key.region);
    signingKey = HmacSha256(signingKey, key.service);
    signingKey = HmacSha256(signingKey, "aws4_request");
    const std::string signature = Hex(HmacSha256(signingKey, SigV4StringToSign(request, key, amzDate)));
    return "AWS4-HMAC-SHA256 Credential=" + key.accessKeyId + "/" + Scope(key, amzDate) +
           ", SignedHeaders=" + SignedHeaderNames(CanonicalHeaders(request)) + ", Signature=" + signature;
}

} // namespace kestrune::publish
