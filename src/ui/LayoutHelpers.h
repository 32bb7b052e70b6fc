#pragma once
// Dialog units, control ids, and the three layout functions every page uses after its
// controls are built: NormalizeDpiLayout, GetControlsBounds, FitControlsToRect.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace kestrune {

// ---- Dialog units ----

// The dialog base units of a font, as the dialog manager computes them: the average
// width of the 52 letters A-Z a-z (rounded) and the font's height. 7 x 13 for the 8-point
// dialog font at 96 dpi, 8 x 15 at 120 dpi.
QSize DialogBaseUnits(const QFont& font);

// The same for the font as a screen of `dpi` dots per inch shows it: 7 x 13 at 96, 8 x 15
// at 120 for the 8-point dialog font.
QSize DialogBaseUnitsAt(const QFont& font, int dpi);

// dlu * base / divisor, rounded half away from zero like the platform's MulDiv.
int MulDiv(int value, int numerator, int denominator);

// A rectangle in dialog units (x, y, width, height) in pixels: x and width use
// base width / 4, y and height base height / 8; each of the four is converted alone.
QRect DialogUnitsToPixels(const QRect& dlu, QSize baseUnits);

// ---- Control ids ----

// Every control the builder makes carries its dialog control id as the dynamic
// property "controlId" and the object name "id<number>".
void SetControlId(QWidget* control, int id);
// The control id of a widget, or `fallback` when it has none.
int ControlId(const QWidget* control, int fallback = 0);

// The direct child of `dialog` with this control id, or nullptr.
QWidget* FindControl(QWidget* dialog, int id);

// Says loudly that a control the code relies on is missing or of another type: an
// assertion in debug builds, a logged error in release builds.
void ReportMissingControl(const QWidget* dialog, int id, const char* typeName);

// The control the code relies on: a mistyped id or a template without the control
// fails loudly instead of quietly turning a feature off.
template <class T> T* Control(QWidget* dialog, int id)
{
    T* control = qobject_cast<T*>(FindControl(dialog, id));
    if (!control)
        ReportMissingControl(dialog, id, T::staticMetaObject.className());
    return control;
}

// The direct child widgets of a dialog (hidden ones included, windows of their own
// excluded), in creation order.
std::vector<QWidget*> ChildControls(QWidget* dialog);

// The largest rectangle of picture's proportions that fits area, centred in it; a
// small picture is enlarged. Empty for an empty picture or area. The one aspect fit of
// the previews, the thumbnails and the template preview.
QRect FitKeepingAspect(QSize picture, const QRect& area);

// ---- Layout functions ----

enum NormalizeFlags : int
{
    NDL_SIZE = 1,     // change sizes
    NDL_POSITION = 2, // change positions
};

// Undoes the growth a resolution other than 96 dpi gives a layout in dialog units: every
// child not listed has its edges divided by the growth of the dialog font's base units
// from 96 dpi to the screen's (cut toward zero). That is the real growth of the layout:
// 8/7 across and 15/13 down at 120 dpi, not the 1.25 of the resolutions, which would
// leave the pages smaller than their 96-dpi layout. With the sizes, the fonts of the
// dialog and of those children come back to their 96-dpi pixel size, so that every text
// fits as it does at 96 dpi. Does nothing at 96 x 96 dpi.
void NormalizeDpiLayout(QWidget* dialog, int flags, const std::vector<int>& excludedIds = {});

// The union of the rectangles of the selected children (include mode: listed ids only;
// exclude mode: all others), in the dialog's client coordinates; (0, 0, 0, 0) when none
// is selected. QRect here uses exclusive right/bottom via QRect(x, y, w, h).
QRect GetControlsBounds(QWidget* dialog, const std::vector<int>& ids, bool excludeMode);

// Moves and scales the listed controls so that their bounds fill (x, y, width, height);
// returns the bounds before the move. A group with zero width or height is left alone.
QRect FitControlsToRect(QWidget* dialog, const std::vector<int>& ids, bool excludeMode, int x, int y, int width,
                        int height);

} // namespace kestrune
