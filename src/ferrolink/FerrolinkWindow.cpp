#include "ferrolink/FerrolinkWindow.h"

#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/DialogBuilder.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QSettings>
#include <QThread>
#include <QUrl>

#include <utility>

namespace kestrune::ferrolink {
namespace {

using namespace kestrune::publish;

namespace id = res::ctl::ferrolink;

const Protocol kProtocols[] = {Protocol::Sftp, Protocol::Ftps, Protocol::Ftp, Protocol::S3};

QString Size(std::uint64_t bytes)
{
    if (bytes >= 1ull << 20)
        return QString::number(double(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" MB");
    if (bytes >= 1ull << 10)
        return QString::number(double(bytes) / (1 << 10), 'f', 1) + QStringLiteral(" kB");
    return QString::number(bytes) + QStringLiteral(" B");
}

QString Duration(qint64 seconds)
{
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Answers the core's questions on the window's thread and passes progress along.
class WindowReporter final : public PublishReporter
{
public:
    explicit WindowReporter(FerrolinkWindow& window) : window_(window) {}

    bool ConfirmRemoval(const std::vector<std::string>& paths) override
    {
        QStringList list;
        for (std::size_t i = 0; i < paths.size() && i < 20; ++i)
            list << FromUtf8(paths[i]);
        if (paths.size() > 20)
            list << QStringLiteral("...");
        const bool yes = ask(res::IDS_FERRO_CONFIRM_REMOVE,
                             FillArgs(LoadResString(res::IDS_FERRO_CONFIRM_REMOVE), {list.join(QLatin1Char('\n'))}));
        removalsRefused = !yes;
        return yes;
    }

    bool TrustHostKey(const HostKeyInfo& key) override
    {
        const QString what = FromUtf8(key.host) + QStringLiteral(" (") + QString::number(key.port) +
                             QStringLiteral(")\n") + FromUtf8(key.keyType) + QLatin1Char(' ') +
                             FromUtf8(key.fingerprint);
        return ask(res::IDS_FERRO_UNKNOWN_HOST, FillArgs(LoadResString(res::IDS_FERRO_UNKNOWN_HOST), {what}));
    }

    bool TrustCertificate(const CertificateInfo& certificate) override
    {
        const QString what = FromUtf8(certificate.host) + QStringLiteral("\n") + FromUtf8(certificate.subject) +
                             QStringLiteral("\n") + FromUtf8(certificate.pin);
        return ask(res::IDS_FERRO_UNKNOWN_CERT, FillArgs(LoadResString(res::IDS_FERRO_UNKNOWN_CERT), {what}));
    }

    // The plan is made from what the server holds, so the login has worked by now.
    void Planned(const PublishPlan&) override { loggedIn = true; }

    void ReportProgress(const PublishProgress& p) override
    {
        // At most about ten updates a second reach the window.
        const auto now = std::chrono::steady_clock::now();
        const bool step = p.phase != last_.phase || p.filesDone != last_.filesDone || p.file != last_.file;
        if (!step && now - lastSent_ < std::chrono::milliseconds(100))
            return;
        lastSent_ = now;
        last_ = p;
        QMetaObject::invokeMethod(
            &window_, [w = &window_, p] { w->ShowProgress(p); }, Qt::QueuedConnection);
    }

    bool CancelRequested() override { return window_.CancelRequested(); }

    bool loggedIn = false;
    bool removalsRefused = false;

private:
    bool ask(int stringId, const QString& text)
    {
        bool answer = false;
        QMetaObject::invokeMethod(
            &window_, [&] { answer = window_.AskOnWindow(stringId, text); }, Qt::BlockingQueuedConnection);
        return answer;
    }

    FerrolinkWindow& window_;
    PublishProgress last_;
    std::chrono::steady_clock::time_point lastSent_{};
};

} // namespace

QString FillArgs(QString text, const QStringList& args)
{
    qsizetype from = 0;
    for (const QString& arg : args) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        text.replace(at, 2, arg);
        from = at + arg.size();
    }
    return text;
}

FerrolinkWindow::FerrolinkWindow(const QString& siteFolder, QSettings& settings, FerrolinkPrompter& prompter,
                                 SecretStore& store, QWidget* parent)
    : GradientDialog(parent), m_siteFolder(siteFolder), m_settings(settings), m_prompter(prompter), m_store(store)
{
    DialogBuilder builder;
    builder.Override(id::kSaved, [](const res::ControlTemplate&, QWidget* p) { return new QComboBox(p); });
    builder.Override(id::kProtocol, [](const res::ControlTemplate&, QWidget* p) { return new QComboBox(p); });
    builder.Override(id::kProgress, [](const res::ControlTemplate&, QWidget* p) {
        auto* bar = new QProgressBar(p);
        bar->setRange(0, 1000);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    });
    builder.Build(this, res::dlg::kFerrolink);
    OnInitDialog();

    m_saved = Control<QComboBox>(this, id::kSaved);
    m_protocol = Control<QComboBox>(this, id::kProtocol);
    m_bar = Control<QProgressBar>(this, id::kProgress);
    for (const Protocol p : kProtocols)
        m_protocol->addItem(QString::fromLatin1(ProtocolScheme(p)).toUpper());
    // A long path loses its middle rather than its end, the folder's own name.
    auto* site = Control<QLabel>(this, id::kSiteFolder);
    const QString shown = QDir::toNativeSeparators(siteFolder);
    site->setText(site->fontMetrics().elidedText(shown, Qt::ElideMiddle, site->width()));
    site->setToolTip(shown);
    Edit(id::kPassword)->setEchoMode(QLineEdit::Password);

    const auto button = [this](int control) { return Control<QAbstractButton>(this, control); };
    connect(button(id::kSave), &QAbstractButton::clicked, this, &FerrolinkWindow::OnSave);
    connect(button(id::kDelete), &QAbstractButton::clicked, this, &FerrolinkWindow::OnDelete);
    connect(button(id::kBrowseKey), &QAbstractButton::clicked, this, &FerrolinkWindow::OnBrowseKey);
    connect(button(id::kTest), &QAbstractButton::clicked, this, &FerrolinkWindow::OnTest);
    connect(button(id::kPublish), &QAbstractButton::clicked, this, &FerrolinkWindow::OnPublish);
    connect(button(id::kCancel), &QAbstractButton::clicked, this, &FerrolinkWindow::OnCancel);
    connect(button(id::kClose), &QAbstractButton::clicked, this, &FerrolinkWindow::reject);
    connect(m_protocol, &QComboBox::currentIndexChanged, this, &FerrolinkWindow::OnProtocolChosen);
    connect(m_saved, &QComboBox::currentIndexChanged, this, &FerrolinkWindow::OnSavedChosen);

    LoadSavedList(m_settings.value(QStringLiteral("LastDestination")).toString());
    OnProtocolChosen(m_protocol->currentIndex());
}

FerrolinkWindow::~FerrolinkWindow()
{
    if (!m_worker)
        return;
    // The worker may be waiting for an answer on this thread: keep answering (No to
    // every question) until it has stopped.
    m_closing = true;
    m_cancel = true;
    while (m_worker && !m_worker->wait(20))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete m_worker;
}

QLineEdit* FerrolinkWindow::Edit(int control) const
{
    return Control<QLineEdit>(const_cast<FerrolinkWindow*>(this), control);
}

QString FerrolinkWindow::StatusText() const
{
    auto* self = const_cast<FerrolinkWindow*>(this);
    return Control<QLabel>(self, id::kCurrentFile)->text() + QLatin1Char('\n') +
           Control<QLabel>(self, id::kCounts)->text();
}

void FerrolinkWindow::Tell(int stringId, BoxIcon icon, const QStringList& args)
{
    m_prompter.Message(this, stringId, FillArgs(LoadResString(stringId), args), icon, MessageButtons::Ok);
}

bool FerrolinkWindow::Ask(int stringId, BoxIcon icon, const QStringList& args)
{
    return m_prompter.Message(this, stringId, FillArgs(LoadResString(stringId), args), icon, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void FerrolinkWindow::reject()
{
    // A run (or the keyring before one) is stopped first; the window closes when it has.
    if (m_worker || m_preparing) {
        m_closeRequested = true;
        OnCancel();
        return;
    }
    GradientDialog::reject();
}

void FerrolinkWindow::LoadSavedList(const QString& select)
{
    const QSignalBlocker block(m_saved);
    m_saved->clear();
    m_settings.beginGroup(QStringLiteral("Destinations"));
    const QStringList names = m_settings.childGroups();
    m_settings.endGroup();
    m_saved->addItems(names);
    const int index = m_saved->findText(select);
    m_saved->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
    if (m_saved->currentIndex() >= 0)
        OnSavedChosen(m_saved->currentIndex());
}

std::optional<Destination> FerrolinkWindow::SavedDestination(const QString& name) const
{
    res::Message error;
    return ParseDestination(
        Utf8(m_settings.value(QStringLiteral("Destinations/") + name + QStringLiteral("/Url")).toString()), error);
}

void FerrolinkWindow::OnSavedChosen(int index)
{
    if (index < 0)
        return;
    const QString name = m_saved->itemText(index);
    Edit(id::kName)->setText(name);
    if (const std::optional<Destination> d = SavedDestination(name)) {
        for (int i = 0; i < 4; ++i)
            if (kProtocols[i] == d->protocol)
                m_protocol->setCurrentIndex(i);
        Edit(id::kHost)->setText(FromUtf8(d->host));
        Edit(id::kPort)->setText(d->port ? QString::number(d->port) : QString());
        Edit(id::kUser)->setText(FromUtf8(d->user));
        QString folder = FromUtf8(d->folder);
        if (d->protocol == Protocol::Sftp && folder == QLatin1String("~"))
            folder.clear();
        Edit(id::kFolder)->setText(folder);
    }
    m_settings.beginGroup(QStringLiteral("Destinations/") + name);
    Edit(id::kKeyFile)->setText(m_settings.value(QStringLiteral("KeyFile")).toString());
    Edit(id::kEndpoint)->setText(m_settings.value(QStringLiteral("Endpoint")).toString());
    Edit(id::kRegion)->setText(m_settings.value(QStringLiteral("Region")).toString());
    Control<QCheckBox>(this, id::kRemember)->setChecked(m_settings.value(QStringLiteral("Remember"), true).toBool());
    m_settings.endGroup();
    Edit(id::kPassword)->clear();
}

void FerrolinkWindow::OnProtocolChosen(int index)
{
    const Protocol p = kProtocols[std::max(0, index)];
    // The labels stay as they are: a greyed text is lost on the darker end of the gradient.
    for (const int control : {id::kKeyFile, id::kBrowseKey})
        Control<QWidget>(this, control)->setEnabled(p == Protocol::Sftp);
    for (const int control : {id::kEndpoint, id::kRegion})
        Control<QWidget>(this, control)->setEnabled(p == Protocol::S3);
}

bool FerrolinkWindow::ReadForm(PublishOptions& options)
{
    Destination& d = options.destination;
    d.protocol = kProtocols[std::max(0, m_protocol->currentIndex())];
    d.host = Utf8(Edit(id::kHost)->text().trimmed());
    d.user = Utf8(Edit(id::kUser)->text().trimmed());
    if (d.host.empty()) {
        Tell(res::IDS_FERRO_NEED_HOST, BoxIcon::Exclamation);
        return false;
    }
    const QString port = Edit(id::kPort)->text().trimmed();
    d.port = 0;
    if (!port.isEmpty()) {
        bool ok = false;
        d.port = port.toInt(&ok);
        if (!ok || d.port < 1 || d.port > 65535) {
            Tell(res::IDS_FERRO_BAD_PORT, BoxIcon::Exclamation);
            return false;
        }
    }
    // Through the URL parser, so that the folder follows the same rules as on the
    // command line (and a bad one gets the same answer).
    std::string url = ProtocolScheme(d.protocol) + std::string("://");
    if (!d.user.empty())
        url += QUrl::toPercentEncoding(FromUtf8(d.user)).toStdString() + "@";
    url += d.host.find(':') != std::string::npos ? "[" + d.host + "]" : d.host;
    if (d.port)
        url += ":" + std::to_string(d.port);
    QString folder = Edit(id::kFolder)->text().trimmed();
    if (d.protocol == Protocol::Sftp && folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    if (!folder.isEmpty())
        url += "/" + QUrl::toPercentEncoding(folder, "/~").toStdString();
    res::Message error;
    const std::optional<Destination> parsed = ParseDestination(url, error);
    if (!parsed) {
        Tell(res::IDS_FERRO_TEST_FAILED, BoxIcon::Exclamation,
             {FromUtf8(res::FormatMessage(error, [](res::StringId text) { return Utf8(LoadResString(text)); }))});
        return false;
    }
    d = *parsed;
    d.endpoint = Utf8(Edit(id::kEndpoint)->text().trimmed());
    d.region = Utf8(Edit(id::kRegion)->text().trimmed());
    options.siteFolder = Utf8(m_siteFolder);
    options.credentials.keyFile = d.protocol == Protocol::Sftp ? Utf8(Edit(id::kKeyFile)->text().trimmed()) : "";
    options.removeDeleted = Control<QCheckBox>(this, id::kRemoveDeleted)->isChecked();
    const QString name = Edit(id::kName)->text().trimmed();
    if (!name.isEmpty())
        options.credentials.tlsPin =
            Utf8(m_settings.value(QStringLiteral("Destinations/") + name + QStringLiteral("/TlsPin")).toString());
    return true;
}

QString FerrolinkWindow::SecretKey(const Destination& destination) const
{
    Destination server = destination;
    server.folder.clear();
    return FromUtf8(DestinationUrl(server));
}

// The password: typed in the window, else from the keyring, else asked for. A typed
// one goes to the keyring when the user asked for that and the server has taken it;
// nothing goes anywhere else.
bool FerrolinkWindow::ObtainSecret(PublishOptions& options)
{
    const Destination& d = options.destination;
    const QString key = SecretKey(d);
    const bool remember = Control<QCheckBox>(this, id::kRemember)->isChecked();
    QString secret = Edit(id::kPassword)->text();
    SecretStore::Status stored = SecretStore::Status::NotFound;
    if (secret.isEmpty())
        stored = m_store.Read(key, secret);
    const bool sftpKeyed = d.protocol == Protocol::Sftp &&
                           (!options.credentials.keyFile.empty() || qEnvironmentVariableIsSet("SSH_AUTH_SOCK"));
    if (secret.isEmpty() && !sftpKeyed) {
        const std::optional<QString> asked = m_prompter.AskSecret(
            this, FillArgs(LoadResString(res::IDS_FERRO_ASK_PASSWORD), {FromUtf8(DestinationUrl(d))}));
        if (!asked)
            return false;
        secret = *asked;
        stored = SecretStore::Status::NotFound;
    }
    m_secretKey.clear();
    m_secretToKeep.clear();
    if (!secret.isEmpty() && remember && stored != SecretStore::Status::Ok) {
        m_secretKey = key;
        m_secretToKeep = secret;
    }
    options.credentials.password = Utf8(secret);
    return true;
}

void FerrolinkWindow::KeepSecret(bool loggedIn)
{
    const QString key = std::exchange(m_secretKey, QString());
    const QString secret = std::exchange(m_secretToKeep, QString());
    if (!loggedIn || secret.isEmpty())
        return;
    // Not told while the window is on its way out.
    if (m_store.Write(key, secret) == SecretStore::Status::Unavailable && !m_keyringWarned && !m_closing &&
        !m_closeRequested) {
        m_keyringWarned = true;
        Tell(res::IDS_FERRO_NO_KEYRING, BoxIcon::Information);
    }
}

// Plain FTP sends the password in clear at every login, a test included.
bool FerrolinkWindow::ConfirmClearText(const PublishOptions& options)
{
    return options.destination.protocol != Protocol::Ftp || Ask(res::IDS_FERRO_CLEARTEXT, BoxIcon::Exclamation);
}

void FerrolinkWindow::OnSave()
{
    const QString name = Edit(id::kName)->text().trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        Tell(res::IDS_FERRO_NEED_NAME, BoxIcon::Exclamation);
        return;
    }
    PublishOptions options;
    if (!ReadForm(options))
        return;
    m_settings.beginGroup(QStringLiteral("Destinations/") + name);
    m_settings.setValue(QStringLiteral("Url"), FromUtf8(DestinationUrl(options.destination)));
    m_settings.setValue(QStringLiteral("KeyFile"), Edit(id::kKeyFile)->text().trimmed());
    m_settings.setValue(QStringLiteral("Endpoint"), Edit(id::kEndpoint)->text().trimmed());
    m_settings.setValue(QStringLiteral("Region"), Edit(id::kRegion)->text().trimmed());
    m_settings.setValue(QStringLiteral("Remember"), Control<QCheckBox>(this, id::kRemember)->isChecked());
    m_settings.endGroup();
    m_settings.setValue(QStringLiteral("LastDestination"), name);
    m_settings.sync();
    const QString typed = Edit(id::kPassword)->text();
    LoadSavedList(name);
    Edit(id::kPassword)->setText(typed);
}

void FerrolinkWindow::OnDelete()
{
    const QString name = m_saved->currentText();
    if (name.isEmpty() || !Ask(res::IDS_FERRO_DELETE_DEST, BoxIcon::Question, {name}))
        return;
    // The secret of the server as saved, whatever the form shows now.
    if (const std::optional<Destination> saved = SavedDestination(name))
        m_store.Remove(SecretKey(*saved));
    m_settings.remove(QStringLiteral("Destinations/") + name);
    m_settings.sync();
    LoadSavedList(QString());
}

void FerrolinkWindow::OnBrowseKey()
{
    const QString file = m_prompter.OpenFile(this, LoadResString(res::IDS_FERRO_KEY_FILTER));
    if (!file.isEmpty())
        Edit(id::kKeyFile)->setText(file);
}

void FerrolinkWindow::OnTest()
{
    // The keyring may keep the event loop running (an unlock dialog): a second click
    // meanwhile starts nothing.
    if (m_worker || m_preparing)
        return;
    const QScopedValueRollback<bool> preparing(m_preparing, true);
    PublishOptions options;
    const bool ready = ReadForm(options) && ConfirmClearText(options) && ObtainSecret(options);
    if (!CloseIfRequested() && ready)
        Start(std::move(options), true);
}

void FerrolinkWindow::OnPublish()
{
    if (m_worker || m_preparing)
        return;
    const QScopedValueRollback<bool> preparing(m_preparing, true);
    if (!QDir(m_siteFolder).exists()) {
        Tell(res::IDS_FERRO_NO_SITE, BoxIcon::Stop, {m_siteFolder});
        return;
    }
    PublishOptions options;
    const bool ready = ReadForm(options) && ConfirmClearText(options) && ObtainSecret(options);
    if (!CloseIfRequested() && ready)
        Start(std::move(options), false);
}

// Close was clicked while the keyring kept the event loop running: the window closes
// and starts nothing.
bool FerrolinkWindow::CloseIfRequested()
{
    if (!m_closeRequested)
        return false;
    m_secretKey.clear();
    m_secretToKeep.clear();
    m_closeRequested = false;
    GradientDialog::reject();
    return true;
}

void FerrolinkWindow::OnCancel()
{
    m_cancel = true;
    if (m_worker)
        Control<QLabel>(this, id::kCurrentFile)->setText(LoadResString(res::IDS_STOPPING));
}

void FerrolinkWindow::SetBusy(bool busy)
{
    for (const int control : {id::kSave, id::kDelete, id::kTest, id::kPublish, id::kBrowseKey})
        Control<QWidget>(this, control)->setEnabled(!busy);
    m_saved->setEnabled(!busy);
    Control<QWidget>(this, id::kCancel)->setEnabled(busy);
    if (!busy)
        OnProtocolChosen(m_protocol->currentIndex());
}

void FerrolinkWindow::Start(PublishOptions options, bool testOnly)
{
    m_cancel = false;
    m_clock.start();
    m_bar->setValue(0);
    Control<QLabel>(this, id::kCurrentFile)->setText(LoadResString(res::IDS_FERRO_READING));
    Control<QLabel>(this, id::kCounts)->clear();
    SetBusy(true);
    m_worker = QThread::create([this, options = std::move(options), testOnly] {
        WindowReporter reporter(*this);
        const PublishResult result = testOnly ? TestConnection(options, reporter) : Publish(options, reporter);
        const RunFacts facts{reporter.loggedIn, reporter.removalsRefused};
        QMetaObject::invokeMethod(
            this, [this, result, testOnly, facts] { Finished(result, testOnly, facts); }, Qt::QueuedConnection);
    });
    m_worker->start();
}

bool FerrolinkWindow::AskOnWindow(int stringId, const QString& text)
{
    if (m_closing || m_closeRequested)
        return false;
    return m_prompter.Message(this, stringId, text, BoxIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

void FerrolinkWindow::ShowProgress(const PublishProgress& p)
{
    if (m_cancel)
        return; // "Stopping..." stays until the run has ended
    auto* current = Control<QLabel>(this, id::kCurrentFile);
    auto* counts = Control<QLabel>(this, id::kCounts);
    const QString file = FromUtf8(p.file);
    switch (p.phase) {
    case PublishProgress::Phase::Reading:
        current->setText(LoadResString(res::IDS_FERRO_READING));
        return;
    case PublishProgress::Phase::Uploading:
    case PublishProgress::Phase::Removing: {
        const QString line =
            FillArgs(LoadResString(p.phase == PublishProgress::Phase::Uploading ? res::IDS_FERRO_UPLOADING
                                                                                : res::IDS_FERRO_REMOVING),
                     {file});
        current->setText(current->fontMetrics().elidedText(line, Qt::ElideMiddle, current->width()));
        break;
    }
    case PublishProgress::Phase::Finishing:
        current->setText(LoadResString(res::IDS_FERRO_FINISHING));
        break;
    }
    QString text =
        FillArgs(LoadResString(res::IDS_FERRO_PROGRESS),
                 {QString::number(p.filesDone), QString::number(p.filesTotal), Size(p.bytesDone), Size(p.bytesTotal)});
    // The first seconds say too little about the speed to promise a time.
    const qint64 elapsed = m_clock.elapsed();
    if (p.bytesDone > 0 && p.bytesTotal > p.bytesDone && elapsed > 2000) {
        const double perByte = double(elapsed) / double(p.bytesDone);
        const qint64 left = qint64(perByte * double(p.bytesTotal - p.bytesDone) / 1000.0) + 1;
        text += QStringLiteral(", ") + FillArgs(LoadResString(res::IDS_FERRO_TIME_LEFT), {Duration(left)});
    }
    counts->setText(text);
    if (p.bytesTotal > 0)
        m_bar->setValue(int(1000.0 * double(p.bytesDone) / double(p.bytesTotal)));
    else if (p.filesTotal > 0)
        m_bar->setValue(int(1000 * p.filesDone / p.filesTotal));
}

void FerrolinkWindow::Finished(const PublishResult& result, bool testOnly, RunFacts facts)
{
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    // A test that read the server's record has logged in as well.
    KeepSecret(facts.loggedIn || result.outcome == PublishResult::Outcome::Done);
    if (m_closing)
        return;
    SetBusy(false);
    Control<QLabel>(this, id::kCurrentFile)->clear();
    // A certificate the user trusted is kept with the saved destination (it is not a secret).
    const QString name = Edit(id::kName)->text().trimmed();
    if (!result.trustedPin.empty() && !name.isEmpty() && m_saved->findText(name) >= 0) {
        m_settings.setValue(QStringLiteral("Destinations/") + name + QStringLiteral("/TlsPin"),
                            FromUtf8(result.trustedPin));
        m_settings.sync();
    }
    if (std::exchange(m_closeRequested, false)) {
        // The user asked to close, not for a report; the next run completes whatever
        // this one left.
        GradientDialog::reject();
        return;
    }
    const QString error =
        FromUtf8(res::FormatMessage(result.error, [](res::StringId text) { return Utf8(LoadResString(text)); }));
    switch (result.outcome) {
    case PublishResult::Outcome::Done:
        if (testOnly) {
            Tell(res::IDS_FERRO_TEST_OK, BoxIcon::Information, {QString::number(result.remoteFiles)});
        } else {
            m_bar->setValue(1000);
            Tell(res::IDS_FERRO_DONE, BoxIcon::Information,
                 {QString::number(result.uploaded) + QStringLiteral(" (") + Size(result.bytesUploaded) +
                      QLatin1Char(')'),
                  QString::number(result.plan.unchanged), QString::number(result.removed)});
        }
        return;
    case PublishResult::Outcome::Cancelled:
        // Refused removals stop the run before it changes anything.
        Tell(facts.removalsRefused ? res::IDS_FERRO_REMOVAL_REFUSED : res::IDS_FERRO_CANCELLED, BoxIcon::Information);
        return;
    case PublishResult::Outcome::Failed:
        Tell(testOnly ? res::IDS_FERRO_TEST_FAILED : res::IDS_FERRO_FAILED, BoxIcon::Stop, {error});
        return;
    }
}

} // namespace kestrune::ferrolink
