// The window and its form: saved destinations, the fields, the buttons.

#include "ferrolink/FerrolinkWindow.h"

#include "base/TextFormat.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/DialogBuilder.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"

#include <QAbstractButton>
#include <QApplication>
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

// The order is that of the entries in the protocol list, whose index is used to look up this array
// in OnProtocolChosen, FieldHelp and ReadForm. OnSavedChosen walks exactly four entries, so its
// bound goes with this length.
const Protocol kProtocols[] = {Protocol::Sftp, Protocol::Ftps, Protocol::Ftp, Protocol::S3};

} // namespace

// The settings, the prompter and the store are held by reference and must outlive the window.
FerrolinkWindow::FerrolinkWindow(const QString& siteFolder, QSettings& settings, FerrolinkPrompter& prompter,
                                 SecretStore& store, QWidget* parent)
    : GradientDialog(parent), m_siteFolder(siteFolder), m_settings(settings), m_prompter(prompter), m_store(store)
{
    // Overrides have to be registered before Build, which creates the controls; the pointers
    // fetched further down rely on these widget types.
    DialogBuilder builder;
    builder.Override(id::kSaved, [](const res::ControlTemplate&, QWidget* p) { return new QComboBox(p); });
    builder.Override(id::kProtocol, [](const res::ControlTemplate&, QWidget* p) { return new QComboBox(p); });
    builder.Override(id::kProgress, [](const res::ControlTemplate&, QWidget* p) {
        auto* bar = new QProgressBar(p);
        // Thousandths, the scale in which ShowProgress and Finished set the value.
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
    // Filled before the signals are connected, so that the first entry becoming current does not
    // run OnProtocolChosen on a half-prepared form.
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
    // Close takes the same path as Esc in a dialog, so both stop a run before the window goes.
    connect(button(id::kClose), &QAbstractButton::clicked, this, &FerrolinkWindow::reject);
    connect(m_protocol, &QComboBox::currentIndexChanged, this, &FerrolinkWindow::OnProtocolChosen);
    connect(m_saved, &QComboBox::currentIndexChanged, this, &FerrolinkWindow::OnSavedChosen);

    // Each field says what it wants while empty, and a line below the form says more
    // about the field that has the focus.
    m_saved->setPlaceholderText(LoadResString(res::IDS_FERRO_NO_SAVED));
    // The lists take the focus like the fields, so the keyboard reaches them and their
    // help shows; the Saved list, first in the tab order, explains itself on opening.
    m_saved->setFocusPolicy(Qt::StrongFocus);
    m_protocol->setFocusPolicy(Qt::StrongFocus);
    Edit(id::kName)->setPlaceholderText(LoadResString(res::IDS_FERRO_NAME_PLACEHOLDER));
    Edit(id::kPassword)->setPlaceholderText(LoadResString(res::IDS_FERRO_PASSWORD_PLACEHOLDER));
    Edit(id::kKeyFile)->setPlaceholderText(LoadResString(res::IDS_FERRO_KEY_PLACEHOLDER));
    Edit(id::kEndpoint)->setPlaceholderText(LoadResString(res::IDS_FERRO_ENDPOINT_PLACEHOLDER));
    Edit(id::kRegion)->setPlaceholderText(LoadResString(res::IDS_FERRO_REGION_PLACEHOLDER));
    // The signal covers the whole application, hence the check that the focus landed in this
    // window; the new widget is null when the application loses the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this)
            ShowFieldHelp(now);
    });

    // Comes after the connections because filling the form may change the protocol, which then
    // updates the fields that depend on it.
    LoadSavedList(m_settings.value(QStringLiteral("LastDestination")).toString());
    // Called directly because Qt sends no change signal for an index that is already current: a
    // saved destination using the first protocol would leave the fields unprepared.
    OnProtocolChosen(m_protocol->currentIndex());
    ShowFieldHelp(m_saved);
}

FerrolinkWindow::~FerrolinkWindow()
{
    if (!m_worker)
        return;
    // The worker may be waiting for an answer on this thread: keep answering (No to
    // every question) until it has stopped.
    m_closing = true;
    m_cancel = true;
    // Between waits of 20 ms the event loop runs, so that questions posted by the worker reach
    // AskOnWindow and are answered. The same loop can deliver Finished, which deletes the worker
    // and clears the pointer, so the pointer is tested again on each round. User input is left
    // out, so no click starts anything new.
    while (m_worker && !m_worker->wait(20))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete m_worker;
}

