#pragma once
// The fixed 3-D system colours the owner-drawn controls paint with, and the key colour
// the button bitmaps mark their transparent pixels with.

#include <QColor>

namespace kestrune {

namespace syscolor {
inline const QColor BtnHighlight{255, 255, 255};
inline const QColor BtnShadow{128, 128, 128};
inline const QColor DkShadow3D{64, 64, 64};
inline const QColor BtnText{0, 0, 0};
inline const QColor GrayText{128, 128, 128};
} // namespace syscolor

inline const QColor kButtonKeyColour{12, 255, 0};

} // namespace kestrune
