/*
 * Shows the wizard's message boxes and file dialogs through Qt and hands files, addresses and
 * programs to the desktop. Both box methods end in ShowMessageBox, which turns Qt's result back
 * into a MessageAnswer. File filters pass through ConvertFilterString and are joined with ";;",
 * the separator Qt's file dialogs expect. A cancelled dialog comes back as an empty string or
 * list, and no state is kept between calls.
 */
#include "ui/Prompter.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include <chrono>
#include <string>
#include <vector>

#include "base/Process.h"
#include "res/StringTable.h"
#include "ui/PictureBrowseDialog.h"
#include "ui/Resources.h"

namespace kestrune {

MessageAnswer ShowMessageBox(QWidget* owner, const QString& caption, const QString& text, BoxIcon icon,
                             MessageButtons buttons, MessageAnswer defaultAnswer, const QString& details)
{
    QMessageBox::Icon qicon = QMessageBox::Warning;
    switch (icon) {
    case BoxIcon::Exclamation:
        qicon = QMessageBox::Warning;
        break;
    case BoxIcon::Stop:
        qicon = QMessageBox::Critical;
        break;
    case BoxIcon::Question:
        qicon = QMessageBox::Question;
        break;
    case BoxIcon::Information:
        qicon = QMessageBox::Information;
        break;
    }
    const auto qbuttons = buttons == MessageButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(qicon, caption, text, qbuttons, owner);
    // An OK box has one button, so defaultAnswer matters for Yes/No alone; a value other than No,
    // Ok included, makes Yes the default.
    if (buttons == MessageButtons::YesNo)
        box.setDefaultButton(defaultAnswer == MessageAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    if (!details.isEmpty())
        box.setDetailedText(details);
    const int r = box.exec();
    // With a single button there is nothing to tell apart: closing the box with Escape also
    // answers Ok.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // Dismissing the box without pressing Yes counts as No, so callers get a refusal rather than a
    // third state.
    return r == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

QString ShowOpenFileDialog(QWidget* owner, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                        ConvertFilterString(filter).join(QStringLiteral(";;")));
}

MessageAnswer QtPrompter::Message(QWidget* owner, res::StringId, const QString& text, BoxIcon icon,
                                  MessageButtons buttons)
{
    return ShowMessageBox(owner, LoadResString(res::IDS_CAPTION), text, icon, buttons);
}

MessageAnswer QtPrompter::MessageWithDetails(QWidget* owner, res::StringId, const QString& text, const QString& details,
                                             BoxIcon icon, MessageButtons buttons)
{
    // Yes is spelled out because details comes after defaultAnswer in the parameter list; it is
    // the same default that Message gets.
    return ShowMessageBox(owner, LoadResString(res::IDS_CAPTION), text, icon, buttons, MessageAnswer::Yes, details);
}

QString QtPrompter::OpenFile(QWidget* owner, const QString& filter)
{
    return ShowOpenFileDialog(owner, filter);
}

QStringList QtPrompter::OpenFiles(QWidget* owner, const QString& filter)
{
    return QFileDialog::getOpenFileNames(owner, QString(), QString(),
                                         ConvertFilterString(filter).join(QStringLiteral(";;")));
}

QString QtPrompter::SaveFile(QWidget* owner, const QString& filter, const QString& initialPath,
                             const QString& defaultSuffix)
{
    // A dialog object instead of the static getSaveFileName, which has no parameter for a default
    // suffix.
    QFileDialog dialog(owner, QString(), QString(), ConvertFilterString(filter).join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // Whether an existing file may be replaced is the caller's question, in its words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!initialPath.isEmpty())
        dialog.selectFile(initialPath);
    // The list is tested as well, since constFirst must not be called on an empty one.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtPrompter::BrowseFolder(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title);
}

QString QtPrompter::BrowseImage(QWidget* owner, const QString& initialFile, const QString& filter)
{
    PictureBrowseDialog dialog(initialFile, filter, owner);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.GetPathName();
}

int QtPrompter::Exec(QDialog& dialog)
{
    return dialog.exec();
}

bool QtLauncher::OpenLocalPath(const QString& path)
{
    // fromLocalFile takes the path literally: a '#' or '%' in a file name stays part of the name,
    // where parsing it as URL text would give it a meaning.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtLauncher::StartDetached(const QString& program, const QStringList& arguments)
{
    // QFileInfo looks at the path as given and does not search PATH, so a bare program name is
    // refused unless such a file is in the current directory.
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, arguments);
}

bool QtLauncher::OpenUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

QString QtLauncher::StartReadingFirstLine(const QString& program, const QStringList& arguments)
{
    if (!QFileInfo(program).isExecutable())
        return {};
    std::vector<std::string> args;
    for (const QString& a : arguments)
        args.push_back(FromQ(a));
    // A server that has not said where it listens within this time is given up for the file.
    constexpr std::chrono::seconds kStartTime{10};
    return ToQ(StartDetachedReadingFirstLine(FromQ(program), args, kStartTime).firstLine);
}

} // namespace kestrune
