#include "wizard/VideoEntryDialog.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "res/StringTable.h"
#include "site/PathHelpers.h"
#include "ui/DialogBuilder.h"
#include "ui/GroupFrame.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

VideoEntryDialog::VideoEntryDialog(wizard::Prompter& prompter, QWidget* parent)
    : GradientDialog(parent), m_prompter(prompter)
{
    wizard::BuildFromTemplate(this, 111);
    for (int id : {1007, 1009})
        if (auto* g = ControlById<GroupFrame>(this, id))
            g->SetColors(Qt::black, Qt::black, true);
    if (auto* b = ControlById<QAbstractButton>(this, 1020))
        connect(b, &QAbstractButton::clicked, this, &VideoEntryDialog::OnOK);
    if (auto* b = ControlById<QAbstractButton>(this, 2))
        connect(b, &QAbstractButton::clicked, this, &QDialog::reject);
    if (auto* b = ControlById<QAbstractButton>(this, 5))
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (onHelp)
                onHelp();
        });
    if (auto* b = ControlById<QAbstractButton>(this, 1017))
        connect(b, &QAbstractButton::clicked, this, &VideoEntryDialog::OnBrowse);
}

void VideoEntryDialog::showEvent(QShowEvent* event)
{
    updateData(false);
    GradientDialog::showEvent(event);
    if (auto* ok = ControlById<QWidget>(this, 1020))
        ok->setFocus();
}

void VideoEntryDialog::updateData(bool fromControls)
{
    auto* file = ControlById<QLineEdit>(this, 1018);
    auto* title = ControlById<QLineEdit>(this, 1019);
    if (fromControls) {
        if (file)
            m_videoFile = FromQ(file->text());
        if (title)
            m_videoTitle = FromQ(title->text());
        return;
    }
    if (file)
        file->setText(ToQ(m_videoFile));
    if (title)
        title->setText(ToQ(m_videoTitle));
}

void VideoEntryDialog::OnOK()
{
    updateData(true);
    int error = 0;
    if (!FileExists(m_videoFile))
        error = res::IDS_VIDEO_NOT_FOUND_ENTRY;
    else if (m_videoTitle.empty())
        error = res::IDS_VIDEO_TITLE_MISSING;
    if (error) {
        m_prompter.Message(this, error, LoadResString(error), wizard::BoxIcon::Exclamation, wizard::MessageButtons::Ok);
        return;
    }
    accept();
}

void VideoEntryDialog::OnBrowse()
{
    const QString path = m_prompter.OpenFile(this, LoadResString(res::IDS_VIDEO_FILTER));
    if (!path.isEmpty())
        if (auto* file = ControlById<QLineEdit>(this, 1018))
            file->setText(path);
}

} // namespace kestrune
