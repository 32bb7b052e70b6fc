/*
 * Keeps the page width choice as an index in the Project record, copied to and from two radio
 * buttons.
 */
#include "wizard/PageSizePage.h"

#include <QRadioButton>

#include "res/ControlIds.h"
#include "res/StringTable.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace ids = res::ctl::page_size;
namespace dlg = res::dlg;

PageSizePage::PageSizePage(Project& project, Prompter& prompter, QWidget* parent)
    : WizardPage(dlg::kPageSizePage, res::IDS_TAB_TEMPLATE_SIZE, project, prompter, parent)
{
    SetUpPage(ctl::page::kTab, {ids::kGroup}, {ids::k800x600Note, ids::k1024x768Note, ctl::page::kSidePicture});
    updateData(false);
}

// Both directions name the 800x600 button first, so an index means the same button when stored and
// when shown.
void PageSizePage::updateData(bool fromControls)
{
    if (fromControls)
        m_project.PageWidthIndex = RadioIndex(Ctl<QRadioButton>(ids::k800x600), Ctl<QRadioButton>(ids::k1024x768));
    else
        SetRadioIndex(Ctl<QRadioButton>(ids::k800x600), Ctl<QRadioButton>(ids::k1024x768), m_project.PageWidthIndex);
}

// Stores the choice first, because CheckPageSize is given only the record.
PageCheck PageSizePage::CheckBeforeNext()
{
    updateData(true);
    return CheckPageSize(m_project);
}

} // namespace kestrune
