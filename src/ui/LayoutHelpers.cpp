/*
 * Converts dialog units to pixels, finds controls by an id stored on the widget, and rescales the
 * children of a dialog. The layout functions reach the direct children through ChildControls and
 * tell them apart by ControlId. NormalizeDpiLayout measures the growth with DialogBaseUnitsAt and
 * scales edges in integers; FitControlsToRect takes its source area from GetControlsBounds and
 * scales in floats. FitKeepingAspect stands apart and works from its arguments alone.
 */
#include "ui/LayoutHelpers.h"

#include <QByteArray>
#include <QtGlobal>

#include "ui/Display.h"

#include <QFontMetrics>
#include <QImage>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrune {
namespace {
constexpr char kControlIdProperty[] = "controlId";
constexpr char kFontsAt96Property[] = "kestruneFontsAt96";

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The rectangle as left, top, right, bottom (right and bottom one past the last pixel).
struct Edges
{
    int left, top, right, bottom;
};

// Adds the width because QRect::right() is one less: x 10 and width 20 end at 30 here, at 29
// there.
Edges EdgesOf(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

int CutTowardZero(float value)
{
    return static_cast<int>(std::trunc(value));
}
} // namespace

QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average width, so the added 1 rounds the halving: 364 gives 14,
    // then 15 / 2 = 7, and 390 gives 15, then 8.
    const int width = (letters / 26 + 1) / 2;
    return QSize(std::max(1, width), std::max(1, metrics.height()));
}

