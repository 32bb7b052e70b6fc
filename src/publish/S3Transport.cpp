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

// Sent and signed as the payload hash of GET and DELETE, which carry no body; the
// x-amz-content-sha256 header goes out on these requests too.
constexpr char kEmptySha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// A plain text search for the first such element, not a parser: a tag with attributes is not found
// and entities stay as they are. Empty when either tag is missing, so a reply that is not XML
// simply adds nothing to the message.
std::string XmlField(const std::string& xml, const std::string& name)
{
    const std::size_t start = xml.find("<" + name + ">");
    if (start == std::string::npos)
        return {};
    // The 2 covers the angle brackets. In "<Code>SlowDown</Code>" the tag starts at 0, the text at
    // 0 + 4 + 2 = 6 and the closing tag at 14, which gives 8 characters. The cap of 300 keeps a
    // long reply from flooding the message.
    const std::size_t from = start + name.size() + 2;
    const std::size_t end = xml.find("</" + name + ">", from);
    return end == std::string::npos ? std::string() : xml.substr(from, std::min<std::size_t>(end - from, 300));
}

class S3Transport final : public Transport
{
public:
    S3Transport(const Destination& destination, const Credentials& credentials, PublishReporter&)
        : m_destination(destination)
    {
        m_endpoint = S3Endpoint(destination);
        m_key.accessKeyId = destination.user;
        m_key.secretAccessKey = credentials.password;
        m_key.region = S3Region(destination);
        m_key.service = "s3";
        const std::size_t scheme = m_endpoint.find("://");
        const std::string schemeName = scheme == std::string::npos ? std::string() : m_endpoint.substr(0, scheme);
        std::string authority = scheme == std::string::npos ? m_endpoint : m_endpoint.substr(scheme + 3);
        // Without a '/' find gives npos and the whole text stays. With https, "store:443/x"
        // becomes "store:443" here and "store" below, while "store:9000" keeps its port.
        authority = authority.substr(0, authority.find('/'));
        // curl leaves the default port out of Host; the signature must see the same.
        if ((schemeName == "https" && authority.ends_with(":443")) ||
            (schemeName == "http" && authority.ends_with(":80")))
            authority = authority.substr(0, authority.rfind(':'));
        m_host = authority;
    }

    RemoteStatus Read(const std::string& path, std::string& bytes) override
    {
        std::string body;
        // An error reply lands in the same buffer as an object would, hence the local string: the
        // caller's bytes change only on success.
        const RemoteStatus status = request("GET", path, nullptr, nullptr, &body);
        if (status.IsOk())
            bytes = std::move(body);
        return status;
    }

    RemoteStatus Put(const std::string& path, const UploadSource& source, const Progress& progress) override
    {
        return request("PUT", path, &source, &progress, nullptr);
    }

    RemoteStatus Remove(const std::string& path) override
    {
        const RemoteStatus status = request("DELETE", path, nullptr, nullptr, nullptr);
        // A 404 means the object is already gone, which is what the caller wanted, so removing
        // twice succeeds.
        return status.kind == RemoteStatus::Kind::NotFound ? RemoteStatus::Ok() : status;
    }

    void RemoveFolder(const std::string&) override {} // object storage has no folders

    std::vector<std::string> Leftovers(const std::string&) const override { return {}; }

private:
    std::string ObjectKey(const std::string& path) const
    {
        // With no folder the key must not begin with '/', since S3 would take that as a different
        // key.
        return m_destination.folder.empty() ? path : m_destination.folder + "/" + path;
    }

    // A source makes it an upload, a body makes it a read, and neither is given for a removal. The
    // method text is what gets signed, so it must agree with the verb curl sends: GET is curl's
    // default, and DELETE is set by hand below.
    RemoteStatus request(const std::string& method, const std::string& path, const UploadSource* source,
                         const Progress* progress, std::string* body)
    {
        m_easy.Reset(progress);
        CURL* h = m_easy.Handle();
        // The destination's host field holds the bucket, which path-style requests put first in
        // the path. One string serves both the URL and the signature, so the two cannot differ.
        const std::string encodedPath =
            "/" + PercentEncode(m_destination.host) + "/" + PercentEncode(ObjectKey(path), "/");
        curl_easy_setopt(h, CURLOPT_URL, (m_endpoint + encodedPath).c_str());
        // Keep curl from "fixing" dot segments: the signature covers the path as sent.
        curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);

