#include "ui/GradientDialog.h"

#include "ui/Display.h"
#include "ui/HelpViewer.h"
#include "ui/LayoutHelpers.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

namespace kestrune {

QColor GradientColourAt(int x, int width)
{
    if (width <= 1)
        return kGradientLeft;
    // The platform interpolates 16-bit channels over the span and keeps the high byte.
    const int left16 = kGradientLeft.red() << 8;
    const int right16 = kGradientRight.red() << 8;
    const int value16 = left16 + (right16 - left16) * x / width;
    const int v = value16 >> 8;
    return QColor(v, v, v);
}

void PaintGradient(QPainter& painter, const QRect& rect)
{
    const int width = rect.width();
    if (width <= 0 || rect.height() <= 0)
        return;
    // One row of the gradient, repeated down the rectangle without smoothing.
    QImage row(width, 1, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        row.setPixel(x, 0, GradientColourAt(x, width).rgb());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect, row);
    painter.restore();
}

GradientDialog::GradientDialog(QWidget* parent, bool child) : QDialog(parent)
{
    // QDialog turns plain widget flags into a window; a page must stay a child.
    if (child && parent)
        setWindowFlags(Qt::Widget);
    else
        setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowMaximizeButtonHint);
    setFont(DialogFont());
    // The style's disabled grey nearly vanishes on the gradient.
    QPalette palette = this->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, kDisabledText);
    setPalette(palette);
}

void GradientDialog::showEvent(QShowEvent* event)
{
    // Fixed at the size the layout gave it: the window manager offers neither a
    // maximize button nor a resize border for a window whose least and greatest sizes
    // agree.
    if (isWindow())
        setFixedSize(size());
    QDialog::showEvent(event);
}

void GradientDialog::OnInitDialog()
{
    TestColourDepth();
}

void GradientDialog::TestColourDepth()
{
    m_lowColour = IsLowColourScreen();
    // On a low-colour screen an opaque child keeps the plain dialog colour of its own;
    // otherwise the gradient paint covers it, and a transparent child never fills.
    setAutoFillBackground(m_lowColour && !m_transparent && IsChildDialog());
}

void GradientDialog::SetTransparent(bool transparent)
{
    m_transparent = transparent;
    setAutoFillBackground(m_lowColour && !m_transparent && IsChildDialog());
}

void GradientDialog::keyPressEvent(QKeyEvent* event)
{
    if (isWindow() && event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ShowHelpContext(kHelpContextWizard, this);
        return;
    }
    if (!isWindow()) {
        event->ignore(); // a page's keys belong to the frame around it
        return;
    }
    QDialog::keyPressEvent(event);
}

void GradientDialog::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isWindow()) {
        event->ignore();
        return;
    }
    QDialog::contextMenuEvent(event);
}

void GradientDialog::paintEvent(QPaintEvent* event)
{
    if (m_lowColour && !m_transparent) {
        QDialog::paintEvent(event);
        return;
    }
    if (m_transparent)
        return;
    ++m_paintCount;
    QPainter painter(this);
    PaintGradient(painter, rect());
}

void GradientDialog::RedrawBackground(bool erase)
{
    Q_UNUSED(erase);
    if (!m_transparent) {
        update();
        return;
    }
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (auto* gradientParent = qobject_cast<GradientDialog*>(parent)) {
        if (gradientParent->IsTransparent())
            gradientParent->RedrawBackground(erase);
        else
            gradientParent->repaint();
        return;
    }
    parent->update();
}

bool GradientDialog::ShowPage(bool show)
{
    const bool wasVisible = isVisible();
    if (show) {
        QDialog::show();
    } else {
        hide();
        RedrawBackground(true);
    }
    return wasVisible;
}

void GradientDialog::SizeToContent(int extraWidth, int extraHeight)
{
    const QRect b = GetControlsBounds(this, {}, true);
    // resize() sets the client size; the frame of a top-level window comes on top of it.
    const QSize size(b.width() + 2 * b.x() + extraWidth, b.height() + 2 * b.y() + extraHeight);
    if (isWindow() && minimumSize() == maximumSize())
        setFixedSize(size); // fixed once shown: the new size is the fixed one
    else
        resize(size);
}

} // namespace kestrune
