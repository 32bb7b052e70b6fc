/*
 * Collects either one video file with its title or a batch of files. The members fill the fields
 * at each show and are read back on OK, which checks them before accepting. A single browsed file
 * only goes into its field and waits for OK, whereas several files go to m_pickedFiles and accept
 * the dialog directly, so the caller has to tell the two results apart by that list.
 */
#include "wizard/VideoEntryDialog.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "base/PathHelpers.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/DialogBuilder.h"
#include "ui/GroupFrame.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

namespace ids = res::ctl::video_entry;
namespace dlg = res::dlg;

VideoEntryDialog::VideoEntryDialog(Prompter& prompter, QWidget* parent) : GradientDialog(parent), m_prompter(prompter)
{
    wizard::BuildFromTemplate(this, dlg::kVideoEntry);
    // A tool window, as its template asks: a small palette over the wizard.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    for (int id : {ids::kFileGroup, ids::kTitleGroup})
        Control<GroupFrame>(this, id)->SetColors(Qt::black, Qt::black, true);
    connect(Control<QAbstractButton>(this, ids::kOk), &QAbstractButton::clicked, this, &VideoEntryDialog::OnOK);
    connect(Control<QAbstractButton>(this, ids::kCancel), &QAbstractButton::clicked, this, &QDialog::reject);
    connect(Control<QAbstractButton>(this, ids::kHelp), &QAbstractButton::clicked, this, [this] {
        // The handler is looked at when the button is clicked, so it may be set after
        // construction. Calling an empty std::function would throw.
        if (onHelp)
            onHelp(this);
    });
    connect(Control<QAbstractButton>(this, ids::kBrowse), &QAbstractButton::clicked, this, &VideoEntryDialog::OnBrowse);
}

void VideoEntryDialog::showEvent(QShowEvent* event)
{
    // Runs at each show, so values the caller sets between construction and the modal run still
    // reach the fields.
    updateData(false);
    GradientDialog::showEvent(event);
    Control<QWidget>(this, ids::kOk)->setFocus();
}

void VideoEntryDialog::updateData(bool fromControls)
{
    auto* file = Control<QLineEdit>(this, ids::kFile);
    auto* title = Control<QLineEdit>(this, ids::kTitle);
    if (fromControls) {
        m_videoFile = FromQ(file->text());
        m_videoTitle = FromQ(title->text());
        return;
    }
    file->setText(ToQ(m_videoFile));
    title->setText(ToQ(m_videoTitle));
}

void VideoEntryDialog::OnOK()
{
    updateData(true);
    // The zero value stands for no error. A missing file hides an empty title, so one message
    // appears per click.
    res::StringId error{};
    if (!FileExists(m_videoFile))
        error = res::IDS_VIDEO_NOT_FOUND_ENTRY;
    else if (m_videoTitle.empty())
        error = res::IDS_VIDEO_TITLE_MISSING;
    if (error) {
        m_prompter.Message(this, error, LoadResString(error), BoxIcon::Exclamation, MessageButtons::Ok);
        // The members already hold the refused text here; only an accepted result tells the caller
        // that they passed the checks.
        return;
    }
    accept();
}

void VideoEntryDialog::OnBrowse()
{
    const QStringList paths = m_prompter.OpenFiles(this, LoadResString(res::IDS_VIDEO_FILTER));
    // An empty list, as after a cancel, matches neither branch and changes nothing. With one file
    // the dialog stays open, since a title is still needed.
    if (paths.size() == 1) {
        Control<QLineEdit>(this, ids::kFile)->setText(paths.front());
    } else if (paths.size() > 1) {
        // Clearing first drops the files of an earlier pick. The typed file and title are not read
        // on this path, so both members keep their former values.
        m_pickedFiles.clear();
        for (const QString& path : paths)
            m_pickedFiles.push_back(FromQ(path));
        accept();
    }
}

} // namespace kestrune
