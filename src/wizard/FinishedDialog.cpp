/*
 * Fills the dialog from its template, adds the line that names the site's folder, and gives each
 * of the four buttons a result code that either goes to onAction or ends the dialog.
 */
#include "wizard/FinishedDialog.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>

#include "res/StringTable.h"
#include "ui/LayoutHelpers.h"

#include "res/ControlIds.h"
#include "ui/DialogBuilder.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

namespace ids = res::ctl::finished;
namespace dlg = res::dlg;

FinishedDialog::FinishedDialog(const QString& folder, QWidget* parent) : GradientDialog(parent)
{
    wizard::BuildFromTemplate(this, dlg::kFinished);
    // One line in the band the template leaves above the buttons, so the dialog says
    // what happened and where; a long folder is shortened in its middle.
    const QRect line = DialogUnitsToPixels(QRect(7, 8, 265, 10), DialogBaseUnits(font()));
    m_message = new QLabel(this);
    m_message->setGeometry(line);
    const QString full = FormatResString(res::IDS_SITE_READY, folder);
    // The folder gets at most three quarters of the line, say 300 of 400 pixels, which leaves the
    // rest for the words around it. This text is used only when the full sentence is too wide.
    const QString shown = FormatResString(
        res::IDS_SITE_READY, QFontMetrics(font()).elidedText(folder, Qt::ElideMiddle, line.width() * 3 / 4));
    m_message->setText(QFontMetrics(font()).horizontalAdvance(full) <= line.width() ? full : shown);
    m_message->setToolTip(full);
    const std::pair<int, int> buttons[] = {{ids::kOpenFolder, kOpenFolder},
                                           {ids::kViewProject, kViewProject},
                                           {ids::kUpload, kUpload},
                                           {ids::kClose, kClose}};
    for (const auto& [id, code] : buttons)
        connect(Control<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this, code = code] {
            // onAction is looked up at the click, so it may be set after construction. Close never
            // reaches it.
            if (code == kClose || !onAction)
                done(code);
            else
                onAction(code);
        });
}

QString FinishedDialog::MessageText() const
{
    return m_message->text();
}

} // namespace kestrune
