#include "publish/CurlEasy.h"

#include "base/HexText.h"
#include "publish/Digest.h"

#include <mutex>

namespace kestrune::publish {

CurlEasy::CurlEasy()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    handle_ = curl_easy_init();
}

CurlEasy::~CurlEasy()
{
    if (file_)
        std::fclose(file_);
    if (hash_)
        EVP_MD_CTX_free(hash_);
    curl_easy_cleanup(handle_);
}

void CurlEasy::reset(const Transport::Progress* progress)
{
    curl_easy_reset(handle_);
    errorBuffer_[0] = '\0';
    lastReply_.clear();
    progress_ = progress;
    body_ = nullptr;
    bodyTooLarge_ = false;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    memory_ = nullptr;
    if (hash_) {
        EVP_MD_CTX_free(hash_);
        hash_ = nullptr;
    }

    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, 30L);
    // A transfer that moves less than one byte a second for a minute has stalled.
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(handle_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CurlEasy::OnProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    // The debug hook only keeps the server's reply lines (never what we send, which
    // holds the password), so that a failure can quote the server.
    curl_easy_setopt(handle_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(handle_, CURLOPT_DEBUGFUNCTION, &CurlEasy::OnDebug);
    curl_easy_setopt(handle_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &CurlEasy::OnWrite);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
}

void CurlEasy::captureBody(std::string& bytes)
{
    bytes.clear();
    body_ = &bytes;
}

bool CurlEasy::attachUpload(const UploadSource& source, res::Message& error)
{
    if (source.bytes) {
        memory_ = source.bytes;
    } else {
        file_ = std::fopen(source.localPath.c_str(), "rb");
        if (!file_) {
            error = {res::IDS_PUB_LOCAL_UNREADABLE, {source.localPath}};
            return false;
        }
    }
    offset_ = 0;
    sent_ = 0;
    readFailed_ = false;
    expectedSha256_ = source.sha256;
    sentSha256_.clear();
    hash_ = EVP_MD_CTX_new();
    EVP_DigestInit_ex(hash_, EVP_sha256(), nullptr);
    curl_easy_setopt(handle_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle_, CURLOPT_READFUNCTION, &CurlEasy::OnRead);
    curl_easy_setopt(handle_, CURLOPT_READDATA, this);
    curl_easy_setopt(handle_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size));
    // Large reads let libssh2 keep many SFTP writes in flight.
    curl_easy_setopt(handle_, CURLOPT_UPLOAD_BUFFERSIZE, 1024L * 1024L);
    return true;
}

bool CurlEasy::uploadMatches() const
{
    return !readFailed_ && !expectedSha256_.empty() && sentSha256_ == expectedSha256_;
}

CURLcode CurlEasy::perform()
{
    const CURLcode code = curl_easy_perform(handle_);
    if (hash_) {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(hash_, out, &length);
        sentSha256_ = HexOf(std::string_view(reinterpret_cast<const char*>(out), length));
        EVP_MD_CTX_free(hash_);
        hash_ = nullptr;
    }
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return code;
}

std::string CurlEasy::errorText(CURLcode code) const
{
    if (bodyTooLarge_)
        return "the server's file is larger than expected";
    if (readFailed_)
        return "the local file could not be read to its end";
    return errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
}

long CurlEasy::responseCode() const
{
    long code = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

int CurlEasy::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto* easy = static_cast<CurlEasy*>(self);
    if (easy->progress_ && *easy->progress_)
        return (*easy->progress_)(static_cast<std::uint64_t>(ulnow)) ? 0 : 1;
    return 0;
}

int CurlEasy::OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto* easy = static_cast<CurlEasy*>(self);
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (!line.empty())
        easy->lastReply_ = line.substr(0, 300);
    return 0;
}

size_t CurlEasy::OnWrite(char* data, size_t size, size_t count, void* self)
{
    auto* easy = static_cast<CurlEasy*>(self);
    const size_t bytes = size * count;
    if (!easy->body_)
        return bytes; // bodies nobody asked for (S3 replies) are dropped
    if (easy->body_->size() + bytes > kMaxRecordBytes) {
        easy->bodyTooLarge_ = true;
        return 0;
    }
    easy->body_->append(data, bytes);
    return bytes;
}

size_t CurlEasy::OnRead(char* buffer, size_t size, size_t count, void* self)
{
    auto* easy = static_cast<CurlEasy*>(self);
    const size_t room = size * count;
    size_t got = 0;
    if (easy->memory_) {
        const std::uint64_t left = easy->memory_->size() - easy->offset_;
        got = static_cast<size_t>(std::min<std::uint64_t>(left, room));
        std::copy_n(easy->memory_->data() + easy->offset_, got, buffer);
        easy->offset_ += got;
    } else if (easy->file_) {
        got = std::fread(buffer, 1, room, easy->file_);
        if (got < room && std::ferror(easy->file_)) {
            easy->readFailed_ = true;
            return CURL_READFUNC_ABORT;
        }
    }
    if (got > 0 && easy->hash_)
        EVP_DigestUpdate(easy->hash_, buffer, got);
    easy->sent_ += got;
    return got;
}

bool IsTransient(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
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
        return true;
    default:
        return false;
    }
}

} // namespace kestrune::publish