QLineEdit* FerrolinkWindow::Edit(int control) const
{
    return Control<QLineEdit>(const_cast<FerrolinkWindow*>(this), control);
}

// Returns what the labels show: a long file line comes back shortened, as it was elided to the
// label's width.
QString FerrolinkWindow::StatusText() const
{
    auto* self = const_cast<FerrolinkWindow*>(this);
    return Control<QLabel>(self, id::kCurrentFile)->text() + QLatin1Char('\n') +
           Control<QLabel>(self, id::kCounts)->text();
}

void FerrolinkWindow::Tell(res::StringId stringId, BoxIcon icon, const QStringList& args)
{
    m_prompter.Message(this, stringId, FormatResString(stringId, args), icon, MessageButtons::Ok);
}

// Anything but Yes, such as a box closed without an answer, counts as No.
bool FerrolinkWindow::Ask(res::StringId stringId, BoxIcon icon, const QStringList& args)
{
    return m_prompter.Message(this, stringId, FormatResString(stringId, args), icon, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}

void FerrolinkWindow::reject()
{
    // A run (or the keyring before one) is stopped first; the window closes when it has.
    if (m_worker || m_preparing) {
        // Whoever ends the pending work closes the window: Finished after a run, CloseIfRequested
        // after the keyring. Until then, AskOnWindow and AskSecretOnWindow answer without showing
        // anything.
        m_closeRequested = true;
        OnCancel();
        return;
    }
    GradientDialog::reject();
}

void FerrolinkWindow::LoadSavedList(const QString& select)
{
    // Clearing and refilling the list would otherwise run OnSavedChosen for entries that are
    // current only in passing. It is called once at the end instead.
    const QSignalBlocker block(m_saved);
    m_saved->clear();
    m_settings.beginGroup(QStringLiteral("Destinations"));
    const QStringList names = m_settings.childGroups();
    m_settings.endGroup();
    m_saved->addItems(names);
    const int index = m_saved->findText(select);
    // An unknown or empty name falls back to the first entry: with "a" and "b" saved, "x" selects
    // "a". An empty list selects nothing, which shows the placeholder and leaves the form's fields
    // alone.
    m_saved->setCurrentIndex(index >= 0 ? index : (names.isEmpty() ? -1 : 0));
    if (m_saved->currentIndex() >= 0)
        OnSavedChosen(m_saved->currentIndex());
}

// The parser's error is dropped, so a caller learns only that there is no usable destination under
// this name.
std::optional<Destination> FerrolinkWindow::SavedDestination(const QString& name) const
{
    res::Message error;
    return ParseDestination(
        FromQ(m_settings.value(QStringLiteral("Destinations/") + name + QStringLiteral("/Url")).toString()), error);
}

void FerrolinkWindow::OnSavedChosen(int index)
{
    if (index < 0)
        return;
    const QString name = m_saved->itemText(index);
    Edit(id::kName)->setText(name);
    // When the saved URL does not parse, the protocol, host, port, user and folder keep what the
    // form held; the settings below are loaded either way.
    if (const std::optional<Destination> d = SavedDestination(name)) {
        for (int i = 0; i < 4; ++i)
            if (kProtocols[i] == d->protocol)
                m_protocol->setCurrentIndex(i);
        Edit(id::kHost)->setText(ToQ(d->host));
        // Port 0 stands for the protocol's default and shows as an empty field, where the
        // placeholder names that default.
        Edit(id::kPort)->setText(d->port ? QString::number(d->port) : QString());
        Edit(id::kUser)->setText(ToQ(d->user));
        QString folder = ToQ(d->folder);
        // The home folder is shown as an empty field; ReadForm adds no path to the URL for an
        // empty one.
        if (d->protocol == Protocol::Sftp && folder == QLatin1String("~"))
            folder.clear();
        Edit(id::kFolder)->setText(folder);
    }
    m_settings.beginGroup(QStringLiteral("Destinations/") + name);
    Edit(id::kKeyFile)->setText(m_settings.value(QStringLiteral("KeyFile")).toString());
    Edit(id::kEndpoint)->setText(m_settings.value(QStringLiteral("Endpoint")).toString());
    Edit(id::kRegion)->setText(m_settings.value(QStringLiteral("Region")).toString());
    // A destination saved without this setting counts as one whose password is to be remembered.
    Control<QCheckBox>(this, id::kRemember)->setChecked(m_settings.value(QStringLiteral("Remember"), true).toBool());
    m_settings.endGroup();
    // A password typed for another destination must not go to this server; with the field empty,
    // ObtainSecret looks in the keyring instead.
    Edit(id::kPassword)->clear();
}

void FerrolinkWindow::OnProtocolChosen(int index)
{
    // A list without a selection reports -1, which is treated as the first protocol.
    const Protocol p = kProtocols[std::max(0, index)];
    // The labels stay as they are: a greyed text is lost on the darker end of the gradient.
    for (const int control : {id::kKeyFile, id::kBrowseKey})
        Control<QWidget>(this, control)->setEnabled(p == Protocol::Sftp);
    for (const int control : {id::kEndpoint, id::kRegion})
        Control<QWidget>(this, control)->setEnabled(p == Protocol::S3);
    // S3 goes through its endpoint: a port of its own would be refused.
    Edit(id::kPort)->setEnabled(p != Protocol::S3);
    const bool s3 = p == Protocol::S3;
    // For S3 the host field holds the bucket and the user field the key id, so their hints change
    // with the protocol; FieldHelp makes the same distinction.
    Edit(id::kHost)->setPlaceholderText(
        LoadResString(s3 ? res::IDS_FERRO_BUCKET_PLACEHOLDER : res::IDS_FERRO_HOST_PLACEHOLDER));
    Edit(id::kPort)->setPlaceholderText(
        s3 ? QString()
           : FormatResString(res::IDS_FERRO_PORT_PLACEHOLDER, QStringList{QString::number(DefaultPort(p))}));
    Edit(id::kUser)->setPlaceholderText(
        LoadResString(s3 ? res::IDS_FERRO_KEY_ID_PLACEHOLDER : res::IDS_FERRO_USER_PLACEHOLDER));
    Edit(id::kFolder)
        ->setPlaceholderText(LoadResString(p == Protocol::Sftp ? res::IDS_FERRO_FOLDER_PLACEHOLDER_SFTP
                                           : s3                ? res::IDS_FERRO_FOLDER_PLACEHOLDER_S3
                                                               : res::IDS_FERRO_FOLDER_PLACEHOLDER_FTP));
    // What the focused field means may have changed with the protocol.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == this)
        ShowFieldHelp(focus);
}

QString FerrolinkWindow::FieldHelp(int control) const
{
    const Protocol p = kProtocols[std::max(0, m_protocol->currentIndex())];
    const bool s3 = p == Protocol::S3;
    switch (control) {
    case id::kSaved:
    case id::kSave:
    case id::kDelete:
        return LoadResString(res::IDS_FERRO_HELP_SAVED);
    case id::kName:
        return LoadResString(res::IDS_FERRO_HELP_NAME);
    case id::kHost:
        return LoadResString(s3 ? res::IDS_FERRO_HELP_BUCKET : res::IDS_FERRO_HELP_HOST);
    case id::kPort:
        return FormatResString(res::IDS_FERRO_HELP_PORT, QStringList{QString::number(DefaultPort(p))});
    case id::kUser:
        return LoadResString(s3 ? res::IDS_FERRO_HELP_KEY_ID : res::IDS_FERRO_HELP_USER);
    case id::kPassword:
        return LoadResString(res::IDS_FERRO_HELP_PASSWORD);
    case id::kFolder:
        return LoadResString(p == Protocol::Sftp ? res::IDS_FERRO_HELP_FOLDER_SFTP
                             : s3                ? res::IDS_FERRO_HELP_FOLDER_S3
                                                 : res::IDS_FERRO_HELP_FOLDER_FTP);
    case id::kKeyFile:
    case id::kBrowseKey:
        return LoadResString(res::IDS_FERRO_HELP_KEY);
    case id::kEndpoint:
        return LoadResString(res::IDS_FERRO_HELP_ENDPOINT);
    case id::kRegion:
        return LoadResString(res::IDS_FERRO_HELP_REGION);
    // An empty text tells ShowFieldHelp to keep the line it shows.
    default:
        return {};
    }
}

void FerrolinkWindow::ShowFieldHelp(QWidget* field)
{
    // A drop-down list's popup or a button without help leaves the last line standing.
    const QString help = FieldHelp(ControlId(field));
    if (!help.isEmpty())
        Control<QLabel>(this, id::kFieldHelp)->setText(help);
}

QString FerrolinkWindow::FieldHelpText() const
{
    return Control<QLabel>(const_cast<FerrolinkWindow*>(this), id::kFieldHelp)->text();
}

// Returns false once the user has been told what is wrong; options may be partly filled by then
// and must not be used. The password is not read here but in ObtainSecret.
bool FerrolinkWindow::ReadForm(PublishOptions& options)
{
    Destination& d = options.destination;
    d.protocol = kProtocols[std::max(0, m_protocol->currentIndex())];
    d.host = FromQ(Edit(id::kHost)->text().trimmed());
    d.user = FromQ(Edit(id::kUser)->text().trimmed());
    if (d.host.empty()) {
        Tell(res::IDS_FERRO_NEED_HOST, BoxIcon::Exclamation);
        return false;
    }
    const QString port = Edit(id::kPort)->text().trimmed();
    // Zero means that no port was typed and keeps the port out of the URL below.
    d.port = 0;
    if (!port.isEmpty()) {
        bool ok = false;
        d.port = port.toInt(&ok);
        // Refuses text that is not a number as well as numbers out of range, such as 0 or 70000.
        if (!ok || d.port < 1 || d.port > 65535) {
            Tell(res::IDS_FERRO_BAD_PORT, BoxIcon::Exclamation);
            return false;
        }
    }
    // Through the URL parser, so that the folder follows the same rules as on the
    // command line (and a bad one gets the same answer).
    std::string url = ProtocolScheme(d.protocol) + std::string("://");
    // Encoded so that a character of the name is not read as part of the URL's structure:
    // "me@site" becomes "me%40site".
    if (!d.user.empty())
        url += QUrl::toPercentEncoding(ToQ(d.user)).toStdString() + "@";
    // A colon in the host marks an IPv6 address, which needs brackets to keep its colons apart
    // from the port: "::1" becomes "[::1]".
    url += d.host.find(':') != std::string::npos ? "[" + d.host + "]" : d.host;
    if (d.port)
        url += ":" + std::to_string(d.port);
    QString folder = Edit(id::kFolder)->text().trimmed();
    // The slash added below stands in for the one removed, so for SFTP "/var/www" gives the path
    // "/var/www" and not "//var/www". Slashes and tildes stay unencoded, while a space in "my
    // site" becomes "%20".
    if (d.protocol == Protocol::Sftp && folder.startsWith(QLatin1Char('/')))
        folder.remove(0, 1);
    if (!folder.isEmpty())
        url += "/" + QUrl::toPercentEncoding(folder, "/~").toStdString();
    res::Message error;
    const std::optional<Destination> parsed = ParseDestination(url, error);
    if (!parsed) {
        Tell(res::IDS_FERRO_TEST_FAILED, BoxIcon::Exclamation,
             {ToQ(res::FormatMessage(error, [](res::StringId text) { return FromQ(LoadResString(text)); }))});
        return false;
    }
    // Replaces the whole destination, so the endpoint and region, which are not part of the URL,
    // can be set only after it.
    d = *parsed;
    d.endpoint = FromQ(Edit(id::kEndpoint)->text().trimmed());
    d.region = FromQ(Edit(id::kRegion)->text().trimmed());
    options.siteFolder = FromQ(m_siteFolder);
    // A path left in the disabled key field of another protocol is not used.
    options.credentials.keyFile = d.protocol == Protocol::Sftp ? FromQ(Edit(id::kKeyFile)->text().trimmed()) : "";
    options.removeDeleted = Control<QCheckBox>(this, id::kRemoveDeleted)->isChecked();
    // The pin belongs to the saved name: Finished stores it there after the user trusted a
    // certificate, and a name with nothing saved gives an empty one.
    const QString name = Edit(id::kName)->text().trimmed();
    if (!name.isEmpty())
        options.credentials.tlsPin =
            FromQ(m_settings.value(QStringLiteral("Destinations/") + name + QStringLiteral("/TlsPin")).toString());
    return true;
}

void FerrolinkWindow::OnSave()
{
    const QString name = Edit(id::kName)->text().trimmed();
    // The name becomes part of a settings path, in which a slash would open a further group and
    // LoadSavedList would list only its first part.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        Tell(res::IDS_FERRO_NEED_NAME, BoxIcon::Exclamation);
        return;
    }
    PublishOptions options;
    // Nothing is written until the form has passed, so a bad entry leaves the saved destination as
    // it was.
    if (!ReadForm(options))
        return;
    m_settings.beginGroup(QStringLiteral("Destinations/") + name);
    m_settings.setValue(QStringLiteral("Url"), ToQ(DestinationUrl(options.destination)));
    m_settings.setValue(QStringLiteral("KeyFile"), Edit(id::kKeyFile)->text().trimmed());
    m_settings.setValue(QStringLiteral("Endpoint"), Edit(id::kEndpoint)->text().trimmed());
    m_settings.setValue(QStringLiteral("Region"), Edit(id::kRegion)->text().trimmed());
    m_settings.setValue(QStringLiteral("Remember"), Control<QCheckBox>(this, id::kRemember)->isChecked());
    m_settings.endGroup();
    // Read by the constructor, so that the next window opens with this destination selected.
    m_settings.setValue(QStringLiteral("LastDestination"), name);
    m_settings.sync();
    // LoadSavedList ends in OnSavedChosen, which empties the password field; what the user typed
    // is carried across.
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
    // Has to follow the keyring step, which reads the saved URL from this group to find the key.
    // The group goes as a whole, the trusted pin included.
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
    // Stays set until the function returns, by whichever path. While it is set, a further click on
    // Test or Publish does nothing, and reject notes the wish to close instead of closing at once.
    const QScopedValueRollback<bool> preparing(m_preparing, true);
    PublishOptions options;
    // The order matters: the clear-text question needs the protocol from the form, and the keyring
    // is opened only once both steps have passed.
    const bool ready = ReadForm(options) && ConfirmClearText(options);
    const bool askSecret = ready && ObtainSecret(options);
    // CloseIfRequested comes first in the condition so that a pending close is carried out even
    // when the form was refused.
    if (!CloseIfRequested() && ready)
        Start(std::move(options), true, askSecret);
}

