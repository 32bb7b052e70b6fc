#include "wizard/PageSizePage.h"

#include <QRadioButton>

#include "res/StringTable.h"

namespace kestrune {

using wizard::FromQ;
using wizard::ToQ;

PageSizePage::PageSizePage(Project& project, wizard::Prompter& prompter, QWidget* parent)
    : WizardPage(103, res::IDS_TAB_TEMPLATE_SIZE, project, prompter, parent)
{
    SetUpPage(1001, {1003}, {1029, 1028, 1002});
    updateData(false);
}

void PageSizePage::updateData(bool fromControls)
{
    if (fromControls)
        m_project.PageWidthIndex = RadioIndex(Ctl<QRadioButton>(1004), Ctl<QRadioButton>(1005));
    else
        SetRadioIndex(Ctl<QRadioButton>(1004), Ctl<QRadioButton>(1005), m_project.PageWidthIndex);
}

} // namespace kestrune
