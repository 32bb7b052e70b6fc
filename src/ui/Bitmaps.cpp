#include "ui/Bitmaps.h"

#include "ui/Resources.h"

#include <QIcon>

namespace kestrune {

QImage LoadBitmapResource(int id)
{
    return LoadBitmapResource(id, 1.0);
}

QImage LoadBitmapResource(int id, qreal ratio)
{
    QImage image = LoadResImage(id, ratio);
    if (!image.isNull())
        return image;
    const QIcon icon = LoadResIcon(id);
    if (icon.isNull())
        return {};
    // The ratio is named, not left to the application's: the 1x form must stay 32 device
    // pixels wide on a scaled screen, where the sharp form is taken from a larger size.
    return icon.pixmap(QSize(32, 32), ratio).toImage();
}

} // namespace kestrune
