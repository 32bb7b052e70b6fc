// The parts of publishing that need no server: destination URLs, the server's record
// (a reader of outside bytes), and request signing against the published AWS
// Signature Version 4 examples.

#include "base/HexText.h"
#include "base/WebText.h"
#include "publish/Destination.h"
#include "publish/Digest.h"
#include "publish/Manifest.h"
#include "publish/SigV4.h"

#include <gtest/gtest.h>

namespace kestrune::publish {
namespace {

// ---------------------------------------------------------------------------------
// Destination URLs

struct UrlCase
{
    const char* name;
    const char* url;
    bool ok;
    Destination expected;
    res::StringId error{}; // the message a refused URL gets
};

class DestinationTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(DestinationTest, Parses)
{
    const UrlCase& c = GetParam();
    res::Message error;
    const std::optional<Destination> d = ParseDestination(c.url, error);
    ASSERT_EQ(d.has_value(), c.ok) << res::BuiltInText(error);
    if (c.ok) {
        EXPECT_EQ(d->protocol, c.expected.protocol);
        EXPECT_EQ(d->host, c.expected.host);
        EXPECT_EQ(d->port, c.expected.port);
        EXPECT_EQ(d->user, c.expected.user);
        EXPECT_EQ(d->folder, c.expected.folder);
        // Written back and read again, the same destination.
        EXPECT_EQ(ParseDestination(DestinationUrl(*d), error), d);
    } else {
        EXPECT_EQ(error.id, c.error) << res::BuiltInText(error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Urls, DestinationTest,
    ::testing::Values(
        UrlCase{"SftpAbsolute",
                "sftp://anna@example.org/var/www",
                true,
                {Protocol::Sftp, "example.org", 0, "anna", "/var/www", "", ""}},
        UrlCase{"SftpPortAndTrailingSlash",
                "sftp://anna@example.org:2222/var/www/",
                true,
                {Protocol::Sftp, "example.org", 2222, "anna", "/var/www", "", ""}},
        UrlCase{"SftpUnderHome",
                "sftp://anna@example.org/~/public_html",
                true,
                {Protocol::Sftp, "example.org", 0, "anna", "~/public_html", "", ""}},
        UrlCase{"SftpNoPathIsHome",
                "sftp://anna@example.org",
                true,
                {Protocol::Sftp, "example.org", 0, "anna", "~", "", ""}},
        UrlCase{"FtpRelativeToLogin",
                "ftp://bo@ftp.example.org/htdocs/site",
                true,
                {Protocol::Ftp, "ftp.example.org", 0, "bo", "htdocs/site", "", ""}},
        UrlCase{"FtpAbsoluteWithDoubleSlash",
                "ftps://bo@ftp.example.org//srv/www",
                true,
                {Protocol::Ftps, "ftp.example.org", 0, "bo", "/srv/www", "", ""}},
        UrlCase{"PercentEncodedFolderAndUser",
                "ftps://b%40o@[::1]:990/my%20site",
                true,
                {Protocol::Ftps, "::1", 990, "b@o", "my site", "", ""}},
        UrlCase{"S3BucketAndPrefix",
                "s3://AKID@my-bucket/site/v1",
                true,
                {Protocol::S3, "my-bucket", 0, "AKID", "site/v1", "", ""}},
        UrlCase{"S3BucketOnly", "s3://AKID@my-bucket", true, {Protocol::S3, "my-bucket", 0, "AKID", "", "", ""}},
        UrlCase{"PasswordInUrlRefused", "ftp://bo:secret@example.org/x", false, {}, res::IDS_PUB_URL_PASSWORD},
        UrlCase{"UnknownScheme", "http://example.org/x", false, {}, res::IDS_PUB_UNKNOWN_PROTOCOL},
        UrlCase{"NotAUrl", "example.org:/var/www", false, {}, res::IDS_PUB_NOT_URL},
        UrlCase{"PortOutOfRange", "sftp://a@example.org:70000/x", false, {}, res::IDS_PUB_URL_PORT},
        UrlCase{"EmptyPort", "sftp://a@example.org:/x", false, {}, res::IDS_PUB_URL_PORT},
        UrlCase{"NoHost", "sftp://a@/x", false, {}, res::IDS_PUB_URL_NO_HOST},
        UrlCase{"ControlCharacterInFolder", "ftp://a@example.org/x%0D%0ADELE%20y", false, {}, res::IDS_PUB_URL_FOLDER},
        UrlCase{"QueryRefused", "s3://K@bucket/x?acl", false, {}, res::IDS_PUB_URL_QUERY}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// The server's record

const std::string kHashA(64, 'a');

struct RecordCase
{
    const char* name;
    std::string bytes;
    bool ok;
};

class ManifestReadTest : public ::testing::TestWithParam<RecordCase>
{
};

TEST_P(ManifestReadTest, AcceptsOnlyTheExactShape)
{
    EXPECT_EQ(ParseManifest(GetParam().bytes).has_value(), GetParam().ok);
}

std::string Record(const std::string& files, const std::string& head = R"("format":"kestrune-publish","version":1)")
{
    return "{" + head + R"(,"files":)" + files + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Records, ManifestReadTest,
    ::testing::Values(
        RecordCase{"Empty", Record("{}"), true},
        RecordCase{"OneFile", Record(R"({"a/b.htm":{"size":3,"sha256":")" + kHashA + R"("}})"), true},
        RecordCase{"NotJson", "{\"format\":", false}, RecordCase{"NotAnObject", "[1,2]", false},
        RecordCase{"OtherFormat", Record("{}", R"("format":"other","version":1)"), false},
        RecordCase{"LaterVersion", Record("{}", R"("format":"kestrune-publish","version":2)"), false},
        RecordCase{"NegativeSize", Record(R"({"a":{"size":-1,"sha256":")" + kHashA + R"("}})"), false},
        RecordCase{"FractionalSize", Record(R"({"a":{"size":1.5,"sha256":")" + kHashA + R"("}})"), false},
        RecordCase{"ShortHash", Record(R"({"a":{"size":1,"sha256":"abc"}})"), false},
        RecordCase{"UpperCaseHash", Record(R"({"a":{"size":1,"sha256":")" + std::string(64, 'A') + R"("}})"), false},
        RecordCase{"ParentFolderPath", Record(R"({"../etc/passwd":{"size":1,"sha256":")" + kHashA + R"("}})"), false},
        RecordCase{"AbsolutePath", Record(R"({"/etc/passwd":{"size":1,"sha256":")" + kHashA + R"("}})"), false},
        RecordCase{"NewlineInPath", Record(R"({"a\r\nDELE b":{"size":1,"sha256":")" + kHashA + R"("}})"), false},
        RecordCase{"RecordNamesItself", Record(R"({".kestrune-publish.json":{"size":1,"sha256":")" + kHashA + R"("}})"),
                   false},
        RecordCase{"HugeInput", std::string(kMaxRecordBytes + 1, ' '), false}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(ManifestTest, WrittenRecordReadsBackTheSame)
{
    const Manifest manifest = {{"index.htm", {17, kHashA}},
                               {"media/clip with space.mp4", {1ull << 40, std::string(64, 'b')}},
                               {"ünïcode/é.htm", {0, std::string(64, 'c')}}};
    EXPECT_EQ(ParseManifest(SerializeManifest(manifest)), manifest);
    const std::vector<std::string> pending = {"a", "b/c.htm"};
    EXPECT_EQ(ParsePending(SerializePending(pending)), pending);
    EXPECT_FALSE(ParsePending(SerializeManifest(manifest)).has_value()) << "one record read as the other";
    const HashCache cache = {{"a.htm", {{2049, 77, 5, -1, 1700000000123456789}, kHashA}}};
    EXPECT_EQ(ParseHashCache(SerializeHashCache(cache)), cache);
    EXPECT_FALSE(ParseHashCache(SerializeManifest(manifest)).has_value());
}

TEST(ManifestTest, PathsThatCannotTravelAreUnsafe)
{
    EXPECT_TRUE(IsSafeRelativePath("a/b c/d.htm"));
    EXPECT_TRUE(IsSafeRelativePath("\xC3\xA9t\xC3\xA9.htm"));
    for (const char* bad :
         {"", "/a", "a/", "a//b", "./a", "a/../b", "a\\b", "a\tb", "\xE9t\xE9.htm", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
}

// ---------------------------------------------------------------------------------
// Signature Version 4, against AWS's published examples

struct SigningCase
{
    const char* name;
    SigV4Request request;
    SigV4Key key;
    const char* amzDate;
    const char* authorization;
};

const SigV4Key kSuiteKey = {"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "us-east-1", "service"};
const char kEmpty[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

SigV4Request SuiteRequest(const char* method, const char* path,
                          std::vector<std::pair<std::string, std::string>> query = {},
                          std::vector<std::pair<std::string, std::string>> extraHeaders = {},
                          std::string payloadSha = kEmpty)
{
    SigV4Request r;
    r.method = method;
    r.encodedPath = path;
    r.query = std::move(query);
    r.headers = {{"Host", "example.amazonaws.com"}, {"X-Amz-Date", "20150830T123600Z"}};
    r.headers.insert(r.headers.end(), extraHeaders.begin(), extraHeaders.end());
    r.payloadSha256Hex = std::move(payloadSha);
    return r;
}

std::string Auth(const char* signedHeaders, const char* signature)
{
    return std::string("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
                       "SignedHeaders=") +
           signedHeaders + ", Signature=" + signature;
}

class SigV4Test : public ::testing::TestWithParam<SigningCase>
{
};

TEST_P(SigV4Test, MatchesThePublishedSignature)
{
    const SigningCase& c = GetParam();
    EXPECT_EQ(SigV4Authorization(c.request, c.key, c.amzDate), c.authorization);
}

std::vector<SigningCase> SigningCases()
{
    const std::string unreserved = "-._~0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static std::vector<std::string> auths = {
        Auth("host;x-amz-date", "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31"),
        Auth("host;my-header1;x-amz-date", "c9d5ea9f3f72853aea855b47ea873832890dbdd183b4468f858259531a5138ea"),
        Auth("host;my-header1;my-header2;x-amz-date",
             "acc3ed3afb60bb290fc8d2dd0098b9911fcaa05412b367055dee359757a9c736"),
        Auth("host;x-amz-date", "07ef7494c76fa4850883e2b006601f940f8a34d404d0cfa977f52a65bbf5f24f"),
        Auth("host;x-amz-date", "8318018e0b0f223aa2bbf98705b62bb787dc9c0e678f255a891fd03141be5d85"),
        Auth("host;x-amz-date", "b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500"),
        Auth("host;x-amz-date", "9c3e54bfcdf0b19771a7f523ee5669cdf59bc7cc0884027167c21bb143a40197"),
        Auth("host;x-amz-date", "2cdec8eed098649ff3a119c94853b13c643bcf08f8b0a1d91e12c9027818dd04"),
        Auth("host;x-amz-date", "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b"),
        Auth("host;my-header1;x-amz-date", "cdbc9802e29d2942e5e10b5bccfdd67c5f22c7c4e8ae67b53629efa58b974b7d"),
        Auth("host;x-amz-date", "28038455d6de14eafc1f9222cf5aa6f1a96197d7deb8263271d420d138af7f11"),
        Auth("host;x-amz-date", "66c82657c86e26fb25238d0e69f011edc4c6df5ae71119d7cb98ed9b87393c1e"),
        Auth("content-type;host;x-amz-date", "ff11897932ad3f4e8b18135d722051e5ac45fc38421b1da7b9d196a0fe09473a"),
    };
    const SigV4Key s3Key = {"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "us-east-1", "s3"};
    SigV4Request getObject;
    getObject.method = "GET";
    getObject.encodedPath = "/test.txt";
    getObject.headers = {{"Host", "examplebucket.s3.amazonaws.com"},
                         {"Range", "bytes=0-9"},
                         {"x-amz-content-sha256", kEmpty},
                         {"x-amz-date", "20130524T000000Z"}};
    getObject.payloadSha256Hex = kEmpty;
    const std::string putBody = "Welcome to Amazon S3.";
    const std::string putSha = HexOf(Sha256(putBody));
    SigV4Request putObject;
    putObject.method = "PUT";
    putObject.encodedPath = "/" + PercentEncode("test$file.text", "/");
    putObject.headers = {{"Host", "examplebucket.s3.amazonaws.com"},
                         {"Date", "Fri, 24 May 2013 00:00:00 GMT"},
                         {"x-amz-date", "20130524T000000Z"},
                         {"x-amz-storage-class", "REDUCED_REDUNDANCY"},
                         {"x-amz-content-sha256", putSha}};
    putObject.payloadSha256Hex = putSha;

    return {
        {"GetVanilla", SuiteRequest("GET", "/"), kSuiteKey, "20150830T123600Z", auths[0].c_str()},
        {"GetHeaderKeyDuplicate",
         SuiteRequest("GET", "/", {}, {{"My-Header1", "value2"}, {"My-Header1", "value2"}, {"My-Header1", "value1"}}),
         kSuiteKey, "20150830T123600Z", auths[1].c_str()},
        {"GetHeaderValueTrim",
         SuiteRequest("GET", "/", {}, {{"My-Header1", " value1"}, {"My-Header2", " \"a   b   c\""}}), kSuiteKey,
         "20150830T123600Z", auths[2].c_str()},
        {"GetUnreserved", SuiteRequest("GET", ("/" + unreserved).c_str()), kSuiteKey, "20150830T123600Z",
         auths[3].c_str()},
        {"GetUtf8", SuiteRequest("GET", ("/" + PercentEncode("\xE1\x88\xB4", "/")).c_str()), kSuiteKey,
         "20150830T123600Z", auths[4].c_str()},
        {"GetVanillaQueryOrderKeyCase", SuiteRequest("GET", "/", {{"Param2", "value2"}, {"Param1", "value1"}}),
         kSuiteKey, "20150830T123600Z", auths[5].c_str()},
        {"GetVanillaQueryUnreserved", SuiteRequest("GET", "/", {{unreserved, unreserved}}), kSuiteKey,
         "20150830T123600Z", auths[6].c_str()},
        {"GetVanillaUtf8Query", SuiteRequest("GET", "/", {{"\xE1\x88\xB4", "bar"}}), kSuiteKey, "20150830T123600Z",
         auths[7].c_str()},
        {"PostVanilla", SuiteRequest("POST", "/"), kSuiteKey, "20150830T123600Z", auths[8].c_str()},
        {"PostHeaderValueCase", SuiteRequest("POST", "/", {}, {{"My-Header1", "VALUE1"}}), kSuiteKey,
         "20150830T123600Z", auths[9].c_str()},
        {"PostVanillaQuery", SuiteRequest("POST", "/", {{"Param1", "value1"}}), kSuiteKey, "20150830T123600Z",
         auths[10].c_str()},
        {"PostVanillaQueryNonunreserved", SuiteRequest("POST", "/", {{"@#$%^", ""}, {"+", "/,?><`\";:\\|][{}"}}),
         kSuiteKey, "20150830T123600Z", auths[11].c_str()},
        {"PostXWwwFormUrlencoded",
         SuiteRequest("POST", "/", {}, {{"Content-Type", "application/x-www-form-urlencoded"}},
                      HexOf(Sha256("Param1=value1"))),
         kSuiteKey, "20150830T123600Z", auths[12].c_str()},
        {"S3GetObject", getObject, s3Key, "20130524T000000Z",
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
         "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
         "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
        {"S3PutObject", putObject, s3Key, "20130524T000000Z",
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
         "SignedHeaders=date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class, "
         "Signature=98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd"},
    };
}

INSTANTIATE_TEST_SUITE_P(PublishedExamples, SigV4Test, ::testing::ValuesIn(SigningCases()),
                         [](const ::testing::TestParamInfo<SigningCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SigV4Test, StringToSignOfTheS3Example)
{
    SigV4Request r;
    r.method = "GET";
    r.encodedPath = "/test.txt";
    r.headers = {{"Host", "examplebucket.s3.amazonaws.com"},
                 {"Range", "bytes=0-9"},
                 {"x-amz-content-sha256", kEmpty},
                 {"x-amz-date", "20130524T000000Z"}};
    r.payloadSha256Hex = kEmpty;
    EXPECT_EQ(SigV4StringToSign(r, {"AKIAIOSFODNN7EXAMPLE", "x", "us-east-1", "s3"}, "20130524T000000Z"),
              "AWS4-HMAC-SHA256\n20130524T000000Z\n20130524/us-east-1/s3/aws4_request\n"
              "7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972");
}

} // namespace
} // namespace kestrune::publish
