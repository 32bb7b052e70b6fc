/*
 * Puts Ferrolink's modal questions to the user through real dialogs and keeps its secrets in the
 * desktop keyring. Each keyring operation builds a job on the stack, gives it the key, runs a
 * local event loop until the job has finished and folds the job's error into one of three
 * statuses. That loop goes on delivering events, so the window calling in here can receive clicks
 * before the call returns.
 */
#include "ferrolink/FerrolinkPrompter.h"

#include "res/StringTable.h"
#include "ui/Resources.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>

namespace kestrune::ferrolink {
namespace {

constexpr char kService[] = "Ferrolink";

// A refused or failing keyring counts as Unavailable as well; only a missing entry is told apart.
SecretStore::Status StatusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    default:
        return SecretStore::Status::Unavailable;
    }
}

// QtKeychain's jobs are asynchronous; Ferrolink asks at moments where waiting is right.
void Wait(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain file in place of the keyring
    job.start();
    loop.exec();
}

} // namespace

MessageAnswer QtFerrolinkPrompter::Message(QWidget* owner, res::StringId, const QString& text, BoxIcon icon,
                                           MessageButtons buttons)
{
    // Every question Ferrolink asks risks something (trusting a server, removing
    // files, sending a password in clear), so Enter answers No.
    return ShowMessageBox(owner, LoadResString(res::IDS_FERRO_CAPTION), text, icon, buttons, MessageAnswer::No);
}

std::optional<QString> QtFerrolinkPrompter::AskSecret(QWidget* owner, const QString& prompt)
{
    bool ok = false;
    const QString secret = QInputDialog::getText(owner, LoadResString(res::IDS_FERRO_CAPTION), prompt,
                                                 QLineEdit::Password, QString(), &ok);
    // An empty password that was confirmed is still an answer; only Cancel gives the empty
    // optional.
    if (!ok)
        return std::nullopt;
    return secret;
}

QString QtFerrolinkPrompter::OpenFile(QWidget* owner, const QString& filter)
{
    return ShowOpenFileDialog(owner, filter);
}

SecretStore::Status KeychainStore::Read(const QString& key, QString& secret)
{
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
    job.setKey(key);
    Wait(job);
    const Status status = StatusOf(job);
    // On failure secret keeps what the caller put in it, so ObtainSecret still finds it empty and
    // goes on to ask.
    if (status == Status::Ok)
        secret = job.textData();
    return status;
}

SecretStore::Status KeychainStore::Write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
    job.setKey(key);
    job.setTextData(secret);
    Wait(job);
    return StatusOf(job);
}

SecretStore::Status KeychainStore::Remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
    job.setKey(key);
    Wait(job);
    return StatusOf(job);
}

} // namespace kestrune::ferrolink