void FerrolinkWindow::OnPublish()
{
    if (m_worker || m_preparing)
        return;
    const QScopedValueRollback<bool> preparing(m_preparing, true);
    // A publish needs the site folder on disk; OnTest has no such check because a test sends
    // nothing from it.
    if (!QDir(m_siteFolder).exists()) {
        Tell(res::IDS_FERRO_NO_SITE, BoxIcon::Stop, {m_siteFolder});
        return;
    }
    PublishOptions options;
    const bool ready = ReadForm(options) && ConfirmClearText(options);
    const bool askSecret = ready && ObtainSecret(options);
    if (!CloseIfRequested() && ready)
        Start(std::move(options), false, askSecret);
}

// Close was clicked while the keyring kept the event loop running: the window closes
// and starts nothing.
bool FerrolinkWindow::CloseIfRequested()
{
    if (!m_closeRequested)
        return false;
    // No run will show whether the server takes this password, so it must not wait here for a
    // later KeepSecret.
    m_secretKey.clear();
    m_secretToKeep.clear();
    m_closeRequested = false;
    GradientDialog::reject();
    return true;
}

void FerrolinkWindow::OnCancel()
{
    // Only a request: the worker sees it through CancelRequested and ends on its own, after which
    // Finished restores the form. Start clears it for the next run.
    m_cancel = true;
    if (m_worker)
        Control<QLabel>(this, id::kCurrentFile)->setText(LoadResString(res::IDS_STOPPING));
}

void FerrolinkWindow::SetBusy(bool busy)
{
    // The text fields stay open because the run works on its own copy of the options. Close is not
    // listed either, since reject knows how to stop a run.
    for (const int control : {id::kSave, id::kDelete, id::kTest, id::kPublish, id::kBrowseKey})
        Control<QWidget>(this, control)->setEnabled(!busy);
    m_saved->setEnabled(!busy);
    Control<QWidget>(this, id::kCancel)->setEnabled(busy);
    // The loop above has enabled the key file button whatever the protocol; this turns it off
    // again unless SFTP is chosen.
    if (!busy)
        OnProtocolChosen(m_protocol->currentIndex());
}

} // namespace kestrune::ferrolink
