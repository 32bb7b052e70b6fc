#pragma once
// Everything modal Ferrolink does goes through these interfaces, so that tests answer
// the questions without timers: message boxes (the wizard's, captioned Ferrolink), the
// password question, the key-file dialog, and the keyring.

#include "ui/Prompter.h"

#include <QString>

#include <optional>

class QWidget;

namespace kestrune::ferrolink {

class FerrolinkPrompter
{
public:
    virtual ~FerrolinkPrompter() = default;
    // A box captioned "Ferrolink" (string 200). stringId names the text for recorders;
    // text is the text as shown, arguments filled in.
    virtual MessageAnswer Message(QWidget* owner, res::StringId stringId, const QString& text, BoxIcon icon,
                                  MessageButtons buttons) = 0;
    // A password, typed with echo off. Empty optional: cancelled.
    virtual std::optional<QString> AskSecret(QWidget* owner, const QString& prompt) = 0;
    // A file to open; empty: cancelled. filter is in the "desc|pattern||" form.
    virtual QString OpenFile(QWidget* owner, const QString& filter) = 0;
};

// The desktop's keyring. Secrets are stored under a key naming the server and user,
// never anywhere else.
class SecretStore
{
public:
    enum class Status
    {
        Ok,
        NotFound,
        Unavailable, // no keyring service: ask each time
    };
    virtual ~SecretStore() = default;
    virtual Status Read(const QString& key, QString& secret) = 0;
    virtual Status Write(const QString& key, const QString& secret) = 0;
    virtual Status Remove(const QString& key) = 0;
};

// QMessageBox, QInputDialog and QFileDialog.
class QtFerrolinkPrompter final : public FerrolinkPrompter
{
public:
    MessageAnswer Message(QWidget* owner, res::StringId stringId, const QString& text, BoxIcon icon,
                          MessageButtons buttons) override;
    std::optional<QString> AskSecret(QWidget* owner, const QString& prompt) override;
    QString OpenFile(QWidget* owner, const QString& filter) override;
};

// QtKeychain (the Secret Service through libsecret on this desktop), without its
// fallback to a plain file.
class KeychainStore final : public SecretStore
{
public:
    Status Read(const QString& key, QString& secret) override;
    Status Write(const QString& key, const QString& secret) override;
    Status Remove(const QString& key) override;
};

} // namespace kestrune::ferrolink