QSize DialogBaseUnitsAt(const QFont& font, int dpi)
{
    // A paint device of that resolution turns the font's point size into pixels as
    // such a screen would.
    QImage device(1, 1, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    const QFontMetrics metrics(font, &device);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int width = (letters / 26 + 1) / 2;
    // At least 1 each way, as NormalizeDpiLayout divides by these values.
    return QSize(std::max(1, width), std::max(1, metrics.height()));
}

// Works on magnitudes, because integer division cuts toward zero, and puts the sign back last: 6 *
// 7 / 4 becomes (42 + 2) / 4 = 11, and -6 gives -11. The product is formed in 64 bits so that it
// cannot overflow; a zero denominator gives -1.
int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = std::abs(static_cast<std::int64_t>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// Rounding each value alone can part neighbours: with a base width of 7, x 3 and width 3 become 5
// and 5, ending at 10, while x 6 becomes 11.
QRect DialogUnitsToPixels(const QRect& dlu, QSize baseUnits)
{
    return QRect(MulDiv(dlu.x(), baseUnits.width(), 4), MulDiv(dlu.y(), baseUnits.height(), 8),
                 MulDiv(dlu.width(), baseUnits.width(), 4), MulDiv(dlu.height(), baseUnits.height(), 8));
}

void SetControlId(QWidget* control, int id)
{
    if (!control)
        return;
    control->setProperty(kControlIdProperty, id);
    control->setObjectName(QStringLiteral("id%1").arg(id));
}

// Falls back for a null widget, a missing property or a value that is no integer.
// GetControlsBounds and NormalizeDpiLayout pass INT32_MIN, so a child without an id is not
// mistaken for id 0.
int ControlId(const QWidget* control, int fallback)
{
    if (!control)
        return fallback;
    const QVariant value = control->property(kControlIdProperty);
    bool ok = false;
    const int id = value.toInt(&ok);
    return value.isValid() && ok ? id : fallback;
}

// A null dialog gives an empty list, which lets FindControl and GetControlsBounds go without a
// check of their own.
std::vector<QWidget*> ChildControls(QWidget* dialog)
{
    std::vector<QWidget*> controls;
    if (!dialog)
        return controls;
    for (QObject* child : dialog->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow())
            controls.push_back(widget);
    }
    return controls;
}

QWidget* FindControl(QWidget* dialog, int id)
{
    for (QWidget* control : ChildControls(dialog)) {
        // ControlId answers 0 for a child without an id, so the property is checked first, or a
        // search for 0 would find that child.
        if (control->property(kControlIdProperty).isValid() && ControlId(control) == id)
            return control;
    }
    return nullptr;
}

QRect FitKeepingAspect(QSize picture, const QRect& area)
{
    const qint64 pw = picture.width();
    const qint64 ph = picture.height();
    const qint64 aw = area.width();
    const qint64 ah = area.height();
    if (pw <= 0 || ph <= 0 || aw <= 0 || ah <= 0)
        return {};
    // Compared and scaled in whole numbers: no rounding decides which side binds.
    int w = 0;
    int h = 0;
    // This is pw / ph > aw / ah cross-multiplied, in 64 bits so that the products fit. For 400 x
    // 200 in 100 x 100, 40000 > 20000: the width binds and the height is 200 * 100 / 400 = 50.
    // Equal proportions take the other branch and fill the area as well.
    if (pw * ah > ph * aw) {
        w = static_cast<int>(aw);
        h = static_cast<int>(ph * aw / pw);
    } else {
        w = static_cast<int>(pw * ah / ph);
        h = static_cast<int>(ah);
    }
    return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

void ReportMissingControl(const QWidget* dialog, int id, const char* typeName)
{
    const QByteArray where = dialog ? QByteArray(dialog->metaObject()->className()) : QByteArray("no dialog");
    // Logged before the assertion, which can end a debug run; in release builds the call returns
    // and Control hands back nullptr.
    qCritical("Kestrune: %s has no control %d of type %s", where.constData(), id, typeName);
    Q_ASSERT_X(false, "Control", "a control the code relies on is missing");
}

void NormalizeDpiLayout(QWidget* dialog, int flags, const std::vector<int>& excludedIds)
{
    if (!dialog)
        return;
    const int dpiX = ScreenDpiX();
    const int dpiY = ScreenDpiY();
    if (dpiX == 96 && dpiY == 96)
        return;
    // Edges scale by the exact ratio of the base units (8/7, 15/13), in integers so
    // that an edge the layout grew to comes back to its 96-dpi pixel.
    const QFont font = dialog->font();
    const QSize at96 = DialogBaseUnitsAt(font, 96);
    const int grownX = DialogBaseUnitsAt(font, dpiX).width();
    const int grownY = DialogBaseUnitsAt(font, dpiY).height();
    // Another resolution need not change the base units; then neither edges nor fonts are touched.
    if (grownX == at96.width() && grownY == at96.height())
        return;
    const auto backX = [&](int v) { return static_cast<int>(static_cast<long long>(v) * at96.width() / grownX); };
    const auto backY = [&](int v) { return static_cast<int>(static_cast<long long>(v) * at96.height() / grownY); };
    const bool changeSize = (flags & NDL_SIZE) != 0;
    const bool changePosition = (flags & NDL_POSITION) != 0;
    // The texts come back to their 96-dpi size with the sizes, or a text that fits at
    // 96 dpi is cut here: the font grows with the resolution (5/4 at 120 dpi), more than
    // the layout did. Once per dialog, as the growth is measured on its font.
    const bool shrinkFonts = changeSize && !dialog->property(kFontsAt96Property).toBool();
    const auto at96Font = [dpiY](QFont font) {
        // A font sized in pixels reports no point size and stays as it is; 10 points at 120 dpi
        // become 8.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 96.0 / dpiY);
        return font;
    };
    if (shrinkFonts) {
        dialog->setProperty(kFontsAt96Property, true);
        dialog->setFont(at96Font(dialog->font()));
    }
    for (QWidget* child : ChildControls(dialog)) {
        // Every text alike, also in a control that keeps its size.
        if (shrinkFonts)
            child->setFont(at96Font(child->font()));
        if (Contains(excludedIds, ControlId(child, INT32_MIN)))
            continue;
        // Sizes come from scaled edges, so touching controls still touch: with base widths 8 and
        // 7, edges 10, 50 and 90 become 8, 43 and 78, and both neighbours share 43.
        const Edges e = EdgesOf(child->geometry());
        const int left = backX(e.left);
        const int right = backX(e.right);
        const int top = backY(e.top);
        const int bottom = backY(e.bottom);
        if (changePosition)
            child->move(left, top);
        if (changeSize)
            child->resize(std::max(0, right - left), std::max(0, bottom - top));
    }
}

QRect GetControlsBounds(QWidget* dialog, const std::vector<int>& ids, bool excludeMode)
{
    QRect bounds;
    for (QWidget* child : ChildControls(dialog)) {
        const bool listed = Contains(ids, ControlId(child, INT32_MIN));
        if (listed == excludeMode)
            continue;
        const QRect r = child->geometry().normalized();
        bounds = bounds.isNull() ? r : bounds.united(r);
    }
    return bounds.isNull() ? QRect(0, 0, 0, 0) : bounds;
}

QRect FitControlsToRect(QWidget* dialog, const std::vector<int>& ids, bool excludeMode, int x, int y, int width,
                        int height)
{
    const QRect b = GetControlsBounds(dialog, ids, excludeMode);
    // The divisions below need both sides above zero.
    if (b.width() <= 0 || b.height() <= 0)
        return b;
    const float sx = static_cast<float>(width) / static_cast<float>(b.width());
    const float sy = static_cast<float>(height) / static_cast<float>(b.height());
    for (int id : ids) {
        QWidget* control = FindControl(dialog, id);
        if (!control)
            continue;
        const QRect r = control->geometry();
        // Offsets and sizes are cut separately: when bounds at x 10, 100 wide, go to x 0, 150
        // wide, a control at 21 with width 15 lands at 16 (from 16.5) and is 22 wide (from 22.5).
        const int left = x + CutTowardZero(static_cast<float>(r.x() - b.x()) * sx);
        const int top = y + CutTowardZero(static_cast<float>(r.y() - b.y()) * sy);
        const int right = left + CutTowardZero(static_cast<float>(r.width()) * sx);
        const int bottom = top + CutTowardZero(static_cast<float>(r.height()) * sy);
        control->setGeometry(left, top, right - left, bottom - top);
    }
    return b;
}

} // namespace kestrune
