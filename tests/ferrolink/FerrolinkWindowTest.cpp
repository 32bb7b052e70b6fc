// Ferrolink's window driven as a person would, with the questions answered through
// its prompter and the keyring replaced by one in memory, publishing to real servers
// on 127.0.0.1.

#include "TestServers.h"

#include "ferrolink/FerrolinkPrompter.h"
#include "ferrolink/FerrolinkWindow.h"
#include "publish/Destination.h"
#include "publish/Manifest.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include <sys/stat.h>

using namespace kestrune;
using namespace kestrune::ferrolink;
using kestrune::publish::test::FilesUnder;
using kestrune::publish::test::ReadFile;
using kestrune::publish::test::SftpServer;
using kestrune::publish::test::WriteFile;
using kestrune::test::TempDir;
namespace id = kestrune::res::ctl::ferrolink;

const QString kGermanModule = QStringLiteral(KESTRUNE_BIN_DIR "/LanDEU/LDravellin.DLL");

namespace {

class RecordingPrompter final : public FerrolinkPrompter
{
public:
    MessageAnswer Message(QWidget*, res::StringId stringId, const QString& text, BoxIcon,
                          MessageButtons buttons) override
    {
        asked.push_back(stringId);
        texts.push_back(text);
        if (onMessage)
            onMessage(stringId);
        if (buttons == MessageButtons::Ok)
            return MessageAnswer::Ok;
        const auto answer = answers.find(stringId);
        return answer == answers.end() ? MessageAnswer::Yes : answer->second;
    }
    std::optional<QString> AskSecret(QWidget*, const QString&) override
    {
        ++secretQuestions;
        return secret;
    }
    QString OpenFile(QWidget*, const QString&) override { return {}; }

    bool Saw(int stringId) const { return std::find(asked.begin(), asked.end(), stringId) != asked.end(); }
    QString All() const { return texts.join(QLatin1Char('\n')); }

    std::map<int, MessageAnswer> answers; // questions not listed are answered Yes
    std::function<void(int stringId)> onMessage;
    std::vector<int> asked;
    QStringList texts;
    int secretQuestions = 0;
    std::optional<QString> secret = QString(); // nothing: the question is closed
};

class MemoryStore final : public SecretStore
{
public:
    Status Read(const QString& key, QString& secret) override
    {
        if (onRead)
            onRead();
        if (unavailable)
            return Status::Unavailable;
        if (!secrets.count(key))
            return Status::NotFound;
        secret = secrets[key];
        return Status::Ok;
    }
    Status Write(const QString& key, const QString& secret) override
    {
        if (unavailable)
            return Status::Unavailable;
        secrets[key] = secret;
        return Status::Ok;
    }
    Status Remove(const QString& key) override
    {
        secrets.erase(key);
        return unavailable ? Status::Unavailable : Status::Ok;
    }
    bool unavailable = false;
    std::map<QString, QString> secrets;
    std::function<void()> onRead; // stands for a keyring that runs the event loop (an unlock dialog)
};

} // namespace

class FerrolinkWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempDir> home_;
    QString site_;
    QString ini_;

    static void Fill(FerrolinkWindow& w, int control, const QString& text)
    {
        Control<QLineEdit>(&w, control)->setText(text);
    }
    static void Click(FerrolinkWindow& w, int control)
    {
        auto* button = Control<QAbstractButton>(&w, control);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void PublishAndWait(FerrolinkWindow& w)
    {
        Click(w, id::kPublish);
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
    }
    // The SFTP server's "www" folder, logging in as "nobody" with the server's key
    // (or, without it, with whatever password is typed).
    static void FillSftp(FerrolinkWindow& w, const SftpServer& server, bool withKey)
    {
        Control<QComboBox>(&w, id::kProtocol)->setCurrentIndex(0); // SFTP
        Fill(w, id::kHost, QStringLiteral("127.0.0.1"));
        Fill(w, id::kPort, QString::number(server.port()));
        Fill(w, id::kUser, QStringLiteral("nobody"));
        Fill(w, id::kFolder, QString::fromStdString(server.storage("www")));
        Fill(w, id::kKeyFile, withKey ? QString::fromStdString(server.clientKey()) : QString());
    }
    // The keyring entry of a server: its URL without the folder.
    static QString SecretKeyOf(publish::Protocol protocol, int port, const std::string& user)
    {
        publish::Destination d;
        d.protocol = protocol;
        d.host = "127.0.0.1";
        d.port = port;
        d.user = user;
        return QString::fromStdString(publish::DestinationUrl(d));
    }
    // The FTPS server's "www" folder as its anonymous user.
    static void FillFtps(FerrolinkWindow& w, const publish::test::FtpServer& server)
    {
        Control<QComboBox>(&w, id::kProtocol)->setCurrentIndex(1); // FTPS
        Fill(w, id::kHost, QStringLiteral("127.0.0.1"));
        Fill(w, id::kPort, QString::number(server.port()));
        Fill(w, id::kUser, QStringLiteral("anonymous"));
        Fill(w, id::kFolder, QStringLiteral("site/www"));
    }
    void TrustSftp(const SftpServer& server)
    {
        WriteFile(home_->path() + "/.ssh/known_hosts", server.knownHostsLine() + "\n");
    }
    void ExpectServerHoldsSite(const std::map<std::string, std::string>& remote)
    {
        std::map<std::string, std::string> files = remote;
        QVERIFY(files.count(publish::kManifestName));
        files.erase(publish::kManifestName);
        QVERIFY(files == FilesUnder(site_.toStdString()));
    }

private slots:
    void initTestCase()
    {
        // Nothing of this test may reach the user's own settings.
        const QString settings = QDir::tempPath() + QStringLiteral("/kestrune-ferrolink-test-settings");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    }

    void init()
    {
        home_ = std::make_unique<TempDir>();
        qputenv("HOME", QByteArray::fromStdString(home_->path()));
        qunsetenv("SSH_AUTH_SOCK");
        site_ = QString::fromStdString(home_->path() + "/site");
        ini_ = QString::fromStdString(home_->path() + "/ferrolink.ini");
        WriteFile(home_->path() + "/site/index.htm", "<html>home</html>\n");
        WriteFile(home_->path() + "/site/media/clip.mp4", std::string(200 * 1024, 'c'));
    }

    // SFTP with a key: the unknown server's fingerprint is shown and, once trusted,
    // remembered in known_hosts; the destination is saved without a secret; a second
    // publish asks nothing and sends nothing.
    void sftpTrustsTheHostOncePublishesThenSendsNothing()
    {
        SftpServer server;
        QVERIFY(server.running());
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        FerrolinkWindow w(site_, settings, prompter, store);
        Fill(w, id::kName, QStringLiteral("web"));
        FillSftp(w, server, true);
        Click(w, id::kSave);
        QCOMPARE(Control<QComboBox>(&w, id::kSaved)->currentText(), QStringLiteral("web"));

        // Test Connection meets the unknown server first; the publish then asks nothing.
        Click(w, id::kTest);
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
        QCOMPARE(prompter.asked, (std::vector<int>{res::IDS_FERRO_UNKNOWN_HOST, res::IDS_FERRO_TEST_OK}));
        QVERIFY(prompter.All().contains(QString::fromStdString(server.fingerprint())));
        QVERIFY(server.files("www").empty());

        prompter.asked.clear();
        prompter.texts.clear();
        PublishAndWait(w);
        QCOMPARE(prompter.asked, std::vector<int>{res::IDS_FERRO_DONE});
        QVERIFY2(prompter.texts.back().contains(QStringLiteral("Uploaded: 2 (")), qPrintable(prompter.texts.back()));
        ExpectServerHoldsSite(server.files("www"));
        QCOMPARE(QString::fromStdString(ReadFile(home_->path() + "/.ssh/known_hosts")),
                 QString::fromStdString(server.knownHostsLine()));
        QCOMPARE(prompter.secretQuestions, 0);
        QVERIFY(store.secrets.empty());

        prompter.asked.clear();
        prompter.texts.clear();
        PublishAndWait(w);
        QCOMPARE(prompter.asked, std::vector<int>{res::IDS_FERRO_DONE});
        QVERIFY2(prompter.texts.back().contains(QStringLiteral("Uploaded: 0 (")), qPrintable(prompter.texts.back()));
        QVERIFY(prompter.texts.back().contains(QStringLiteral("Unchanged: 2")));
        ExpectServerHoldsSite(server.files("www"));
    }

    // A publish that cannot log in or may not trust the server ends with the failure
    // shown, never the summary, nothing on the server, and the password kept in the
    // keyring as it was (a typed one that did not work never replaces it).
    void failuresAreShownNotSuccess_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("knownBefore");
        QTest::addColumn<bool>("changeKey");
        QTest::addColumn<bool>("trustAnswer");
        QTest::addColumn<bool>("hostQuestion");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("failure");
        const int publish = id::kPublish;
        // Each of these fails before a file was sent.
        const int failed = res::IDS_FERRO_FAILED_NOTHING_SENT;
        QTest::newRow("wrong password") << false << true << false << true << false << publish << failed;
        QTest::newRow("unknown host refused") << true << false << false << false << true << publish << failed;
        QTest::newRow("changed host key") << true << true << true << true << false << publish << failed;
        QTest::newRow("test, wrong password")
            << false << true << false << true << false << id::kTest << int(res::IDS_FERRO_TEST_FAILED);
    }
    void failuresAreShownNotSuccess()
    {
        QFETCH(bool, withKey);
        QFETCH(bool, knownBefore);
        QFETCH(bool, changeKey);
        QFETCH(bool, trustAnswer);
        QFETCH(bool, hostQuestion);
        QFETCH(int, button);
        QFETCH(int, failure);
        SftpServer server;
        QVERIFY(server.running());
        if (knownBefore)
            TrustSftp(server);
        if (changeKey)
            QVERIFY(server.changeHostKey());
        const std::string knownHosts = knownBefore ? ReadFile(home_->path() + "/.ssh/known_hosts") : "";
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        prompter.answers[res::IDS_FERRO_UNKNOWN_HOST] = trustAnswer ? MessageAnswer::Yes : MessageAnswer::No;
        MemoryStore store;
        store.secrets[SecretKeyOf(publish::Protocol::Sftp, server.port(), "nobody")] = QStringLiteral("kept-password");
        const std::map<QString, QString> kept = store.secrets;
        FerrolinkWindow w(site_, settings, prompter, store);
        FillSftp(w, server, withKey);
        Control<QCheckBox>(&w, id::kRemember)->setChecked(true);
        if (!withKey)
            Fill(w, id::kPassword, QStringLiteral("wrong-password"));

        Click(w, button);
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
        QCOMPARE(prompter.Saw(res::IDS_FERRO_UNKNOWN_HOST), hostQuestion);
        QVERIFY2(!prompter.Saw(res::IDS_FERRO_DONE) && !prompter.Saw(res::IDS_FERRO_TEST_OK),
                 qPrintable(prompter.All()));
        QCOMPARE(prompter.asked.back(), failure);
        QVERIFY(!prompter.All().contains(QStringLiteral("wrong-password")));
        QVERIFY(store.secrets == kept);
        QVERIFY(server.files("www").empty());
        // A refused or changed key is not written to known_hosts.
        const std::string knownHostsFile = home_->path() + "/.ssh/known_hosts";
        const std::string after = std::filesystem::exists(knownHostsFile) ? ReadFile(knownHostsFile) : "";
        QCOMPARE(QString::fromStdString(after), QString::fromStdString(knownHosts));
    }

    // Files gone from the site are listed before anything happens; No keeps them on
    // the server, Yes removes them.
    void removalsAreListedAndNeedConsent()
    {
        SftpServer server;
        QVERIFY(server.running());
        TrustSftp(server);
        WriteFile(site_.toStdString() + "/old.htm", "gone soon\n");
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        FerrolinkWindow w(site_, settings, prompter, store);
        FillSftp(w, server, true);
        PublishAndWait(w);
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_DONE));
        QVERIFY(server.files("www").count("old.htm"));

        // A changed page rides along: refusing the removals leaves it unsent too, as
        // the message says.
        std::filesystem::remove(site_.toStdString() + "/old.htm");
        WriteFile(site_.toStdString() + "/index.htm", "<html>home, changed</html>\n");
        Control<QCheckBox>(&w, id::kRemoveDeleted)->setChecked(true);
        prompter.answers[res::IDS_FERRO_CONFIRM_REMOVE] = MessageAnswer::No;
        PublishAndWait(w);
        QVERIFY(prompter.Saw(res::IDS_FERRO_CONFIRM_REMOVE));
        QVERIFY(prompter.All().contains(QStringLiteral("old.htm")));
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_REMOVAL_REFUSED));
        QCOMPARE(prompter.texts.back(), LoadResString(res::IDS_FERRO_REMOVAL_REFUSED));
        QVERIFY(server.files("www").count("old.htm"));
        QCOMPARE(QString::fromStdString(server.files("www").at("index.htm")), QStringLiteral("<html>home</html>\n"));

        prompter.answers[res::IDS_FERRO_CONFIRM_REMOVE] = MessageAnswer::Yes;
        PublishAndWait(w);
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_DONE));
        QVERIFY(prompter.texts.back().contains(QStringLiteral("Uploaded: 1 (")));
        QVERIFY(prompter.texts.back().contains(QStringLiteral("Removed: 1")));
        ExpectServerHoldsSite(server.files("www"));
    }

    // Cancel, or Close (the button or the window's close box), while the run is sending
    // (the server takes a file in about two seconds): "Stopping..." until the run has
    // ended, never a success; Cancel keeps the window, Close then closes it. The next
    // run completes the site.
    void stopMidRunThenTheNextRunCompletes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Cancel") << QStringLiteral("cancel") << false;
        QTest::newRow("Close") << QStringLiteral("close") << true;
        QTest::newRow("close box") << QStringLiteral("close box") << true;
    }
    void stopMidRunThenTheNextRunCompletes()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        publish::test::FtpServer server(true, 2 << 20);
        QVERIFY(server.running());
        WriteFile(site_.toStdString() + "/big.bin", std::string(4 << 20, 'b'));
        for (int i = 0; i < 20; ++i)
            WriteFile(site_.toStdString() + "/z/page" + std::to_string(i) + ".htm", "page\n");
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        auto w = std::make_unique<FerrolinkWindow>(site_, settings, prompter, store);
        w->show();
        Fill(*w, id::kName, QStringLiteral("slow"));
        FillFtps(*w, server);
        Fill(*w, id::kPassword, QString::fromStdString(server.password()));
        Click(*w, id::kSave);

        Click(*w, id::kPublish);
        QTRY_VERIFY_WITH_TIMEOUT(w->StatusText().contains(QStringLiteral("big.bin")), 30000);
        if (how == QLatin1String("cancel"))
            Click(*w, id::kCancel);
        else if (how == QLatin1String("close"))
            Click(*w, id::kClose);
        else
            w->close();
        QVERIFY(w->IsBusy());
        QVERIFY(w->isVisible());
        QVERIFY2(w->StatusText().startsWith(LoadResString(res::IDS_STOPPING)), qPrintable(w->StatusText()));
        QTRY_VERIFY_WITH_TIMEOUT(!w->IsBusy(), 60000);
        QVERIFY2(!prompter.Saw(res::IDS_FERRO_DONE) && !prompter.Saw(res::IDS_FERRO_FAILED),
                 qPrintable(prompter.All()));
        QCOMPARE(w->isVisible(), !closes);
        if (closes) {
            QCOMPARE(w->result(), int(QDialog::Rejected));
            // Closing asked for no report.
            QCOMPARE(prompter.asked, std::vector<int>{res::IDS_FERRO_UNKNOWN_CERT});
            w = std::make_unique<FerrolinkWindow>(site_, settings, prompter, store);
        } else {
            QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_CANCELLED));
            QVERIFY(Control<QAbstractButton>(w.get(), id::kPublish)->isEnabled());
            QVERIFY(!Control<QAbstractButton>(w.get(), id::kCancel)->isEnabled());
        }
        QVERIFY(server.files("www").size() < FilesUnder(site_.toStdString()).size());

        Fill(*w, id::kPassword, QString::fromStdString(server.password()));
        PublishAndWait(*w);
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_DONE));
        ExpectServerHoldsSite(server.files("www"));
    }

    // Close while the keyring is still being read (its unlock dialog keeps the event
    // loop running): the window closes and nothing is started.
    void closeBeforeTheRunStartsNothing()
    {
        publish::test::FtpServer server(true);
        QVERIFY(server.running());
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        store.secrets[SecretKeyOf(publish::Protocol::Ftps, server.port(), "anonymous")] =
            QString::fromStdString(server.password());
        FerrolinkWindow w(site_, settings, prompter, store);
        w.show();
        FillFtps(w, server);
        store.onRead = [&w] { w.close(); };
        Click(w, id::kPublish);
        QVERIFY(!w.IsBusy());
        QVERIFY(!w.isVisible());
        QVERIFY(prompter.asked.empty());
        QVERIFY(server.files("www").empty());
    }

    // FTPS with a typed password and "remember" on: the password goes to the keyring
    // once the server has taken it (not while the run still asks about the server) and
    // nowhere else, the confirmed certificate is kept with the destination, and a
    // second window publishes without asking anything.
    void passwordGoesToTheKeyringOnly_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("test connection") << int(id::kTest);
        QTest::newRow("publish") << int(id::kPublish);
    }
    void passwordGoesToTheKeyringOnly()
    {
        QFETCH(int, button);
        publish::test::FtpServer server(true);
        QVERIFY(server.running());
        MemoryStore store;
        {
            QSettings settings(ini_, QSettings::IniFormat);
            RecordingPrompter prompter;
            std::vector<std::size_t> keptWhenAsked;
            prompter.onMessage = [&](int) { keptWhenAsked.push_back(store.secrets.size()); };
            FerrolinkWindow w(site_, settings, prompter, store);
            Fill(w, id::kName, QStringLiteral("ftps site"));
            FillFtps(w, server);
            Fill(w, id::kPassword, QString::fromStdString(server.password()));
            Control<QCheckBox>(&w, id::kRemember)->setChecked(true);
            Click(w, id::kSave);
            Click(w, button);
            QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
            QCOMPARE(prompter.asked,
                     (std::vector<int>{res::IDS_FERRO_UNKNOWN_CERT,
                                       button == id::kTest ? res::IDS_FERRO_TEST_OK : res::IDS_FERRO_DONE}));
            QVERIFY(prompter.All().contains(QString::fromStdString(server.pin())));
            QCOMPARE(keptWhenAsked, (std::vector<std::size_t>{0, 1}));
        }
        QCOMPARE(store.secrets.size(), std::size_t(1));
        QCOMPARE(store.secrets.begin()->second, QString::fromStdString(server.password()));
        const std::string saved = ReadFile(ini_.toStdString());
        QVERIFY2(saved.find(server.password()) == std::string::npos, saved.c_str());
        QVERIFY(saved.find(server.pin().substr(8)) != std::string::npos);

        WriteFile(home_->path() + "/site/index.htm", "<html>home, again</html>\n");
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        FerrolinkWindow w(site_, settings, prompter, store);
        QCOMPARE(Control<QLineEdit>(&w, id::kName)->text(), QStringLiteral("ftps site"));
        QVERIFY(Control<QLineEdit>(&w, id::kPassword)->text().isEmpty());
        PublishAndWait(w);
        QCOMPARE(prompter.asked, std::vector<int>{res::IDS_FERRO_DONE});
        QCOMPARE(prompter.secretQuestions, 0);
        ExpectServerHoldsSite(server.files("www"));
    }

    // Plain FTP: the warning comes first and No stops before any password is asked.
    // With no keyring service the password is asked at every publish, and the user is
    // told once why.
    void plainFtpWarnsAndWithoutAKeyringAsksEachTime()
    {
        publish::test::FtpServer server(false);
        QVERIFY(server.running());
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        prompter.secret = QString::fromStdString(server.password());
        MemoryStore store;
        store.unavailable = true;
        FerrolinkWindow w(site_, settings, prompter, store);
        Control<QComboBox>(&w, id::kProtocol)->setCurrentIndex(2); // plain FTP
        Fill(w, id::kHost, QStringLiteral("127.0.0.1"));
        Fill(w, id::kPort, QString::number(server.port()));
        Fill(w, id::kUser, QStringLiteral("anonymous"));
        Fill(w, id::kFolder, QStringLiteral("site/www"));
        Control<QCheckBox>(&w, id::kRemember)->setChecked(true);

        prompter.answers[res::IDS_FERRO_CLEARTEXT] = MessageAnswer::No;
        Click(w, id::kPublish);
        QVERIFY(!w.IsBusy());
        QCOMPARE(prompter.asked, std::vector<int>{res::IDS_FERRO_CLEARTEXT});
        QCOMPARE(prompter.secretQuestions, 0);

        prompter.answers.clear();
        PublishAndWait(w);
        QVERIFY(prompter.Saw(res::IDS_FERRO_NO_KEYRING));
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_DONE));
        PublishAndWait(w);
        QCOMPARE(prompter.secretQuestions, 2);
        QCOMPARE(std::count(prompter.asked.begin(), prompter.asked.end(), int(res::IDS_FERRO_NO_KEYRING)), 1);
        ExpectServerHoldsSite(server.files("www"));
    }

    // Empty fields say what goes in them, and the line under the form explains the
    // field that has the focus, as the chosen protocol reads it (the folder above all:
    // from the server's root for SFTP, from the login folder for FTP).
    void emptyFieldsExplainThemselves_data()
    {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("placeholder");
        QTest::addColumn<int>("help");
        const int sftp = 0, ftp = 2, s3 = 3;
        QTest::newRow("sftp folder") << sftp << id::kFolder << int(res::IDS_FERRO_FOLDER_PLACEHOLDER_SFTP)
                                     << int(res::IDS_FERRO_HELP_FOLDER_SFTP);
        QTest::newRow("ftp folder") << ftp << id::kFolder << int(res::IDS_FERRO_FOLDER_PLACEHOLDER_FTP)
                                    << int(res::IDS_FERRO_HELP_FOLDER_FTP);
        QTest::newRow("s3 folder") << s3 << id::kFolder << int(res::IDS_FERRO_FOLDER_PLACEHOLDER_S3)
                                   << int(res::IDS_FERRO_HELP_FOLDER_S3);
        QTest::newRow("server") << sftp << id::kHost << int(res::IDS_FERRO_HOST_PLACEHOLDER)
                                << int(res::IDS_FERRO_HELP_HOST);
        QTest::newRow("bucket") << s3 << id::kHost << int(res::IDS_FERRO_BUCKET_PLACEHOLDER)
                                << int(res::IDS_FERRO_HELP_BUCKET);
        QTest::newRow("user") << ftp << id::kUser << int(res::IDS_FERRO_USER_PLACEHOLDER)
                              << int(res::IDS_FERRO_HELP_USER);
        QTest::newRow("key id") << s3 << id::kUser << int(res::IDS_FERRO_KEY_ID_PLACEHOLDER)
                                << int(res::IDS_FERRO_HELP_KEY_ID);
    }
    void emptyFieldsExplainThemselves()
    {
        QFETCH(int, protocol);
        QFETCH(int, field);
        QFETCH(int, placeholder);
        QFETCH(int, help);
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        FerrolinkWindow w(site_, settings, prompter, store);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // With nothing saved, the list says so and the line explains it.
        QCOMPARE(Control<QComboBox>(&w, id::kSaved)->placeholderText(), LoadResString(res::IDS_FERRO_NO_SAVED));
        QTRY_COMPARE(w.FieldHelpText(), LoadResString(res::IDS_FERRO_HELP_SAVED));

        auto* edit = Control<QLineEdit>(&w, field);
        edit->setFocus();
        Control<QComboBox>(&w, id::kProtocol)->setCurrentIndex(protocol);
        QCOMPARE(edit->placeholderText(), LoadResString(static_cast<res::StringId>(placeholder)));
        QTRY_COMPARE(w.FieldHelpText(), LoadResString(static_cast<res::StringId>(help)));

        // For a look by eye: KESTRUNE_SHOT_DIR=/tmp/shots bin/test_ferrolink
        if (const QString shots = qEnvironmentVariable("KESTRUNE_SHOT_DIR"); !shots.isEmpty())
            QVERIFY(w.grab().save(shots + QStringLiteral("/ferrolink-%1.png")
                                              .arg(QTest::currentDataTag())
                                              .replace(QLatin1Char(' '), QLatin1Char('-'))));

        // The port names the protocol's own, and S3 has none to give.
        auto* port = Control<QLineEdit>(&w, id::kPort);
        QCOMPARE(port->isEnabled(), protocol != 3);
        if (protocol == 0)
            QVERIFY2(port->placeholderText().contains(QStringLiteral("22")), qPrintable(port->placeholderText()));
        if (protocol == 2)
            QVERIFY2(port->placeholderText().contains(QStringLiteral("21")), qPrintable(port->placeholderText()));
    }

    // Test Connection against a port nothing listens on answers at once with the
    // refusal first: no retries, no word of the publish record.
    void testConnectionOnAClosedPortSaysSoAtOnce()
    {
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        FerrolinkWindow w(site_, settings, prompter, store);
        const int closed = publish::test::FreePort();
        Control<QComboBox>(&w, id::kProtocol)->setCurrentIndex(2); // FTP
        prompter.answers[res::IDS_FERRO_CLEARTEXT] = MessageAnswer::Yes;
        Fill(w, id::kHost, QStringLiteral("127.0.0.1"));
        Fill(w, id::kPort, QString::number(closed));
        Fill(w, id::kUser, QStringLiteral("anna"));
        Fill(w, id::kPassword, QStringLiteral("secret"));
        Click(w, id::kTest);
        QVERIFY(w.StatusText().contains(QStringLiteral("127.0.0.1")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_TEST_FAILED));
        const QString refused = FormatResString(res::IDS_PUB_CONNECTION_REFUSED,
                                                QStringList{QStringLiteral("127.0.0.1:") + QString::number(closed)});
        const QString shown = prompter.texts.back();
        QVERIFY2(shown.contains(refused), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("publish record")), qPrintable(shown));
    }

    // With no password typed or saved, the server is reached first: a closed port is
    // told at once, with no password question; a server that answers then gets the
    // question once (FTPS) or none (SFTP with a key), and the run goes through. A
    // question closed without an answer ends the run without a word.
    void serverIsReachedBeforeThePasswordIsAsked_data()
    {
        QTest::addColumn<bool>("ftps");
        QTest::addColumn<int>("button");
        QTest::newRow("SFTP test") << false << int(id::kTest);
        QTest::newRow("SFTP publish") << false << int(id::kPublish);
        QTest::newRow("FTPS test") << true << int(id::kTest);
        QTest::newRow("FTPS publish") << true << int(id::kPublish);
    }
    void serverIsReachedBeforeThePasswordIsAsked()
    {
        QFETCH(bool, ftps);
        QFETCH(int, button);
        const bool test = button == id::kTest;
        SftpServer sftp;
        publish::test::FtpServer ftpsServer(true);
        QVERIFY(sftp.running() && ftpsServer.running());
        TrustSftp(sftp);
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        FerrolinkWindow w(site_, settings, prompter, store);
        const auto fill = [&] {
            if (ftps)
                FillFtps(w, ftpsServer);
            else
                FillSftp(w, sftp, true);
        };

        fill();
        Fill(w, id::kKeyFile, QString());
        const int closed = publish::test::FreePort();
        Fill(w, id::kPort, QString::number(closed));
        Click(w, button);
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
        QCOMPARE(prompter.secretQuestions, 0);
        QCOMPARE(prompter.asked.back(), int(test ? res::IDS_FERRO_TEST_FAILED : res::IDS_FERRO_FAILED_NOTHING_SENT));
        const QString refused = FormatResString(res::IDS_PUB_CONNECTION_REFUSED,
                                                QStringList{QStringLiteral("127.0.0.1:") + QString::number(closed)});
        QVERIFY2(prompter.texts.back().contains(refused), qPrintable(prompter.texts.back()));

        prompter.asked.clear();
        prompter.texts.clear();
        fill();
        if (ftps) {
            // The question closed: nothing is said and nothing is sent.
            prompter.secret.reset();
            Click(w, button);
            QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
            QCOMPARE(prompter.secretQuestions, 1);
            QVERIFY2(prompter.asked.empty(), qPrintable(prompter.All()));
            prompter.secret = QString::fromStdString(ftpsServer.password());
        }
        Click(w, button);
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
        QCOMPARE(prompter.secretQuestions, ftps ? 2 : 0);
        QCOMPARE(prompter.asked.back(), int(test ? res::IDS_FERRO_TEST_OK : res::IDS_FERRO_DONE));
        if (!test)
            ExpectServerHoldsSite(ftps ? ftpsServer.files("www") : sftp.files("www"));
    }

    // Failures our own code describes reach the user in the module's language, plain
    // words first; the connection library's English only follows them as the detail.
    void failuresSpeakTheModulesLanguage_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("storeRefused");
        QTest::newRow("English") << false << QStringLiteral("refused the connection")
                                 << QStringLiteral("The server refused to store or change the file");
        QTest::newRow("German") << true << QStringLiteral("hat die Verbindung abgewiesen")
                                << QStringLiteral("Der Server hat das Speichern oder Ändern der Datei abgelehnt");
    }
    void failuresSpeakTheModulesLanguage()
    {
        QFETCH(bool, german);
        QFETCH(QString, refused);
        QFETCH(QString, storeRefused);
        if (german)
            QVERIFY(RegisterLanguageModule(kGermanModule));
        const auto english = qScopeGuard([] { UnregisterLanguageModule(); });
        SftpServer server;
        QVERIFY(server.running());
        TrustSftp(server);
        QSettings settings(ini_, QSettings::IniFormat);
        RecordingPrompter prompter;
        MemoryStore store;
        FerrolinkWindow w(site_, settings, prompter, store);

        // Nothing listens on the port.
        Control<QComboBox>(&w, id::kProtocol)->setCurrentIndex(0); // SFTP
        Fill(w, id::kHost, QStringLiteral("127.0.0.1"));
        Fill(w, id::kPort, QString::number(publish::test::FreePort()));
        Fill(w, id::kUser, QStringLiteral("nobody"));
        Click(w, id::kTest);
        QTRY_VERIFY_WITH_TIMEOUT(!w.IsBusy(), 60000);
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_TEST_FAILED));
        QVERIFY2(prompter.texts.back().contains(refused), qPrintable(prompter.texts.back()));

        // The server may not replace a file: the failure names it in plain words.
        FillSftp(w, server, true);
        PublishAndWait(w);
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_DONE));
        WriteFile(site_.toStdString() + "/media/clip.mp4", std::string(100 * 1024, 'd'));
        const std::string locked = server.storage("www") + "/media";
        QCOMPARE(chmod(locked.c_str(), 0555), 0);
        const auto unlock = qScopeGuard([&] { chmod(locked.c_str(), 0755); });
        PublishAndWait(w);
        // Only that file was to be sent, so nothing reached the server.
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_FAILED_NOTHING_SENT));
        QString shown = prompter.texts.back();
        QVERIFY2(shown.contains(QStringLiteral("media/clip.mp4: ") + storeRefused), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("1 of 1")) && !shown.contains(QStringLiteral("1 von 1")),
                 qPrintable(shown));

        // With a second file that does go through, the server is partly updated and the
        // message says which file kept its previous state.
        WriteFile(site_.toStdString() + "/index.htm", "<html>home, changed again</html>\n");
        PublishAndWait(w);
        QCOMPARE(prompter.asked.back(), int(res::IDS_FERRO_FAILED));
        shown = prompter.texts.back();
        QVERIFY2(shown.contains(QStringLiteral("media/clip.mp4: ") + storeRefused), qPrintable(shown));
        QVERIFY2(shown.contains(german ? QStringLiteral("1 von 2") : QStringLiteral("1 of 2")), qPrintable(shown));
    }

    // The real keyring store on a machine without a keyring service: it says so (the
    // window then asks each time) and keeps the secret nowhere else, not in a file.
    void keychainWithoutAServiceKeepsNothing()
    {
        const std::string config = home_->path() + "/config";
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home_->path() + "/data"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString("unix:path=" + home_->path() + "/no-bus"));
        KeychainStore store;
        QCOMPARE(store.Write(QStringLiteral("sftp://me@127.0.0.1"), QStringLiteral("kept-secret")),
                 SecretStore::Status::Unavailable);
        QString secret;
        QCOMPARE(store.Read(QStringLiteral("sftp://me@127.0.0.1"), secret), SecretStore::Status::Unavailable);
        QVERIFY(secret.isEmpty());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_->path()))
            if (entry.is_regular_file())
                QVERIFY2(ReadFile(entry.path().string()).find("kept-secret") == std::string::npos,
                         entry.path().c_str());
    }
};

QTEST_MAIN(FerrolinkWindowTest)
#include "FerrolinkWindowTest.moc"
