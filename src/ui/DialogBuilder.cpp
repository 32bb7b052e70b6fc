/*
 * Turns a dialog template into live Qt widgets: each control becomes a child of the dialog, placed
 * in pixels computed from dialog units and the dialog font. Both Build forms gather a caption and
 * one text per control, then hand over to BuildWithTexts, which makes the widgets in template
 * order. For each control a factory registered through Override takes precedence over
 * CreateStandardControl, so overrides must be registered before Build. The order of steps inside
 * the loop matters, because button images and label widths depend on the font, size and enabled
 * state set earlier.
 */
#include "ui/DialogBuilder.h"

#include "ui/BitmapButton.h"
#include "ui/Bitmaps.h"
#include "ui/Colors.h"
#include "ui/Display.h"
#include "ui/GradientDialog.h"
#include "ui/GroupFrame.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace kestrune {
namespace {

using res::ControlKind;

QString FromUtf8(std::string_view text)
{
    // The length is passed because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool Has(const res::ControlTemplate& c, std::uint32_t flag)
{
    return (c.style & flag) != 0;
}

// Read-only edits count as static-type controls: no background of their own.
void MakeBackgroundTransparent(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
}

QWidget* CreateEdit(const res::ControlTemplate& c, const QString& text, QWidget* parent)
{
    if (Has(c, res::CS_MULTILINE)) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setPlainText(text);
        edit->setReadOnly(Has(c, res::CS_READONLY));
        // An edit that does not want Return also gives up Tab, so the key moves to the next
        // control instead of being typed into the text.
        edit->setTabChangesFocus(!Has(c, res::CS_WANTRETURN));
        edit->setVerticalScrollBarPolicy(Has(c, res::CS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(Has(c, res::CS_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        if (!Has(c, res::CS_BORDER))
            edit->setFrameShape(QFrame::NoFrame);
        // The palette goes to the viewport, the inner widget on which a QPlainTextEdit paints its
        // text; a QLineEdit below has none and is changed directly.
        if (Has(c, res::CS_READONLY))
            MakeBackgroundTransparent(edit->viewport());
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(Has(c, res::CS_READONLY));
    edit->setFrame(Has(c, res::CS_BORDER));
    // The pattern also matches no digits at all, so the user can clear the field. The edit owns
    // the validator.
    if (Has(c, res::CS_NUMBER))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (Has(c, res::CS_READONLY))
        MakeBackgroundTransparent(edit);
    return edit;
}

QWidget* CreateStatic(const res::ControlTemplate& c, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text keeps a caption holding something like "<b>" from being read as rich text, which
    // QLabel would otherwise detect by itself.
    label->setTextFormat(Qt::PlainText);
    label->setText(StaticDisplayText(text, Has(c, res::CS_NOPREFIX)));
    label->setWordWrap(true);
    Qt::Alignment align = Qt::AlignTop;
    if (Has(c, res::CS_CENTER))
        align |= Qt::AlignHCenter;
    else if (Has(c, res::CS_RIGHT))
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    label->setAlignment(align);
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    return label;
}

// A static picture that paints the 2x picture on a scaled screen (the label's own
// pixmap stays the 1x picture the template names).
class PictureLabel final : public QLabel
{
public:
    PictureLabel(int bitmapId, QWidget* parent) : QLabel(parent), m_bitmapId(bitmapId) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // The horizontal scale of the painter's device transform is the number of device pixels
        // per logical pixel, for example 2.0 on a screen scaled to 200 %.
        const qreal ratio = painter.deviceTransform().m11();
        const QPixmap plain = pixmap();
        if (ratio <= 1.0 || plain.isNull()) {
            // This painter must end before the base class opens its own, since a widget takes only
            // one active painter at a time.
            painter.end();
            QLabel::paintEvent(event);
            return;
        }
        // Loaded on the first scaled paint and kept, so later paints do not load it again.
        if (m_sharp.isNull())
            m_sharp = LoadBitmapResource(m_bitmapId, ratio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The target is the plain pixmap's logical size, so the sharper picture adds detail
        // without growing: an icon of 64 device pixels at ratio 2 still covers 32 x 32 logical
        // pixels.
        painter.drawImage(QRect(QPoint(0, 0), plain.deviceIndependentSize().toSize()), m_sharp);
    }

private:
    int m_bitmapId;
    QImage m_sharp;
};

QWidget* CreatePicture(const res::ControlTemplate& c, QWidget* parent)
{
    auto* label = new PictureLabel(c.bitmapId, parent);
    const QImage image = LoadBitmapResource(c.bitmapId);
    if (!image.isNull())
        label->setPixmap(QPixmap::fromImage(image));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* CreateFrame(const res::ControlTemplate& c, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // The black flag wins over the size tests. Otherwise the thickness in dialog units decides,
    // height first: 200 x 1 gives a horizontal line, 1 x 200 a vertical one, and 200 x 50 a sunken
    // box.
    if (Has(c, res::CS_BLACKFRAME)) {
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        frame->setPalette(palette);
    } else if (c.cy <= 2) {
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
    } else if (c.cx <= 2) {
        frame->setFrameShape(QFrame::VLine);
        frame->setFrameShadow(QFrame::Sunken);
    } else {
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
    }
    return frame;
}

// The dialog font here is wider than the one the templates were laid out for: a
// left-aligned one-line static whose text would be cut grows to the right instead.
void WidenOneLineStatic(QLabel* label, const res::ControlTemplate& c)
{
    constexpr int kOneLineHeightDlu = 16;
    if (!label || c.cy >= kOneLineHeightDlu || Has(c, res::CS_CENTER) || Has(c, res::CS_RIGHT) ||
        label->text().contains(QLatin1Char('\n')))
        return;
    // Wrapping goes off before measuring, because the size hint of a wrapping label describes a
    // folded text rather than the full line. It stays off even when the label is already wide
    // enough.
    label->setWordWrap(false);
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(needed, label->height());
}

} // namespace

// Removes the mnemonic marks, which a QLabel without a buddy would show as they stand. A doubled
// "&" becomes one and a single one is dropped, also at the end: "Save && E&xit" gives "Save &
// Exit".
QString StaticDisplayText(const QString& text, bool noPrefix)
{
    if (noPrefix)
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                shown += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        shown += text[i];
    }
    return shown;
}

QRect ControlRectInPixels(const res::ControlTemplate& control, const QFont& dialogFont)
{
    return DialogUnitsToPixels(QRect(control.x, control.y, control.cx, control.cy), DialogBaseUnits(dialogFont));
}

// A second factory for the same id replaces the first. Returning the builder lets calls be
// chained.
DialogBuilder& DialogBuilder::Override(int controlId, ControlFactory factory)
{
    m_overrides[controlId] = std::move(factory);
    return *this;
}

// Answers null for a kind the switch does not handle; BuildWithTexts then leaves that control out
// and goes on.
QWidget* DialogBuilder::CreateStandardControl(const res::ControlTemplate& c, const QString& text, QWidget* parent)
{
    switch (c.kind) {
    case ControlKind::Static:
        return CreateStatic(c, text, parent);
    case ControlKind::StaticPicture:
    case ControlKind::Icon:
        return CreatePicture(c, parent);
    case ControlKind::StaticFrame:
        return CreateFrame(c, parent);
    case ControlKind::GroupBox: {
        auto* group = new GroupFrame(text, parent);
        group->SetColors(Qt::black, Qt::black, true);
        return group;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        BitmapButton* button = BitmapButton::CreateStandard(parent);
        button->setText(text);
        if (c.kind == ControlKind::DefPushButton)
            button->setDefault(true);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, parent);
    case ControlKind::RadioButton:
        return new QRadioButton(text, parent);
    case ControlKind::Edit:
        return CreateEdit(c, text, parent);
    case ControlKind::ListBox: {
        auto* list = new QListWidget(parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Has(c, res::CS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAsNeeded);
        return list;
    }
    case ControlKind::TabControl: {
        auto* tab = new TabStrip(parent);
        return tab;
    }
    }
    return nullptr;
}

bool DialogBuilder::Build(QWidget* dialog, const res::DialogTemplate& t) const
{
    // One entry per control, empty texts included, because BuildWithTexts pairs texts with
    // controls by position.
    QStringList texts;
    for (const res::ControlTemplate& c : t.controls)
        texts.append(FromUtf8(c.text));
    return BuildWithTexts(dialog, t, FromUtf8(t.caption), texts);
}

bool DialogBuilder::Build(QWidget* dialog, int dialogId) const
{
    // An id that does not resolve answers false before the dialog is touched.
    const ResDialog resolved = LoadResDialog(dialogId);
    if (!resolved.IsValid())
        return false;
    return BuildWithTexts(dialog, *resolved.layout, resolved.caption, resolved.texts);
}

bool DialogBuilder::BuildWithTexts(QWidget* dialog, const res::DialogTemplate& t, const QString& caption,
                                   const QStringList& texts) const
{
    if (!dialog)
        return false;
    const QFont font = DialogFont(FromUtf8(t.fontName), t.fontPointSize);
    dialog->setFont(font);
    if (!caption.isEmpty())
        dialog->setWindowTitle(caption);

    QButtonGroup* radioGroup = nullptr;
    qsizetype index = 0;
    for (const res::ControlTemplate& c : t.controls) {
        // A list shorter than the template falls back to the template's own text for the remaining
        // controls. The index advances before a control can be skipped, so later texts stay
        // aligned.
        const QString text = index < texts.size() ? texts[index] : FromUtf8(c.text);
        ++index;
        QWidget* widget = nullptr;
        // A factory receives the template entry and the dialog but not the resolved text.
        if (auto it = m_overrides.find(c.id); it != m_overrides.end())
            widget = it->second(c, dialog);
        else
            widget = CreateStandardControl(c, text, dialog);
        if (!widget)
            continue;
        if (widget->parentWidget() != dialog)
            widget->setParent(dialog);
        // Radio buttons form groups from a group-flagged button to the next one.
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            // With radios A (flagged), B, C (flagged), D the groups are A-B and C-D. Explicit
            // button groups are needed because all the radios share one parent, and Qt's
            // auto-exclusive would treat them as a single set. Any other flagged control closes
            // the group, so the next radio starts a new one even without the flag; an unflagged
            // one in between leaves it open.
            if (!radioGroup || (c.style & res::CS_GROUP)) {
                radioGroup = new QButtonGroup(dialog);
                radioGroup->setExclusive(true);
            }
            radio->setAutoExclusive(false);
            radioGroup->addButton(radio);
        } else if (c.style & res::CS_GROUP) {
            radioGroup = nullptr;
        }
        SetControlId(widget, c.id);
        widget->setFont(font);
        widget->setGeometry(ControlRectInPixels(c, font));
        if (c.style & res::CS_DISABLED)
            widget->setEnabled(false);
        if (c.style & res::CS_HIDDEN)
            widget->setVisible(false);
        // NoFocus also stops a click from giving focus. Edits and lists are exempt, since they
        // need the keyboard even when Tab is not meant to stop at them.
        if (!(c.style & res::CS_TABSTOP) && !qobject_cast<QLineEdit*>(widget) &&
            !qobject_cast<QPlainTextEdit*>(widget) && !qobject_cast<QAbstractItemView*>(widget))
            widget->setFocusPolicy(Qt::NoFocus);
        // Attach builds the state images at the button's current size and picks the normal or
        // disabled one, so it has to follow the geometry and the disabled flag.
        if (auto* button = qobject_cast<BitmapButton*>(widget))
            button->Attach();
        // Runs last because it measures with the final font and compares with the width just set.
        // An override that is not a QLabel casts to null and is left alone.
        if (c.kind == ControlKind::Static)
            WidenOneLineStatic(qobject_cast<QLabel*>(widget), c);
    }

    // The dialog is scaled with the same font as its controls, so their positions keep fitting
    // inside it.
    const QRect size = DialogUnitsToPixels(QRect(0, 0, t.cx, t.cy), DialogBaseUnits(font));
    dialog->resize(size.size());
    if (auto* gradient = qobject_cast<GradientDialog*>(dialog)) {
        gradient->SetTransparent((t.style & res::DS_TRANSPARENT) != 0);
        gradient->TestColourDepth();
    }
    return true;
}

bool BuildDialog(QWidget* dialog, const res::DialogTemplate& dialogTemplate)
{
    return DialogBuilder().Build(dialog, dialogTemplate);
}

bool BuildDialog(QWidget* dialog, int dialogId)
{
    return DialogBuilder().Build(dialog, dialogId);
}

} // namespace kestrune
