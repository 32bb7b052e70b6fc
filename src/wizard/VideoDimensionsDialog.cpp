/*
 * Asks for a video's width and height, starting from the values and file name the caller puts in
 * the public members. Each show writes them into the message and the fields; OK passes each field
 * through TakeField, which either delivers a number in range or reports the entry and returns the
 * focus to it. Only when both pass is the dialog accepted.
 */
#include "wizard/VideoDimensionsDialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "ui/DialogBuilder.h"
#include "ui/Resources.h"
#include "wizard/BuildHelpers.h"

namespace kestrune {

namespace ids = res::ctl::dimensions;
namespace dlg = res::dlg;

VideoDimensionsDialog::VideoDimensionsDialog(Prompter& prompter, QWidget* parent)
    : GradientDialog(parent), m_prompter(prompter)
{
    wizard::BuildFromTemplate(this, dlg::kVideoDimensions);
    // No close box: the only way out is OK with two valid numbers.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    // The label's initial text is the message format. It is kept because showEvent overwrites the
    // label, and each show needs the unfilled format again.
    m_format = Control<QLabel>(this, ids::kMessage)->text();
    connect(Control<QAbstractButton>(this, ids::kOk), &QAbstractButton::clicked, this, &VideoDimensionsDialog::OnOK);
    for (int id : {ids::kWidth, ids::kHeight}) {
        auto* e = Control<QLineEdit>(this, id);
        // The pattern keeps out anything but digits, yet it allows an empty field and numbers of
        // any size, so TakeField still has to check. The edit field is the validator's parent and
        // deletes it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    }
}

void VideoDimensionsDialog::showEvent(QShowEvent* event)
{
    // The file name is an argument: a '%' in it is shown as it stands.
    Control<QLabel>(this, ids::kMessage)->setText(FormatText(m_format, m_fileName));
    Control<QLineEdit>(this, ids::kWidth)->setText(QString::number(m_width));
    Control<QLineEdit>(this, ids::kHeight)->setText(QString::number(m_height));
    GradientDialog::showEvent(event);
    Control<QWidget>(this, ids::kOk)->setFocus();
}

void VideoDimensionsDialog::closeEvent(QCloseEvent* event)
{
    // Refuses close requests that come from the desktop, such as a keyboard shortcut, which the
    // missing close box does not prevent.
    event->ignore();
}

bool VideoDimensionsDialog::TakeField(int id, int& value)
{
    auto* edit = Control<QLineEdit>(this, id);
    bool ok = false;
    // An empty field or "99999999999" does not convert to an int and gets the plain integer
    // message. "2500" converts but lies outside 1 to 2000 and gets the range message. In both
    // cases value stays as it was.
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok && v >= kMinValue && v <= kMaxValue) {
        value = v;
        return true;
    }
    // The validation texts of the platform's integer entry, naming the range.
    const res::StringId message = ok ? res::IDS_ENTER_INTEGER_RANGE : res::IDS_ENTER_INTEGER;
    const QString text = FormatResString(message, QStringList{QString::number(kMinValue), QString::number(kMaxValue)});
    m_prompter.Message(this, message, text, BoxIcon::Exclamation, MessageButtons::Ok);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void VideoDimensionsDialog::OnOK()
{
    int width = m_width;
    int height = m_height;
    if (!TakeField(ids::kWidth, width))
        return;
    // The width is stored before the height is looked at, so a refused height still leaves the new
    // width in m_width.
    m_width = width;
    if (!TakeField(ids::kHeight, height))
        return;
    m_height = height;
    accept();
}

} // namespace kestrune
