#pragma once
// Ferrolink's one window: the site folder from the command line, saved destinations
// (name, protocol, server, port, user, remote folder; in the settings, never a secret),
// Test Connection, Publish with progress and Cancel, and a summary at the end. The
// publish runs on a worker thread; its questions come back to this thread. The form is in
// FerrolinkWindow.cpp, passwords and the keyring in FerrolinkSecrets.cpp, the run on the
// worker thread in FerrolinkRun.cpp.

#include "ferrolink/FerrolinkPrompter.h"
#include "publish/Publish.h"
#include "ui/GradientDialog.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QSettings;
class QThread;

namespace kestrune::ferrolink {

class FerrolinkWindow final : public GradientDialog
{
    Q_OBJECT
public:
    // settings holds the saved destinations (group "Destinations").
    FerrolinkWindow(const QString& siteFolder, QSettings& settings, FerrolinkPrompter& prompter, SecretStore& store,
                    QWidget* parent = nullptr);
    ~FerrolinkWindow() override;

    bool IsBusy() const { return m_worker != nullptr; }
    // The text of the progress lines (for tests).
    QString StatusText() const;

    // The worker's questions and progress, run on this window's thread.
    bool AskOnWindow(res::StringId stringId, const QString& text);
    // The password question, asked once the server has answered; nothing: not given.
    std::optional<std::string> AskSecretOnWindow(const publish::Destination& destination);
    void ShowProgress(const publish::PublishProgress& progress);
    void ShowRetry(const res::Message& reason, std::chrono::milliseconds delay);
    // The line of help under the form (for tests).
    QString FieldHelpText() const;
    bool CancelRequested() const { return m_cancel.load(); }

public slots:
    void reject() override;

private slots:
    void OnSavedChosen(int index);
    void OnProtocolChosen(int index);
    void OnSave();
    void OnDelete();
    void OnBrowseKey();
    void OnTest();
    void OnPublish();
    void OnCancel();

private:
    // What the worker learnt about the run besides its result.
    struct RunFacts
    {
        bool loggedIn = false;        // the server accepted the login
        bool removalsRefused = false; // the user said No to the listed removals
        bool secretRefused = false;   // the password question was closed without one
    };

    void LoadSavedList(const QString& select);
    bool ReadForm(publish::PublishOptions& options);
    // True: the password is to be asked once the server has answered.
    bool ObtainSecret(publish::PublishOptions& options);
    void Start(publish::PublishOptions options, bool testOnly, bool askSecret);
    void Finished(const publish::PublishResult& result, bool testOnly, RunFacts facts);
    void KeepSecret(bool loggedIn);
    bool CloseIfRequested();
    void SetBusy(bool busy);
    bool ConfirmClearText(const publish::PublishOptions& options);
    QString SecretKey(const publish::Destination& destination) const;
    std::optional<publish::Destination> SavedDestination(const QString& name) const;
    QLineEdit* Edit(int control) const;
    // What a control of the form is for, for the protocol chosen; empty for the others.
    QString FieldHelp(int control) const;
    void ShowFieldHelp(QWidget* field);
    // A box with the text of stringId, each "%s" filled with the next of args.
    void Tell(res::StringId stringId, BoxIcon icon, const QStringList& args = {});
    bool Ask(res::StringId stringId, BoxIcon icon, const QStringList& args = {});

    QString m_siteFolder;
    QSettings& m_settings;
    FerrolinkPrompter& m_prompter;
    SecretStore& m_store;
    QComboBox* m_saved = nullptr;
    QComboBox* m_protocol = nullptr;
    QProgressBar* m_bar = nullptr;
    QThread* m_worker = nullptr;
    std::atomic<bool> m_cancel{false};
    QElapsedTimer m_clock;
    bool m_keyringWarned = false;
    bool m_preparing = false;      // reading the form and the keyring before a run
    bool m_closing = false;        // destroyed while the worker runs: every question is answered No
    bool m_closeRequested = false; // Close during a run: the window closes once the run has stopped
    // A password to be remembered once the server has accepted it (never before: a
    // wrong one must not replace a good one in the keyring).
    QString m_secretKey;
    QString m_secretToKeep;
};

} // namespace kestrune::ferrolink
