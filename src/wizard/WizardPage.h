#pragma once
// What the seven wizard pages share. Each shows a part of the one project record;
// updateData(true) takes the page's controls into the record, updateData(false) pushes
// the record into the controls. The frame decides when each runs, as a dialog's data
// exchange would.

#include <initializer_list>

#include "project/Project.h"
#include "site/PageChecks.h"
#include "ui/DialogBuilder.h"
#include "ui/GradientDialog.h"
#include "ui/LayoutHelpers.h"
#include "ui/Prompter.h"

class QRadioButton;

namespace kestrune {

// What every page shares: its template's controls, the tab frame with the page title,
// the group frames, and Enter/Esc doing nothing inside the page.
class WizardPage : public GradientDialog
{
    Q_OBJECT
public:
    WizardPage(int templateId, res::StringId titleStringId, Project& project, Prompter& prompter, QWidget* parent,
               const DialogBuilder& builder = DialogBuilder());
    virtual void updateData(bool fromControls) = 0;
    // Takes the controls and checks the page's data before Next leaves it; the rules
    // live in the core (site/PageChecks.h), shared with kestrune-cli build.
    virtual PageCheck CheckBeforeNext() { return {}; }

    // The page's control with this id; a missing one fails loudly (see Control).
    template <class T> T* Ctl(int id) const { return Control<T>(const_cast<WizardPage*>(this), id); }

public slots:
    void accept() override {}
    void reject() override {}

protected:
    // Page set-up after the controls exist: tab title, group frames, dpi compensation
    // (sizes kept for the listed ids).
    void SetUpTab(int tabId);
    void SetUpPage(int tabId, std::initializer_list<int> groupIds, std::initializer_list<int> keepSizeIds);

    Project& m_project;
    Prompter& m_prompter;
    res::StringId m_titleStringId;
};

// Checks the radio button of index (first, second), or neither for any other index.
void SetRadioIndex(QRadioButton* first, QRadioButton* second, int index);
// 0 or 1 for the checked button of the pair, -1 when neither is checked.
int RadioIndex(QRadioButton* first, QRadioButton* second);

} // namespace kestrune
