#include "wizard/FinishedDialog.h"

#include <QAbstractButton>

#include "ui/DialogBuilder.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

FinishedDialog::FinishedDialog(QWidget* parent) : GradientDialog(parent)
{
    wizard::BuildFromTemplate(this, 116);
    const std::pair<int, int> buttons[] = {{1027, kOpenFolder}, {1026, kViewProject}, {1025, kUpload}, {1024, kClose}};
    for (const auto& [id, code] : buttons)
        if (auto* b = ControlById<QAbstractButton>(this, id))
            connect(b, &QAbstractButton::clicked, this, [this, code = code] { done(code); });
}

} // namespace kestrune
