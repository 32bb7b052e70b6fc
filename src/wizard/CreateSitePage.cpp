/*
 * Moves the destination folder, the site options and the layout choice between the Project record
 * and the page's controls. updateData(true) copies from the controls and updateData(false) to
 * them; the constructor does the second, so the page opens with the record's values. OnBrowse
 * changes just the edit box, so a picked folder reaches the record at the next updateData(true).
 */
#include "wizard/CreateSitePage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/Resources.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace ids = res::ctl::create_site;
namespace dlg = res::dlg;

CreateSitePage::CreateSitePage(Project& project, Prompter& prompter, QWidget* parent)
    : WizardPage(dlg::kCreateSitePage, res::IDS_TAB_CREATE_WEBSITE, project, prompter, parent)
{
    SetUpPage(ids::kTab, {ids::kGroup}, {ctl::page::kSidePicture});
    connect(Ctl<QAbstractButton>(ids::kBrowse), &QAbstractButton::clicked, this, &CreateSitePage::OnBrowse);
    Ctl<QCheckBox>(ids::kConvertVideos)->setText(LoadResString(res::IDS_CONVERT_VIDEOS));
    updateData(false);
}

void CreateSitePage::updateData(bool fromControls)
{
    auto* edit = Ctl<QLineEdit>(ids::kFolder);
    auto* box = Ctl<QCheckBox>(ids::kGetFlash);
    if (fromControls) {
        m_project.DestinationFolder = FromQ(edit->text());
        if (box) {
            // Enabled state and check mark are stored separately, because a disabled box can still
            // be checked.
            m_project.GetFlashButtonEnabled = box->isEnabled();
            m_project.GetFlashButtonChecked = box->isChecked();
        }
        m_project.ConvertVideos = Ctl<QCheckBox>(ids::kConvertVideos)->isChecked();
        m_project.OfferOriginals = Ctl<QCheckBox>(ids::kOfferOriginals)->isChecked();
        // Anything but a checked Frames button is stored as Pages, even when neither button is
        // checked.
        m_project.Layout = Ctl<QRadioButton>(ids::kLayoutFrames)->isChecked() ? SiteLayout::Frames : SiteLayout::Pages;
        return;
    }
    edit->setText(ToQ(m_project.DestinationFolder));
    if (box) {
        box->setEnabled(m_project.GetFlashButtonEnabled);
        box->setChecked(m_project.GetFlashButtonChecked);
    }
    Ctl<QCheckBox>(ids::kConvertVideos)->setChecked(m_project.ConvertVideos);
    Ctl<QCheckBox>(ids::kOfferOriginals)->setChecked(m_project.OfferOriginals);
    Ctl<QRadioButton>(m_project.Layout == SiteLayout::Frames ? ids::kLayoutFrames : ids::kLayoutPages)
        ->setChecked(true);
}

void CreateSitePage::EnableGetFlashButton(bool enable)
{
    // The box is only enabled: with the Flash emulator in every such site a visitor
    // needs no Flash player, so the button is there only when the user asks for it.
    Ctl<QCheckBox>(ids::kGetFlash)->setEnabled(enable);
    // The record is told at once, so it does not wait for the next updateData(true).
    m_project.EnableGetFlashButton(enable);
}

bool CreateSitePage::IsGetFlashButtonWanted() const
{
    auto* box = Ctl<QCheckBox>(ids::kGetFlash);
    return box->isEnabled() && box->isChecked();
}

void CreateSitePage::OnBrowse()
{
    QString path = m_prompter.BrowseFolder(this, LoadResString(res::IDS_SELECT_DEST_FOLDER));
    if (path.isEmpty())
        return;
    // Either separator counts as an ending: "/home/site" becomes "/home/site/", while "C:\site\"
    // stays as it is.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    Ctl<QLineEdit>(ids::kFolder)->setText(path);
}

} // namespace kestrune
