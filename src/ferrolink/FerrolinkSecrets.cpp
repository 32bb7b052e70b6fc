// Passwords: typed, from the keyring or asked for, and kept only once the server took them.

#include "ferrolink/FerrolinkWindow.h"

#include "base/TextFormat.h"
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

} // namespace

QString FerrolinkWindow::SecretKey(const Destination& destination) const
{
    Destination server = destination;
    server.folder.clear();
    return ToQ(DestinationUrl(server));
}

// The password: typed in the window, else from the keyring, else asked for once the
// worker has found the server (true: that question is still to come). A typed one goes to the keyring when the user
// asked for that and the server has taken it; nothing goes anywhere else.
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
    m_secretKey.clear();
    m_secretToKeep.clear();
    if (!secret.isEmpty() && remember && stored != SecretStore::Status::Ok) {
        m_secretKey = key;
        m_secretToKeep = secret;
    }
    options.credentials.password = FromQ(secret);
    return secret.isEmpty() && !sftpKeyed;
}

std::optional<std::string> FerrolinkWindow::AskSecretOnWindow(const Destination& destination)
{
    if (m_closing || m_closeRequested || m_cancel)
        return std::nullopt;
    const std::optional<QString> asked =
        m_prompter.AskSecret(this, FormatResString(res::IDS_FERRO_ASK_PASSWORD, {ToQ(DestinationUrl(destination))}));
    if (!asked)
        return std::nullopt;
    if (!asked->isEmpty() && Control<QCheckBox>(this, id::kRemember)->isChecked()) {
        m_secretKey = SecretKey(destination);
        m_secretToKeep = *asked;
    }
    return FromQ(*asked);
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

} // namespace kestrune::ferrolink
