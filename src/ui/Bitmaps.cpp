/*
 * Tries the id as an image first and only then as an icon, so an image wins.
 */
#include "ui/Bitmaps.h"

#include "ui/Resources.h"

namespace kestrune {

QImage LoadBitmapResource(int id)
{
    QImage image = LoadResImage(id);
    if (!image.isNull())
        return image;
    const QIcon icon = LoadResIcon(id);
    if (icon.isNull())
        return {};
    return icon.pixmap(32, 32).toImage();
}

} // namespace kestrune
