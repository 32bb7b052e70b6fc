/*
 * Builds the About box from its template, then OnInitDialog writes the build number into the
 * version label; the controls must exist before that step.
 */
#include "ui/AboutDialog.h"

#include "base/Version.h"
#include "res/ControlIds.h"

#include "ui/BitmapButton.h"
#include "ui/DialogBuilder.h"

#include <QLabel>

namespace kestrune {

QString FormatVersionLine(const QString& format, int buildNumber)
{
    QString line = format;
    const qsizetype at = line.indexOf(QStringLiteral("%i"));
    // Only the first "%i" is replaced: "1.%i" with 42 gives "1.42", and a text without the marker
    // comes back unchanged.
    if (at >= 0)
        line.replace(at, 2, QString::number(buildNumber));
    return line;
}

AboutDialog::AboutDialog(QWidget* parent) : GradientDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    BuildDialog(this, res::dlg::kAbout);
    if (auto* ok = Control<BitmapButton>(this, res::ctl::about::kOk))
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    OnInitDialog();
}

void AboutDialog::OnInitDialog()
{
    GradientDialog::OnInitDialog();
    if (auto* version = Control<QLabel>(this, res::ctl::about::kVersion))
        version->setText(FormatVersionLine(version->text(), kBuildNumber));
}

} // namespace kestrune
