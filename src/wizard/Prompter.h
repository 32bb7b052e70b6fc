#pragma once
// Everything modal the wizard does goes through one of these two interfaces: message
// boxes, file and folder dialogs, the modal run of a dialog, and the launches of the
// finished dialog. The program uses the Qt implementations; tests answer through their
// own without timers and record what was asked.

#include <QString>
#include <QStringList>

#include <string>

class QDialog;
class QWidget;

namespace kestrune::wizard {

enum class BoxIcon
{
    Exclamation,
    Stop,
    Question,
    Information
};
enum class MessageButtons
{
    Ok,
    YesNo
};
enum class MessageAnswer
{
    Ok,
    Yes,
    No
};

class Prompter
{
public:
    virtual ~Prompter() = default;

    // A modal box captioned with string 107. stringId names the text for recorders;
    // text is the text as shown (arguments already filled in).
    virtual MessageAnswer Message(QWidget* owner, int stringId, const QString& text, BoxIcon icon,
                                  MessageButtons buttons) = 0;

    // File dialogs; filter is in the "desc|pattern||" form. Empty result = cancelled.
    virtual QString OpenFile(QWidget* owner, const QString& filter) = 0;
    // defaultSuffix (without the dot) is appended when the typed name has none.
    virtual QString SaveFile(QWidget* owner, const QString& filter, const QString& initialPath,
                             const QString& defaultSuffix) = 0;
    virtual QString BrowseFolder(QWidget* owner, const QString& title) = 0;
    // The picture dialog with its preview (initialFile may be empty).
    virtual QString BrowseImage(QWidget* owner, const QString& initialFile, const QString& filter) = 0;

    // Runs a dialog modally and answers its result code. Tests fill in the dialog's
    // controls and press its buttons here instead of entering an event loop.
    virtual int Exec(QDialog& dialog) = 0;
};

class Launcher
{
public:
    virtual ~Launcher() = default;
    // Opens a local file or folder with the desktop's default application.
    virtual bool OpenLocalPath(const QString& path) = 0;
    // Starts program detached with exactly these arguments; never through a shell.
    virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

// Message boxes, QFileDialog, and QDialog::exec().
class QtPrompter final : public Prompter
{
public:
    MessageAnswer Message(QWidget* owner, int stringId, const QString& text, BoxIcon icon,
                          MessageButtons buttons) override;
    QString OpenFile(QWidget* owner, const QString& filter) override;
    QString SaveFile(QWidget* owner, const QString& filter, const QString& initialPath,
                     const QString& defaultSuffix) override;
    QString BrowseFolder(QWidget* owner, const QString& title) override;
    QString BrowseImage(QWidget* owner, const QString& initialFile, const QString& filter) override;
    int Exec(QDialog& dialog) override;
};

// QDesktopServices and QProcess::startDetached.
class QtLauncher final : public Launcher
{
public:
    bool OpenLocalPath(const QString& path) override;
    bool StartDetached(const QString& program, const QStringList& arguments) override;
};

// Text conversion at the GUI edge: the core keeps UTF-8 bytes.
inline QString ToQ(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string FromQ(const QString& s)
{
    return s.toUtf8().toStdString();
}

} // namespace kestrune::wizard