        // Catches the server's error text for PUT and DELETE; it has to outlive Perform, as does
        // the header list below.
        std::string errorBody;
        m_easy.CaptureBody(body ? *body : errorBody);
        const std::string payload = source ? source->sha256 : std::string(kEmptySha256);
        const std::string contentType(ContentTypeOf(path));
        // Read once, because the signed date and the x-amz-date header must be equal even if the
        // second changes in between.
        const std::string date = AmzDate();

        SigV4Request signing;
        signing.method = method;
        signing.encodedPath = encodedPath;
        signing.payloadSha256Hex = payload;
        // Whatever is signed here must also be sent with the same value. Host is the exception in
        // the list below: curl writes that header itself.
        signing.headers = {{"host", m_host}, {"x-amz-content-sha256", payload}, {"x-amz-date", date}};
        if (source)
            signing.headers.emplace_back("content-type", contentType);

        CurlList headers;
        headers.Add("Authorization: " + SigV4Authorization(signing, m_key, date));
        headers.Add("x-amz-content-sha256: " + payload);
        headers.Add("x-amz-date: " + date);
        headers.Add("Expect:"); // no 100-continue round trip; S3 answers errors early anyway
        if (source) {
            headers.Add("Content-Type: " + contentType);
            res::Message error;
            if (!m_easy.AttachUpload(*source, error))
                return RemoteStatus{RemoteStatus::Kind::Failed, error};
        } else if (method == "DELETE") {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
        }
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.Get());

        const CURLcode code = m_easy.Perform();
        if (code != CURLE_OK) {
            RemoteStatus status;
            status.message = m_easy.ErrorMessage(code);
            status.kind = KindOfFailure(code, m_easy.OsError());
            // A failed lookup concerns the name alone, so "store:9000" is reported as "store"; a
            // refused connection keeps the port.
            if (status.kind == RemoteStatus::Kind::Unreachable)
                status.message = UnreachableMessage(
                    code, code == CURLE_COULDNT_RESOLVE_HOST ? m_host.substr(0, m_host.rfind(':')) : m_host);
            return status;
        }
        const long http = m_easy.ResponseCode();
        if (http >= 200 && http < 300) {
            // The server's success is not enough: a file that changed while it was being sent
            // still counts as failed.
            if (source && !m_easy.UploadMatches())
                return RemoteStatus{RemoteStatus::Kind::Failed, {res::IDS_PUB_FILE_CHANGED}};
            return RemoteStatus::Ok();
        }
        const std::string& reply = body ? *body : errorBody;
        RemoteStatus status;
        const std::string codeText = XmlField(reply, "Code");
        // Builds for example "503 SlowDown: Reduce your rate", or just "503" when the reply has
        // neither field.
        std::string answer = std::to_string(http);
        if (!codeText.empty())
            answer += " " + codeText;
        if (const std::string message = XmlField(reply, "Message"); !message.empty())
            answer += ": " + message;
        status.message = {res::IDS_PUB_HTTP_ANSWER, {answer}};
        // The error code is looked at besides the number because S3 reports RequestTimeout with
        // status 400: that one is worth a retry, while another 400 is final.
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
        // The signature needs UTC, not local time. The text takes 16 characters and a terminator,
        // which fits the 20.
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[20];
        std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
        return text;
    }

    Destination m_destination;
    std::string m_endpoint;
    std::string m_host;
    SigV4Key m_key;
    CurlEasy m_easy;
};

} // namespace

std::unique_ptr<Transport> MakeS3Transport(const Destination& destination, const Credentials& credentials,
                                           PublishReporter& reporter)
{
    return std::make_unique<S3Transport>(destination, credentials, reporter);
}

} // namespace kestrune::publish
