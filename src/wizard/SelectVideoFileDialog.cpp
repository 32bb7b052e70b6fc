/*
 * Takes one video entry, a file path and a title, in a dialog built from a numbered template. The
 * two strings are copied into the edit fields at each show and read back on OK, which accepts only
 * when the file exists and the title is not empty. Controls are looked up by number and each
 * lookup is tested, so a control absent from the template costs only its own function.
 */
#include "wizard/SelectVideoFileDialog.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "res/StringTable.h"
#include "site/PathHelpers.h"
#include "ui/DialogBuilder.h"
#include "ui/Resources.h"
#include "ui/StaticWithColor.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

CSelectVideoFileDialog::CSelectVideoFileDialog(wizard::IPrompter& prompter, QWidget* parent)
    : CGradientDialog(parent), m_prompter(prompter)
{
    wizard::BuildFromTemplate(this, 111);
    for (int id : {1007, 1009})
        if (auto* g = ControlById<CStaticWithColor>(this, id))
            g->SetColors(0, 0, true);
    if (auto* b = ControlById<QAbstractButton>(this, 1020))
        connect(b, &QAbstractButton::clicked, this, &CSelectVideoFileDialog::OnOK);
    if (auto* b = ControlById<QAbstractButton>(this, 2))
        connect(b, &QAbstractButton::clicked, this, &QDialog::reject);
    if (auto* b = ControlById<QAbstractButton>(this, 5))
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (onHelp)
                onHelp();
        });
    if (auto* b = ControlById<QAbstractButton>(this, 1017))
        connect(b, &QAbstractButton::clicked, this, &CSelectVideoFileDialog::onBrowse);
}

void CSelectVideoFileDialog::showEvent(QShowEvent* event)
{
    // Filling the fields here rather than in the constructor lets the caller set both strings
    // after creating the dialog.
    updateData(false);
    CGradientDialog::showEvent(event);
    if (auto* ok = ControlById<QWidget>(this, 1020))
        ok->setFocus();
}

void CSelectVideoFileDialog::updateData(bool fromControls)
{
    auto* file = ControlById<QLineEdit>(this, 1018);
    auto* title = ControlById<QLineEdit>(this, 1019);
    if (fromControls) {
        if (file)
            m_strVideoFile = FromQ(file->text());
        if (title)
            m_strVideoTitle = FromQ(title->text());
        return;
    }
    if (file)
        file->setText(ToQ(m_strVideoFile));
    if (title)
        title->setText(ToQ(m_strVideoTitle));
}

void CSelectVideoFileDialog::OnOK()
{
    updateData(true);
    int error = 0;
    // Zero stands for no error. The file is tested first, so when both entries are wrong only the
    // file is reported, and the title has its turn at the next OK.
    if (!FileExists(m_strVideoFile))
        error = res::IDS_VIDEO_NOT_FOUND_ENTRY;
    else if (m_strVideoTitle.empty())
        error = res::IDS_VIDEO_TITLE_MISSING;
    if (error) {
        m_prompter.message(this, error, LoadResString(error), wizard::BoxIcon::Exclamation, wizard::MessageButtons::Ok);
        // The dialog stays open for a correction, although the members already hold the refused
        // text.
        return;
    }
    accept();
}

void CSelectVideoFileDialog::onBrowse()
{
    // A cancelled file dialog gives an empty path and leaves the field alone. A chosen path goes
    // into the field only; m_strVideoFile follows when OK reads the fields.
    const QString path = m_prompter.openFile(this, LoadResString(res::IDS_VIDEO_FILTER));
    if (!path.isEmpty())
        if (auto* file = ControlById<QLineEdit>(this, 1018))
            file->setText(path);
}

} // namespace kestrune
