#include "wizard/CreateSitePage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include "res/StringTable.h"
#include "ui/Resources.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

CreateSitePage::CreateSitePage(Project& project, wizard::Prompter& prompter, QWidget* parent)
    : WizardPage(113, res::IDS_TAB_CREATE_WEBSITE, project, prompter, parent)
{
    SetUpPage(1021, {1007}, {1002});
    if (auto* b = Ctl<QAbstractButton>(1017))
        connect(b, &QAbstractButton::clicked, this, &CreateSitePage::OnBrowse);
    updateData(false);
}

void CreateSitePage::updateData(bool fromControls)
{
    auto* edit = Ctl<QLineEdit>(1022);
    auto* box = Ctl<QCheckBox>(1043);
    if (fromControls) {
        if (edit)
            m_project.DestinationFolder = FromQ(edit->text());
        if (box) {
            m_project.GetFlashButtonEnabled = box->isEnabled();
            m_project.GetFlashButtonChecked = box->isChecked();
        }
        return;
    }
    if (edit)
        edit->setText(ToQ(m_project.DestinationFolder));
    if (box) {
        box->setEnabled(m_project.GetFlashButtonEnabled);
        box->setChecked(m_project.GetFlashButtonChecked);
    }
}

void CreateSitePage::EnableGetFlashButton(bool enable)
{
    if (auto* box = Ctl<QCheckBox>(1043)) {
        box->setEnabled(enable);
        if (enable)
            box->setChecked(true);
    }
    m_project.EnableGetFlashButton(enable);
}

bool CreateSitePage::IsGetFlashButtonWanted() const
{
    auto* box = Ctl<QCheckBox>(1043);
    return box && box->isEnabled() && box->isChecked();
}

void CreateSitePage::OnBrowse()
{
    QString path = m_prompter.BrowseFolder(this, LoadResString(res::IDS_SELECT_DEST_FOLDER));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    if (auto* e = Ctl<QLineEdit>(1022))
        e->setText(path);
}

} // namespace kestrune
