/*
 * Extends Qt's file dialog with a preview column and translates "description|pattern" filters for
 * it. The constructor sets up the dialog, builds the preview and connects currentChanged last;
 * from then on each change of the current entry runs OnFileNameChange, which decodes the file and
 * hands the image to PicturePreview, which repaints. After the dialog is accepted, GetPathName
 * gives the choice.
 */
#include "ui/PictureBrowseDialog.h"
#include "ui/LayoutHelpers.h"

#include "base/FileKinds.h"
#include "res/ControlIds.h"

#include "ui/DialogBuilder.h"
#include "ui/Display.h"
#include "ui/HelpViewer.h"
#include "ui/Resources.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrune {

bool IsPreviewablePicture(const QString& path)
{
    // Decided by the name alone; whether the file exists or decodes is left to the caller.
    return IsPictureFileName(path.toStdString());
}

QStringList ConvertFilterString(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Takes the parts in pairs and ignores an unpaired last one. "Pictures (*.bmp)|*.bmp;*.jpg||"
    // gives "Pictures (*.bmp *.jpg)", and the two empty parts after it end the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            break; // the closing "||"
        // The description's own "(...)" list is for the eye; Qt reads the last one.
        if (description.endsWith(QLatin1Char(')'))) {
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            // A description that is nothing but a parenthesised list is kept, since cutting it
            // would leave no text.
            if (open > 0)
                description = description.left(open).trimmed();
        }
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result.append(QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return result;
}

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent)
{
    SetControlId(this, res::ctl::picture_browse::kPreview);
}

void PicturePreview::SetPicture(const QImage& picture)
{
    // A null image is allowed and leaves the area black at the next paint.
    m_picture = picture;
    update();
}

void PicturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_picture.isNull())
        return;
    const QRect target = FitKeepingAspect(m_picture.size(), rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, m_picture);
}

PictureBrowseDialog::PictureBrowseDialog(const QString& fileName, const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    // The preview joins the dialog's own grid layout, which only Qt's widget dialog has, not the
    // platform's.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile also accepts a typed name that does not exist, so the resulting path may have no
    // file behind it.
    setFileMode(QFileDialog::AnyFile);
    setSizeGripEnabled(true);
    const QStringList filters = ConvertFilterString(filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!fileName.isEmpty())
        selectFile(fileName);
    setWindowTitle(LoadResString(IDS_CAPTION).left(255));

    // The preview sits in a column of its own right of the standard controls, where
    // and as large as its template puts it: 80 x 64 dialog units, 23 down.
    const res::DialogTemplate* layoutTemplate = res::BuiltInDialog(194);
    const res::ControlTemplate* frame = layoutTemplate ? layoutTemplate->Find(1162) : nullptr;
    // Only the height offset and the size of this rectangle are used; the grid decides the
    // horizontal place. With base units of 7 x 13 the fallback gives 140 x 104 pixels, 37 down.
    const QRect place =
        DialogUnitsToPixels(frame ? QRect(frame->x, frame->y, frame->cx, frame->cy) : QRect(0, 23, 80, 64),
                            DialogBaseUnits(DialogFont(QStringLiteral("MS Sans Serif"))));
    auto* column = new QWidget(this);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, place.y(), 0, 0);
    m_preview = new PicturePreview(column);
    m_preview->setFixedSize(place.size());
    stack->addWidget(m_preview);
    stack->addStretch(1);
    // Column indexes start at 0, so columnCount() names a new column to the right of the existing
    // ones; the span covers all rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(column, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
    // Connected after m_preview is set, because the slot uses it without a check.
    connect(this, &QFileDialog::currentChanged, this, &PictureBrowseDialog::OnFileNameChange);
}

void PictureBrowseDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ShowHelpContext(kHelpContextWizard, this);
        return;
    }
    // Other keys must reach the base class, which handles the dialog's usual keyboard control.
    QFileDialog::keyPressEvent(event);
}

QString PictureBrowseDialog::GetPathName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void PictureBrowseDialog::OnFileNameChange(const QString& path)
{
    // Starts null, so a folder, a missing file or another file type clears the previous preview. A
    // failed read does the same, yet still raises the count.
    QImage picture;
    if (IsPreviewablePicture(path) && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        picture = reader.read();
        ++m_decodeCount;
    }
    m_preview->SetPicture(picture);
}

} // namespace kestrune
