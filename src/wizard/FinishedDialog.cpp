#include "wizard/FinishedDialog.h"

#include <QAbstractButton>

#include "res/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

namespace ids = res::ctl::finished;
namespace dlg = res::dlg;

FinishedDialog::FinishedDialog(QWidget* parent) : GradientDialog(parent)
{
    wizard::BuildFromTemplate(this, dlg::kFinished);
    const std::pair<int, int> buttons[] = {{ids::kOpenFolder, kOpenFolder},
                                           {ids::kViewProject, kViewProject},
                                           {ids::kUpload, kUpload},
                                           {ids::kClose, kClose}};
    for (const auto& [id, code] : buttons)
        connect(Control<QAbstractButton>(this, id), &QAbstractButton::clicked, this,
                [this, code = code] { done(code); });
}

} // namespace kestrune
