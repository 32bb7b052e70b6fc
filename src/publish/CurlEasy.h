#pragma once
// The parts of a libcurl request that every transport shares: one easy handle kept
// for the whole run (so its connection is reused), the error text, the server's last
// reply line, progress and cancel, and reading an upload from a file or from memory
// while hashing what was actually sent.

#include "publish/Transport.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace kestrune::publish {

class CurlEasy
{
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* Handle() const { return m_handle; }

    // Clears the options of the last request (the connection stays) and sets the
    // common ones: error buffer, reply capture, time-outs, progress.
    void Reset(const Transport::Progress* progress);

    // Downloads into bytes, refusing more than kMaxRecordBytes.
    void CaptureBody(std::string& bytes);
    // Uploads from source; call verifyUpload() after a successful perform.
    bool AttachUpload(const UploadSource& source, res::Message& error);
    bool UploadMatches() const;

    CURLcode Perform();
    // The failure in plain words, with libcurl's own text (and the server's reply line,
    // when withReply) kept as its reason: the user reads what went wrong in their
    // language first, and the library's English words only as the detail.
    res::Message ErrorMessage(CURLcode code, bool withReply = false) const;
    const std::string& LastReply() const { return m_lastReply; }
    long ResponseCode() const;
    // The system's error number of the last connect (0 when it did not fail there).
    long OsError() const;

private:
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow);
    static int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnRead(char* buffer, size_t size, size_t count, void* self);

    CURL* m_handle = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    std::string m_lastReply;
    const Transport::Progress* m_progress = nullptr;
    std::string* m_body = nullptr;
    bool m_bodyTooLarge = false;

    // Upload state.
    std::FILE* m_file = nullptr;
    const std::string* m_memory = nullptr;
    std::uint64_t m_offset = 0;
    std::uint64_t m_sent = 0;
    std::string m_expectedSha256;
    EVP_MD_CTX* m_hash = nullptr;
    std::string m_sentSha256;
    bool m_readFailed = false;
};

// A libcurl string list (headers, FTP and SFTP commands), freed when it goes.
class CurlList
{
public:
    CurlList() = default;
    ~CurlList() { curl_slist_free_all(m_list); }
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;
    void Add(const std::string& line) { m_list = curl_slist_append(m_list, line.c_str()); }
    curl_slist* Get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

// What a failed request's code says about another try. A refused connection and a
// host name no name server knows are Unreachable: waiting does not change them, and
// the user should hear at once what is wrong. osError is the connect's errno
// (CurlEasy::OsError): only a refusal makes a failed connect final, as a network
// that is down for a moment gives the same code with another errno.
RemoteStatus::Kind KindOfFailure(CURLcode code, long osError);
// The message of an Unreachable failure, naming the cause: server is the host name
// (for a refusal with its port, as "host:port").
res::Message UnreachableMessage(CURLcode code, const std::string& server);

} // namespace kestrune::publish
