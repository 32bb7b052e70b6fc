#pragma once
// One loader for bitmaps and icons as pictures; their ids are res::pic (res/ControlIds.h).

#include <QImage>

namespace kestrune {

// The bitmap with this id (language module first), or for the icon id its 32 x 32
// picture; a null image when neither exists.
QImage LoadBitmapResource(int id);

// The same for a screen of `ratio` device pixels to a pixel: the 2x bitmap where there is
// one (else the 1x bitmap), or the icon's picture drawn at that ratio.
QImage LoadBitmapResource(int id, qreal ratio);

} // namespace kestrune
