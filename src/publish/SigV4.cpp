/*
 * Signs a request in three stages: a canonical text of the request, a string to sign holding its
 * hash, and an HMAC over that string. Each stage calls the one before it, and no state is kept
 * between calls. The signed header names are worked out twice, in the canonical request and in the
 * final value, through the same helpers so that both lists agree.
 */
#include "publish/SigV4.h"

#include "base/AsciiText.h"
#include "base/HexText.h"
#include "base/WebText.h"
#include "publish/Digest.h"

#include <algorithm>
#include <map>

namespace kestrune::publish {
namespace {

// Leading and trailing blanks go, runs of blanks inside become one space.
std::string TrimValue(const std::string& value)
{
    std::string out;
    bool blank = false;
    for (const char c : value) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A blank is only noted here and written when another character follows, so trailing
            // blanks vanish; with out still empty, leading ones do too. "  a \t b " becomes "a b".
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
        std::string& slot = headers[ToLowerAscii(name)];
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

std::string SigV4CanonicalRequest(const SigV4Request& request)
{
    std::vector<std::pair<std::string, std::string>> query;
    for (const auto& [name, value] : request.query)
        query.emplace_back(PercentEncode(name), PercentEncode(value));
    // Sorted after encoding, because the standard orders the encoded text; pairs with the same
    // name fall in order of value.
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

    // Each header line already ends in a newline, so the extra one makes the blank line that must
    // stand before the signed names.
    return request.method + "\n" + (request.encodedPath.empty() ? "/" : request.encodedPath) + "\n" + queryText + "\n" +
           headerText + "\n" + SignedHeaderNames(headers) + "\n" + request.payloadSha256Hex;
}

std::string SigV4StringToSign(const SigV4Request& request, const SigV4Key& key, const std::string& amzDate)
{
    return "AWS4-HMAC-SHA256\n" + amzDate + "\n" + Scope(key, amzDate) + "\n" +
           HexOf(Sha256(SigV4CanonicalRequest(request)));
}

std::string SigV4Authorization(const SigV4Request& request, const SigV4Key& key, const std::string& amzDate)
{
    // Each HMAC result is the key of the next, in the order Scope lists the same parts: date,
    // region, service, terminator. Changing one without the other breaks the signature.
    std::string signingKey = HmacSha256("AWS4" + key.secretAccessKey, amzDate.substr(0, 8));
    signingKey = HmacSha256(signingKey, key.region);
    signingKey = HmacSha256(signingKey, key.service);
    signingKey = HmacSha256(signingKey, "aws4_request");
    const std::string signature = HexOf(HmacSha256(signingKey, SigV4StringToSign(request, key, amzDate)));
    return "AWS4-HMAC-SHA256 Credential=" + key.accessKeyId + "/" + Scope(key, amzDate) +
           ", SignedHeaders=" + SignedHeaderNames(CanonicalHeaders(request)) + ", Signature=" + signature;
}

} // namespace kestrune::publish
