#pragma once
// Everything modal the wizard does goes through one of these two interfaces: message
// boxes, file and folder dialogs, the modal run of a dialog, and the launches of the
// finished dialog. The program uses the Qt implementations; tests answer through their
// own without timers and record what was asked.

#include "res/StringTable.h"

#include <QString>
#include <QStringList>

#include <string>

class QDialog;
class QWidget;

namespace kestrune {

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
    virtual MessageAnswer Message(QWidget* owner, res::StringId stringId, const QString& text, BoxIcon icon,
                                  MessageButtons buttons) = 0;
    // The same with details a user may open (a program's own output, a check's raw
    // finding); by default the box without them.
    virtual MessageAnswer MessageWithDetails(QWidget* owner, res::StringId stringId, const QString& text,
                                             const QString& details, BoxIcon icon, MessageButtons buttons)
    {
        (void)details;
        return Message(owner, stringId, text, icon, buttons);
    }

    // File dialogs; filter is in the "desc|pattern||" form. Empty result = cancelled.
    virtual QString OpenFile(QWidget* owner, const QString& filter) = 0;
    // An open dialog in which several existing files may be picked at once. Empty =
    // cancelled. By default the one-file dialog, for prompters that know no other.
    virtual QStringList OpenFiles(QWidget* owner, const QString& filter)
    {
        const QString one = OpenFile(owner, filter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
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
    // Opens an http address in the desktop's browser.
    virtual bool OpenUrl(const QString& url)
    {
        (void)url;
        return false;
    }
    // Starts program detached with these arguments (no shell) and answers the first line
    // it prints, such as the address a preview server listens on; empty when it could
    // not start or printed none.
    virtual QString StartReadingFirstLine(const QString& program, const QStringList& arguments)
    {
        (void)program;
        (void)arguments;
        return {};
    }
};

// The one message box of both programs: captioned with the program's name, Yes/No or
// OK. defaultAnswer is what Enter gives in a Yes/No box; details, when given, are
// behind the box's Show Details button.
MessageAnswer ShowMessageBox(QWidget* owner, const QString& caption, const QString& text, BoxIcon icon,
                             MessageButtons buttons, MessageAnswer defaultAnswer = MessageAnswer::Yes,
                             const QString& details = {});

// The open dialog for one existing file; filter is in the "desc|pattern||" form. Empty:
// cancelled.
QString ShowOpenFileDialog(QWidget* owner, const QString& filter);

// Message boxes, QFileDialog, and QDialog::exec().
class QtPrompter final : public Prompter
{
public:
    MessageAnswer Message(QWidget* owner, res::StringId stringId, const QString& text, BoxIcon icon,
                          MessageButtons buttons) override;
    MessageAnswer MessageWithDetails(QWidget* owner, res::StringId stringId, const QString& text,
                                     const QString& details, BoxIcon icon, MessageButtons buttons) override;
    QString OpenFile(QWidget* owner, const QString& filter) override;
    QStringList OpenFiles(QWidget* owner, const QString& filter) override;
    QString SaveFile(QWidget* owner, const QString& filter, const QString& initialPath,
                     const QString& defaultSuffix) override;
    QString BrowseFolder(QWidget* owner, const QString& title) override;
    QString BrowseImage(QWidget* owner, const QString& initialFile, const QString& filter) override;
    int Exec(QDialog& dialog) override;
};

// QDesktopServices, QProcess::startDetached, and a detached start that reads a line.
class QtLauncher final : public Launcher
{
public:
    bool OpenLocalPath(const QString& path) override;
    bool StartDetached(const QString& program, const QStringList& arguments) override;
    bool OpenUrl(const QString& url) override;
    QString StartReadingFirstLine(const QString& program, const QStringList& arguments) override;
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

} // namespace kestrune
