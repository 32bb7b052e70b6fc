#pragma once
// AWS Signature Version 4 for requests signed in the Authorization header. The caller
// gives the request as it will be sent; nothing here touches the network or a clock.

#include <string>
#include <utility>
#include <vector>

namespace kestrune::publish {

struct SigV4Request
{
    std::string method;
    // The path as it goes on the wire, already percent-encoded (S3 object keys are
    // encoded once, '/' kept). Not normalised: S3 signs the path exactly as sent.
    std::string encodedPath;
    std::vector<std::pair<std::string, std::string>> query;   // raw names and values
    std::vector<std::pair<std::string, std::string>> headers; // every header to sign, any case
    std::string payloadSha256Hex;
};

struct SigV4Key
{
    std::string accessKeyId;
    std::string secretAccessKey;
    std::string region;
    std::string service;
};

std::string SigV4CanonicalRequest(const SigV4Request& request);
std::string SigV4StringToSign(const SigV4Request& request, const SigV4Key& key, const std::string& amzDate);
// amzDate is "YYYYMMDDTHHMMSSZ" and must equal the request's x-amz-date header.
std::string SigV4Authorization(const SigV4Request& request, const SigV4Key& key, const std::string& amzDate);

} // namespace kestrune::publish
