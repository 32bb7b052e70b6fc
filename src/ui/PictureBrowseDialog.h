#pragma once
// The file-open dialog for the title page's picture, with a black preview area on its
// right that shows the selected picture fitted and centred.

#include "res/StringTable.h"

#include <QFileDialog>
#include <QImage>
#include <QWidget>

namespace kestrune {

// True when the path names a picture format the preview reads (.bmp .jpg .jpeg .gif
// .png, any letter case).
bool IsPreviewablePicture(const QString& path);

// Filters in the "description|pattern|...||" form as QFileDialog name filters.
QStringList ConvertFilterString(const QString& filter);

// The black area the picture is drawn into.
class PicturePreview : public QWidget
{
    Q_OBJECT

public:
    explicit PicturePreview(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

class PictureBrowseDialog : public QFileDialog
{
    Q_OBJECT

public:
    // The caption string.
    inline static constexpr res::StringId IDS_CAPTION = res::IDS_SELECT_PICTURE;

    PictureBrowseDialog(const QString& fileName, const QString& filter, QWidget* parent = nullptr);

    // The chosen full path after exec() returned Accepted.
    QString GetPathName() const;

    PicturePreview* Preview() const { return m_preview; }
    // How many pictures were decoded so far (one per selection change at most).
    int DecodeCount() const { return m_decodeCount; }

    // The selection changed to `path`: decode it once if it is a picture.
    void OnFileNameChange(const QString& path);

protected:
    // F1 opens the help, owned by this dialog so that it can be used meanwhile.
    void keyPressEvent(QKeyEvent* event) override;

private:
    PicturePreview* m_preview = nullptr;
    int m_decodeCount = 0;
};

} // namespace kestrune
