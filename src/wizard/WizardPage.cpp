#include "wizard/WizardPage.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

#include "res/StringTable.h"
#include "ui/GroupFrame.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

void SetRadioIndex(QRadioButton* first, QRadioButton* second, int index)
{
    // An exclusive group never lets its last checked button go; "neither" needs it loosened.
    for (QRadioButton* b : {first, second}) {
        if (!b)
            continue;
        // The group's own setting is remembered and put back after the change, so a pair that was
        // not exclusive stays that way.
        QButtonGroup* group = b->group();
        const bool exclusive = group ? group->exclusive() : b->autoExclusive();
        if (group)
            group->setExclusive(false);
        else
            b->setAutoExclusive(false);
        b->setChecked((b == first && index == 0) || (b == second && index == 1));
        if (group)
            group->setExclusive(exclusive);
        else
            b->setAutoExclusive(exclusive);
    }
}

int RadioIndex(QRadioButton* first, QRadioButton* second)
{
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    // Two null pointers also end up here.
    return -1;
}

WizardPage::WizardPage(int templateId, res::StringId titleStringId, Project& project, Prompter& prompter,
                       QWidget* parent, const DialogBuilder& builder)
    : GradientDialog(parent, true), m_project(project), m_prompter(prompter), m_titleStringId(titleStringId)
{
    // QDialog makes itself a window unless told otherwise; a page lives inside the frame.
    if (isWindow())
        setWindowFlags(Qt::Widget);
    wizard::BuildFromTemplate(this, templateId, builder);
}

void WizardPage::SetUpPage(int tabId, std::initializer_list<int> groupIds, std::initializer_list<int> keepSizeIds)
{
    SetUpTab(tabId);
    for (int id : groupIds)
        Ctl<GroupFrame>(id)->SetColors(Qt::black, Qt::black, true);
    NormalizeDpiLayout(this, NDL_POSITION);
    NormalizeDpiLayout(this, NDL_SIZE, std::vector<int>(keepSizeIds));
    // A picture keeps its pixels, not the larger box its dialog units give it at a
    // higher resolution: the page then ends where its tab does, with no empty band
    // between it and the frame's buttons.
    for (int id : keepSizeIds) {
        auto* picture = qobject_cast<QLabel*>(FindControl(this, id));
        if (picture && !picture->pixmap().isNull())
            picture->resize(picture->size().boundedTo(picture->pixmap().deviceIndependentSize().toSize()));
    }
}

void WizardPage::SetUpTab(int tabId)
{
    auto* tab = Ctl<TabStrip>(tabId);
    tab->SetPadding(QSize(20, 20));
    tab->SetItemSize(QSize(20, 20));
    tab->InsertItem(0, LoadResString(m_titleStringId));
}

} // namespace kestrune
