#include "publish/CurlEasy.h"

#include "base/HexText.h"
#include "publish/Digest.h"

#include <cerrno>
#include <mutex>

namespace kestrune::publish {

CurlEasy::CurlEasy()
{
    // The global set-up must happen once per process and before the first handle, even when
    // objects are built on several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_handle = curl_easy_init();
}

CurlEasy::~CurlEasy()
{
    // Perform releases the file and the hash, so they are still set here only if an upload was
    // attached and never performed.
    if (m_file)
        std::fclose(m_file);
    if (m_hash)
        EVP_MD_CTX_free(m_hash);
    curl_easy_cleanup(m_handle);
}

// The progress function is kept by pointer and must outlive Perform; null means no reports and no
// way to cancel.
void CurlEasy::Reset(const Transport::Progress* progress)
{
    curl_easy_reset(m_handle);
    m_errorBuffer[0] = '\0';
    m_lastReply.clear();
    m_progress = progress;
    m_body = nullptr;
    m_bodyTooLarge = false;
    // AttachUpload overwrites these pointers without freeing them, so leftovers of an upload that
    // never ran must go first.
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_memory = nullptr;
    if (m_hash) {
        EVP_MD_CTX_free(m_hash);
        m_hash = nullptr;
    }

    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // Keeps libcurl from using signals for time-outs, which does not suit a program with several
    // threads.
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that moves less than one byte a second for a minute has stalled.
    curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(m_handle, CURLOPT_TCP_KEEPALIVE, 1L);
    // libcurl calls the progress function only while NOPROGRESS is 0, and cancelling depends on
    // that call.
    curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_handle, CURLOPT_XFERINFOFUNCTION, &CurlEasy::OnProgress);
    curl_easy_setopt(m_handle, CURLOPT_XFERINFODATA, this);
    // The debug hook only keeps the server's reply lines (never what we send, which
    // holds the password), so that a failure can quote the server.
    curl_easy_setopt(m_handle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_handle, CURLOPT_DEBUGFUNCTION, &CurlEasy::OnDebug);
    curl_easy_setopt(m_handle, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &CurlEasy::OnWrite);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
}

// The string is kept by pointer and must live until Perform returns. Clearing it keeps a repeated
// request from appending to a partial body.
void CurlEasy::CaptureBody(std::string& bytes)
{
    bytes.clear();
    m_body = &bytes;
}

// A source in memory is not copied, so its bytes must stay unchanged until Perform returns. On
// false no upload option has been set.
bool CurlEasy::AttachUpload(const UploadSource& source, res::Message& error)
{
    if (source.bytes) {
        m_memory = source.bytes;
    } else {
        m_file = std::fopen(source.localPath.c_str(), "rb");
        if (!m_file) {
            error = {res::IDS_PUB_LOCAL_UNREADABLE, {source.localPath}};
            return false;
        }
    }
    m_offset = 0;
    m_sent = 0;
    m_readFailed = false;
    m_expectedSha256 = source.sha256;
    m_sentSha256.clear();
    m_hash = EVP_MD_CTX_new();
    EVP_DigestInit_ex(m_hash, EVP_sha256(), nullptr);
    curl_easy_setopt(m_handle, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_handle, CURLOPT_READFUNCTION, &CurlEasy::OnRead);
    curl_easy_setopt(m_handle, CURLOPT_READDATA, this);
    curl_easy_setopt(m_handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size));
    // Large reads let libssh2 keep many SFTP writes in flight.
    curl_easy_setopt(m_handle, CURLOPT_UPLOAD_BUFFERSIZE, 1024L * 1024L);
    return true;
}

// Compares the hash of the bytes handed to libcurl with the one the source came with, which
// catches a file that changed in between. Without an expected hash the answer is false.
bool CurlEasy::UploadMatches() const
{
    return !m_readFailed && !m_expectedSha256.empty() && m_sentSha256 == m_expectedSha256;
}

// Finishes the hash and closes the file whatever the result, so after a failed transfer the hash
// may cover only part of the data.
CURLcode CurlEasy::Perform()
{
    const CURLcode code = curl_easy_perform(m_handle);
    if (m_hash) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(m_hash, out, &length);
        m_sentSha256 = HexOf(std::string_view(reinterpret_cast<const char*>(out), length));
        EVP_MD_CTX_free(m_hash);
        m_hash = nullptr;
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return code;
}

namespace {

res::StringId PlainWordsFor(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return res::IDS_PUB_NO_ANSWER;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSH:
        return res::IDS_PUB_CONNECTION_BROKE;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        return res::IDS_PUB_NOT_REACHED;
    case CURLE_SSL_CONNECT_ERROR:
        return res::IDS_PUB_TLS_FAILED;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
        return res::IDS_PUB_WRITE_REFUSED;
    case CURLE_REMOTE_DISK_FULL:
        return res::IDS_PUB_DISK_FULL;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return res::IDS_PUB_NOT_ON_SERVER;
    default:
        return res::IDS_PUB_TRANSFER_FAILED;
    }
}

} // namespace

