// FTP and FTPS (explicit TLS for the login and the files). RNFR/RNTO replaces the old
// file in one step. A certificate no authority of this computer vouches for is shown
// to the user once, and its key pinned for the run when the user trusts it.

#include "publish/CurlFileTransport.h"
#include "publish/Digest.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace kestrune::publish {
namespace {

// The certificate the TLS handshake on this thread is looking at; set around each
// FTPS request, read by OpenSSL's verify hook.
thread_local CertificateInfo* tlsSeen = nullptr;

int OnVerify(int ok, X509_STORE_CTX* store)
{
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (tlsSeen && leaf) {
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(X509_get0_pubkey(leaf), &der);
        if (length > 0) {
            tlsSeen->pin = "sha256//" + Base64(Sha256(std::string_view(reinterpret_cast<const char*>(der), length)));
            OPENSSL_free(der);
        }
        char subject[256] = {};
        X509_NAME_oneline(X509_get_subject_name(leaf), subject, sizeof subject);
        tlsSeen->subject = subject;
    }
    return ok;
}

CURLcode OnSslContext(CURL*, void* context, void*)
{
    auto* ssl = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_verify(ssl, SSL_CTX_get_verify_mode(ssl), &OnVerify);
    return CURLE_OK;
}

class FtpTransport final : public CurlFileTransport
{
public:
    FtpTransport(const Destination& destination, const Credentials& credentials, PublishReporter& reporter)
        : CurlFileTransport(destination, credentials, reporter), m_pin(credentials.tlsPin)
    {
    }

    std::string TrustedPin() const override { return m_pin != m_credentials.tlsPin ? m_pin : std::string(); }

private:
    const char* Scheme() const override { return "ftp"; }

    void PrepareLogin(CURL* h) override
    {
        if (!m_credentials.password.empty())
            curl_easy_setopt(h, CURLOPT_PASSWORD, m_credentials.password.c_str());
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
        if (m_destination.protocol != Protocol::Ftps)
            return;
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        // TLS 1.2 at most: under 1.3 the server's session tickets can still be in
        // flight on an upload's data connection when it closes, and vsftpd then
        // fails the upload ("426 Failure reading network stream").
        curl_easy_setopt(h, CURLOPT_SSLVERSION,
                         static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext);
        if (!m_credentials.caFile.empty())
            curl_easy_setopt(h, CURLOPT_CAINFO, m_credentials.caFile.c_str());
        if (!m_pin.empty()) {
            // The user confirmed this key: it stands in for the authorities.
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
            curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, m_pin.c_str());
        }
    }

    RemoteStatus Attempt(const std::function<RemoteStatus()>& request) override
    {
        CertificateInfo seen;
        seen.host = m_destination.host;
        seen.port = m_port;
        tlsSeen = &seen;
        RemoteStatus status = request();
        tlsSeen = nullptr;
        if (status.kind != RemoteStatus::Kind::Untrusted || m_destination.protocol != Protocol::Ftps ||
            !m_pin.empty() || seen.pin.empty() || m_askedCertificate)
            return status;
        m_askedCertificate = true;
        if (!m_reporter.TrustCertificate(seen))
            return RemoteStatus{RemoteStatus::Kind::Untrusted,
                                {res::IDS_PUB_CERT_NOT_TRUSTED, {m_destination.host, seen.pin}}};
        m_pin = seen.pin;
        tlsSeen = &seen;
        status = request();
        tlsSeen = nullptr;
        return status;
    }

    void AddPlaceSteps(CurlList& after, const std::string& path, const std::string& part, bool) const override
    {
        // The transfer left us in the file's folder.
        after.Add("RNFR " + RemoteBaseName(part));
        after.Add("RNTO " + RemoteBaseName(path));
    }

    void SetRemoval(CurlList& commands, const std::string& path, bool folder) override
    {
        curl_easy_setopt(m_easy.Handle(), CURLOPT_URL, FolderUrl(RemoteParent(path)).c_str());
        commands.Add((folder ? "RMD " : "DELE ") + RemoteBaseName(path));
        curl_easy_setopt(m_easy.Handle(), CURLOPT_POSTQUOTE, commands.Get());
    }

    void SetExistenceCheck() override { curl_easy_setopt(m_easy.Handle(), CURLOPT_NOBODY, 1L); }

    // A folder that does not exist yet cannot be entered, and a missing file cannot be
    // read: 550 either way.
    bool AnswerSaysMissing() const override { return m_easy.ResponseCode() == 550; }

    void Classify(CURLcode code, RemoteStatus& status) override
    {
        const long reply = m_easy.ResponseCode();
        if (!m_easy.LastReply().empty() && reply >= 400)
            status.message = m_easy.ErrorMessage(code, true);
        if (status.kind == RemoteStatus::Kind::Cancelled)
            return;
        if (code == CURLE_USE_SSL_FAILED) {
            status.kind = RemoteStatus::Kind::Failed;
            status.message = {res::IDS_PUB_NO_TLS, {m_destination.host}};
        } else if (reply == 530) {
            status.kind = RemoteStatus::Kind::LoginFailed;
        } else if (code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
            status.message = {res::IDS_PUB_PIN_MISMATCH, {m_destination.host}};
        } else if (status.kind == RemoteStatus::Kind::Failed && reply >= 400 && reply < 500) {
            // A 4xx reply is the server's "try again later".
            status.kind = RemoteStatus::Kind::Transient;
        }
    }

    std::string m_pin;
    bool m_askedCertificate = false;
};

} // namespace

std::unique_ptr<Transport> MakeFtpTransport(const Destination& destination, const Credentials& credentials,
                                            PublishReporter& reporter)
{
    return std::make_unique<FtpTransport>(destination, credentials, reporter);
}

} // namespace kestrune::publish
