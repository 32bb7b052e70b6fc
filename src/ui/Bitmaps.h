#pragma once
// Bitmap ids the controls use, and one loader for bitmaps and icons as pictures.

#include <QImage>

namespace kestrune {

inline constexpr int IDI_APPLICATION_ICON = 128;
inline constexpr int IDB_SIDE_PICTURE = 129;
inline constexpr int IDB_BUTTON_DISABLED = 131;
inline constexpr int IDB_BUTTON_HOVER = 132;
inline constexpr int IDB_BUTTON_NORMAL = 133;
inline constexpr int IDB_BUTTON_PRESSED = 134;

// The bitmap with this id (language module first), or for the icon id its 32 x 32
// picture; a null image when neither exists.
QImage LoadBitmapResource(int id);

} // namespace kestrune
