// S3-compatible object storage: path-style requests signed with Signature Version 4.
// A PUT replaces an object whole or not at all, so there is no temporary name; the
// payload is signed with the file's SHA-256, which the plan already knows.

#include "base/ContentTypes.h"
#include "base/WebText.h"
#include "publish/CurlEasy.h"
#include "publish/Digest.h"
#include "publish/SigV4.h"
#include "publish/Transport.h"

#include <ctime>

namespace kestrune::publish {
namespace {

constexpr char kEmptySha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string XmlField(const std::string& xml, const std::string& name)
{
    const std::size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + name.size() + 2;
    const std::size_t end = xml.find("</" + name + ">", from);
    return end == std::string::npos ? std::string() : xml.substr(from, std::min<std::size_t>(end - from, 300));
}

class S3Transport final : public Transport
{
public:
    S3Transport(const Destination& destination, const Credentials& credentials, PublishReporter&)
        : destination_(destination)
    {
        endpoint_ = S3Endpoint(destination);
        key_.accessKeyId = destination.user;
        key_.secretAccessKey = credentials.password;
        key_.region = S3Region(destination);
        key_.service = "s3";
        const std::size_t scheme = endpoint_.find("://");
        const std::string schemeName = scheme == std::string::npos ? std::string() : endpoint_.substr(0, scheme);
        std::string authority = scheme == std::string::npos ? endpoint_ : endpoint_.substr(scheme + 3);
        authority = authority.substr(0, authority.find('/'));
        // curl leaves the default port out of Host; the signature must see the same.
        if ((schemeName == "https" && authority.ends_with(":443")) ||
            (schemeName == "http" && authority.ends_with(":80")))
            authority = authority.substr(0, authority.rfind(':'));
        host_ = authority;
    }

    RemoteStatus read(const std::string& path, std::string& bytes) override
    {
        std::string body;
        const RemoteStatus status = request("GET", path, nullptr, nullptr, &body);
        if (status.ok())
            bytes = std::move(body);
        return status;
    }

    RemoteStatus put(const std::string& path, const UploadSource& source, const Progress& progress) override
    {
        return request("PUT", path, &source, &progress, nullptr);
    }

    RemoteStatus remove(const std::string& path) override
    {
        const RemoteStatus status = request("DELETE", path, nullptr, nullptr, nullptr);
        return status.kind == RemoteStatus::Kind::NotFound ? RemoteStatus::Ok() : status;
    }

    void removeFolder(const std::string&) override {} // object storage has no folders

    std::vector<std::string> leftovers(const std::string&) const override { return {}; }

private:
    std::string objectKey(const std::string& path) const
    {
        return destination_.folder.empty() ? path : destination_.folder + "/" + path;
    }

    RemoteStatus request(const std::string& method, const std::string& path, const UploadSource* source,
                         const Progress* progress, std::string* body)
    {
        easy_.reset(progress);
        CURL* h = easy_.handle();
        const std::string encodedPath =
            "/" + PercentEncode(destination_.host) + "/" + PercentEncode(objectKey(path), "/");
        curl_easy_setopt(h, CURLOPT_URL, (endpoint_ + encodedPath).c_str());
        // Keep curl from "fixing" dot segments: the signature covers the path as sent.
        curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);

        std::string errorBody;
        easy_.captureBody(body ? *body : errorBody);
        const std::string payload = source ? source->sha256 : std::string(kEmptySha256);
        const std::string contentType(ContentTypeOf(path));
        const std::string date = AmzDate();

        SigV4Request signing;
        signing.method = method;
        signing.encodedPath = encodedPath;
        signing.payloadSha256Hex = payload;
        signing.headers = {{"host", host_}, {"x-amz-content-sha256", payload}, {"x-amz-date", date}};
        if (source)
            signing.headers.emplace_back("content-type", contentType);

        CurlList headers;
        headers.Add("Authorization: " + SigV4Authorization(signing, key_, date));
        headers.Add("x-amz-content-sha256: " + payload);
        headers.Add("x-amz-date: " + date);
        headers.Add("Expect:"); // no 100-continue round trip; S3 answers errors early anyway
        if (source) {
            headers.Add("Content-Type: " + contentType);
            res::Message error;
            if (!easy_.attachUpload(*source, error))
                return RemoteStatus{RemoteStatus::Kind::Failed, error};
        } else if (method == "DELETE") {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
        }
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.Get());

        const CURLcode code = easy_.perform();
        if (code != CURLE_OK) {
            RemoteStatus status;
            status.message = {res::IDS_PUB_ANSWER, {easy_.errorText(code)}};
            status.kind = code == CURLE_ABORTED_BY_CALLBACK        ? RemoteStatus::Kind::Cancelled
                          : code == CURLE_PEER_FAILED_VERIFICATION ? RemoteStatus::Kind::Untrusted
                          : IsTransient(code)                      ? RemoteStatus::Kind::Transient
                                                                   : RemoteStatus::Kind::Failed;
            return status;
        }
        const long http = easy_.responseCode();
        if (http >= 200 && http < 300) {
            if (source && !easy_.uploadMatches())
                return RemoteStatus{RemoteStatus::Kind::Failed, {res::IDS_PUB_FILE_CHANGED}};
            return RemoteStatus::Ok();
        }
        const std::string& reply = body ? *body : errorBody;
        RemoteStatus status;
        const std::string codeText = XmlField(reply, "Code");
        std::string answer = std::to_string(http);
        if (!codeText.empty())
            answer += " " + codeText;
        if (const std::string message = XmlField(reply, "Message"); !message.empty())
            answer += ": " + message;
        status.message = {res::IDS_PUB_HTTP_ANSWER, {answer}};
        if (http == 404)
            status.kind = RemoteStatus::Kind::NotFound;
        else if (http == 401 || http == 403)
            status.kind = RemoteStatus::Kind::LoginFailed;
        else if (http == 408 || http == 429 || http >= 500 || codeText == "RequestTimeout" || codeText == "SlowDown")
            status.kind = RemoteStatus::Kind::Transient;
        else
            status.kind = RemoteStatus::Kind::Failed;
        if (body)
            body->clear();
        return status;
    }

    static std::string AmzDate()
    {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[20];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        return text;
    }

    Destination destination_;
    std::string endpoint_;
    std::string host_;
    SigV4Key key_;
    CurlEasy easy_;
};

} // namespace

std::unique_ptr<Transport> MakeS3Transport(const Destination& destination, const Credentials& credentials,
                                           PublishReporter& reporter)
{
    return std::make_unique<S3Transport>(destination, credentials, reporter);
}

} // namespace kestrune::publish
