#include "wizard/VideoDimensionsDialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "ui/DialogBuilder.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

VideoDimensionsDialog::VideoDimensionsDialog(wizard::Prompter& prompter, QWidget* parent)
    : GradientDialog(parent), m_prompter(prompter)
{
    wizard::BuildFromTemplate(this, 120);
    // No close box: the only way out is OK with two valid numbers.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    if (auto* label = ControlById<QLabel>(this, 1037))
        m_format = label->text();
    if (auto* ok = ControlById<QAbstractButton>(this, 1035))
        connect(ok, &QAbstractButton::clicked, this, &VideoDimensionsDialog::OnOK);
    for (int id : {1033, 1034})
        if (auto* e = ControlById<QLineEdit>(this, id))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

void VideoDimensionsDialog::showEvent(QShowEvent* event)
{
    // The file name is an argument: a '%' in it is shown as it stands.
    if (auto* label = ControlById<QLabel>(this, 1037)) {
        QString text = m_format;
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, m_fileName);
        label->setText(text);
    }
    if (auto* e = ControlById<QLineEdit>(this, 1033))
        e->setText(QString::number(m_width));
    if (auto* e = ControlById<QLineEdit>(this, 1034))
        e->setText(QString::number(m_height));
    GradientDialog::showEvent(event);
    if (auto* ok = ControlById<QWidget>(this, 1035))
        ok->setFocus();
}

void VideoDimensionsDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

bool VideoDimensionsDialog::TakeField(int id, int& value)
{
    auto* edit = ControlById<QLineEdit>(this, id);
    if (!edit)
        return false;
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok && v >= kMinValue && v <= kMaxValue) {
        value = v;
        return true;
    }
    // The validation texts of the platform's integer entry, naming the range.
    const QString text = ok ? QStringLiteral("Please enter an integer between %1 and %2.").arg(kMinValue).arg(kMaxValue)
                            : QStringLiteral("Please enter an integer.");
    m_prompter.Message(this, 0, text, wizard::BoxIcon::Exclamation, wizard::MessageButtons::Ok);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void VideoDimensionsDialog::OnOK()
{
    int width = m_width;
    int height = m_height;
    if (!TakeField(1033, width))
        return;
    m_width = width;
    if (!TakeField(1034, height))
        return;
    m_height = height;
    accept();
}

} // namespace kestrune
