/*
 * Wizard page that places a template chooser below its tab and translates between the template
 * name kept in the project and the thumbnail path the chooser works with. ShowTemplatesForWidth
 * goes from name to path to restore a selection; GetTemplateName goes from the selected path back
 * to a name, which CheckBeforeNext tests.
 */
#include "wizard/TemplatePage.h"

#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "site/TemplateCatalogue.h"
#include "ui/TabStrip.h"
#include "wizard/TemplateChooser.h"

namespace kestrune {

namespace ctl = res::ctl;
namespace dlg = res::dlg;

TemplatePage::TemplatePage(Project& project, Prompter& prompter, const std::string& templatesFolder, QWidget* parent)
    : WizardPage(dlg::kTemplatePage, res::IDS_TAB_TEMPLATE_STYLE, project, prompter, parent)
{
    SetUpTab(ctl::page::kTab);
    m_chooser = new TemplateChooser(templatesFolder, this);
    PlaceChooser();
    m_chooser->show();
    NormalizeDpiLayout(this, NDL_POSITION | NDL_SIZE);
}

void TemplatePage::PlaceChooser()
{
    auto* tab = Ctl<TabStrip>(ctl::page::kTab);
    if (!m_chooser)
        return;
    QRect r = tab->geometry();
    const TabItemRect item = tab->GetItemRect(0);
    // setTop moves only the upper edge, so the rectangle shrinks rather than shifts. With the tab
    // control at y = 10 and an item 20 high, the chooser starts at 10 + 20 + 12 = 42.
    r.setTop(r.top() + (item.bottom - item.top)); // one row of tabs
    m_chooser->setGeometry(r.adjusted(12, 12, -12, -12));
}

void TemplatePage::ShowTemplatesForWidth(int width)
{
    // The list has to be filled first, because the selection below searches the items listed at
    // that moment.
    m_chooser->ShowTemplatesForWidth(width);
    // The one thumbnail a stored name selects, in the folder the chooser lists.
    if (!m_project.TemplateName.empty())
        m_chooser->SelectItemByPath(ThumbnailPathForTemplate(m_project.TemplateName, m_chooser->Folder()));
}

std::string TemplatePage::GetTemplateName() const
{
    if (!m_chooser)
        return {};
    const std::string path = m_chooser->GetSelectedPath();
    return path.empty() ? std::string() : TemplateNameFromThumbnail(path);
}

PageCheck TemplatePage::CheckBeforeNext()
{
    return CheckTemplateChosen(GetTemplateName());
}

} // namespace kestrune
