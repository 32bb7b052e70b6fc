#pragma once
// Bitmap resources as the controls load them. Until a resource holds the picture, a
// stand-in of the right size is drawn, so every control can be laid out and tested.

#include <QColor>
#include <QImage>

namespace kestrune {

// Standard button images and their transparent colour.
inline constexpr int IDB_BUTTON_DISABLED = 131;
inline constexpr int IDB_BUTTON_HOVER = 132;
inline constexpr int IDB_BUTTON_NORMAL = 133;
inline constexpr int IDB_BUTTON_PRESSED = 134;
inline constexpr int IDB_SIDE_PICTURE = 129;
inline constexpr int IDI_APPLICATION_ICON = 128;

// The bitmap (or icon) resource with this id; a null image when there is none.
QImage LoadBitmapResource(int id);

// A 50 x 23 grey rounded button image: key colour in the five corner pixels of each
// corner, `centre` at pixel (25, 11).
QImage MakeButtonImage(const QColor& centre);

} // namespace kestrune