res::Message CurlEasy::ErrorMessage(CURLcode code, bool withReply) const
{
    if (m_bodyTooLarge)
        return {res::IDS_PUB_REMOTE_TOO_LARGE};
    if (m_readFailed)
        return {res::IDS_PUB_LOCAL_READ_CUT};
    const std::string library = m_errorBuffer[0] ? std::string(m_errorBuffer) : std::string(curl_easy_strerror(code));
    res::Message detail = withReply && !m_lastReply.empty()
                              ? res::Message{res::IDS_PUB_ANSWER_WITH_REPLY, {library, m_lastReply}}
                              : res::Message{res::IDS_PUB_ANSWER, {library}};
    return {PlainWordsFor(code), {}, {std::move(detail)}};
}

long CurlEasy::OsError() const
{
    long error = 0;
    curl_easy_getinfo(m_handle, CURLINFO_OS_ERRNO, &error);
    return error;
}

long CurlEasy::ResponseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

int CurlEasy::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto* easy = static_cast<CurlEasy*>(self);
    // The progress function returns true to go on; the 1 sent back otherwise makes libcurl stop
    // with CURLE_ABORTED_BY_CALLBACK.
    if (easy->m_progress && *easy->m_progress)
        return (*easy->m_progress)(static_cast<std::uint64_t>(ulnow)) ? 0 : 1;
    return 0;
}

int CurlEasy::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto* easy = static_cast<CurlEasy*>(self);
    // The data has no terminating zero, so its length is needed. Each non-empty line replaces the
    // one before, so the last one remains.
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (!line.empty())
        easy->m_lastReply = line.substr(0, 300);
    return 0;
}

size_t CurlEasy::OnWrite(char* data, size_t size, size_t count, void* self)
{
    auto* easy = static_cast<CurlEasy*>(self);
    const size_t bytes = size * count;
    if (!easy->m_body)
        return bytes; // bodies nobody asked for (S3 replies) are dropped
    // Checked before appending, so the body never grows past the limit. Returning fewer bytes than
    // offered makes libcurl end the transfer with an error.
    if (easy->m_body->size() + bytes > kMaxRecordBytes) {
        easy->m_bodyTooLarge = true;
        return 0;
    }
    easy->m_body->append(data, bytes);
    return bytes;
}

// Returning 0 tells libcurl that the data has ended. With 10 bytes in memory and room for 4, the
// calls give 4, 4, 2 and then 0.
size_t CurlEasy::OnRead(char* buffer, size_t size, size_t count, void* self)
{
    auto* easy = static_cast<CurlEasy*>(self);
    const size_t room = size * count;
    size_t got = 0;
    if (easy->m_memory) {
        const std::uint64_t left = easy->m_memory->size() - easy->m_offset;
        got = static_cast<size_t>(std::min<std::uint64_t>(left, room));
        std::copy_n(easy->m_memory->data() + easy->m_offset, got, buffer);
        easy->m_offset += got;
    } else if (easy->m_file) {
        got = std::fread(buffer, 1, room, easy->m_file);
        // A short read is normal at the end of the file; only ferror tells a real failure.
        // Returning 0 for that would pass for a regular end.
        if (got < room && std::ferror(easy->m_file)) {
            easy->m_readFailed = true;
            return CURL_READFUNC_ABORT;
        }
    }
    if (got > 0 && easy->m_hash)
        EVP_DigestUpdate(easy->m_hash, buffer, got);
    easy->m_sent += got;
    return got;
}

RemoteStatus::Kind KindOfFailure(CURLcode code, long osError)
{
    using Kind = RemoteStatus::Kind;
    switch (code) {
    case CURLE_OK:
        return Kind::Ok;
    case CURLE_ABORTED_BY_CALLBACK:
        return Kind::Cancelled;
    case CURLE_LOGIN_DENIED:
        return Kind::LoginFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CACERT_BADFILE:
        return Kind::Untrusted;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return Kind::NotFound;
    case CURLE_COULDNT_RESOLVE_HOST:
        return Kind::Unreachable;
    case CURLE_COULDNT_CONNECT:
        return osError == ECONNREFUSED ? Kind::Unreachable : Kind::Transient;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_SSH: // libssh2 reports a dropped session this way
        return Kind::Transient;
    default:
        return Kind::Failed;
    }
}

res::Message UnreachableMessage(CURLcode code, const std::string& server)
{
    if (code == CURLE_COULDNT_RESOLVE_HOST)
        return {res::IDS_PUB_UNKNOWN_SERVER, {server}};
    return {res::IDS_PUB_CONNECTION_REFUSED, {server}};
}

} // namespace kestrune::publish
