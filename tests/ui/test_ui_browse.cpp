// The picture browse dialog: fitted preview, decoding once per selection change.

#include "ui/LayoutHelpers.h"
#include "ui/PictureBrowseDialog.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kestrune;

// Checks the browse dialog from its helper functions up to the shown window. Qt Test runs each
// slot ending in _data first and then its partner once per row, with QFETCH reading that row's
// columns. Decoding is observed through DecodeCount and drawing through grabbed pixels, so a
// repaint that decodes again is caught even if it looks right.
class TestUiBrowse : public QObject
{
    Q_OBJECT

private slots:
    void fittedPreview_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("drawn");
        // In the 120x104 box, 200x100 is bound by width: factor 0.6 gives 120x60, centred at y =
        // (104 - 60) / 2 = 22. The tall row is bound by height: 104 / 400 = 0.26 gives 26x104 at x
        // = 47.
        QTest::newRow("wide 200x100") << QSize(200, 100) << QRect(0, 22, 120, 60);
        QTest::newRow("tall 100x400") << QSize(100, 400) << QRect(47, 0, 26, 104);
        QTest::newRow("small 10x10 enlarged") << QSize(10, 10) << QRect(8, 0, 104, 104);
        QTest::newRow("same proportions") << QSize(240, 208) << QRect(0, 0, 120, 104);
        QTest::newRow("empty picture") << QSize(0, 0) << QRect();
    }
    void fittedPreview()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, drawn);
        QCOMPARE(FitKeepingAspect(picture, QRect(0, 0, 120, 104)), drawn);
        // Moving the box must move the result by the same offset, except for an empty picture,
        // whose null rectangle has to stay null instead of being translated.
        QCOMPARE(FitKeepingAspect(picture, QRect(30, 40, 120, 104)), drawn.isNull() ? drawn : drawn.translated(30, 40));
    }

    void previewableExtensions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("previewable");
        QTest::newRow("jpg upper case") << "/p/PHOTO.JPG" << true;
        QTest::newRow("jpeg") << "/p/a.jpeg" << true;
        QTest::newRow("gif bmp png") << "/p/a.GiF" << true;
        QTest::newRow("other") << "/p/a.tif" << false;
        QTest::newRow("folder") << "/p/pictures" << false;
    }
    void previewableExtensions()
    {
        QFETCH(QString, path);
        QFETCH(bool, previewable);
        QCOMPARE(IsPreviewablePicture(path), previewable);
    }

    void filtersConverted()
    {
        // The input alternates labels and patterns between bars, with a double bar at the end.
        // Each pair becomes one Qt filter, its semicolons turned into spaces, and the end marker
        // must not add an empty entry.
        QCOMPARE(ConvertFilterString(QStringLiteral("Pictures|*.jpg;*.gif|All files|*.*||")),
                 QStringList({QStringLiteral("Pictures (*.jpg *.gif)"), QStringLiteral("All files (*.*)")}));
        QCOMPARE(ConvertFilterString(QString()), QStringList());
    }

    void selectionChangesLoadThePictureOnce()
    {
        QTemporaryDir dir;
        QImage red(200, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The upper-case extension takes the case-insensitive check through the dialog as well.
        const QString png = dir.filePath("red.PNG");
        QVERIFY(red.save(png, "PNG"));
        const QString fake = dir.filePath("fake.png");
        QFile f(fake);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        f.close();

        PictureBrowseDialog dialog(QString(), QStringLiteral("Pictures|*.png||"));
        // Qt can place extra widgets only in its own file dialog, not in the platform's, so the
        // preview depends on this option.
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        PicturePreview* preview = dialog.Preview();
        QVERIFY(preview);
        QCOMPARE(preview->objectName(), QStringLiteral("id1162"));

        dialog.OnFileNameChange(png);
        QCOMPARE(dialog.DecodeCount(), 1);
        QCOMPARE(preview->Picture().size(), QSize(200, 100));
        // Repaints only scale the held picture.
        preview->resize(120, 104);
        const QImage shown = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(dialog.DecodeCount(), 1);
        // The 200x100 picture covers rows 22 to 81 of the 120x104 preview, so (60, 52) lies on it
        // and (60, 10) in the black band above.
        QCOMPARE(shown.pixel(60, 52), qRgb(255, 0, 0));
        QCOMPARE(shown.pixel(60, 10), qRgb(0, 0, 0));

        // Three ways to have no picture: a .png that does not decode, a folder, and a name that
        // was never created. Each must also clear what the earlier selection left, which the black
        // pixel at the centre confirms.
        for (const QString& path : {fake, dir.path(), dir.filePath("notes.txt")}) {
            dialog.OnFileNameChange(path);
            QVERIFY(preview->Picture().isNull());
        }
        const QImage black = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(black.pixel(60, 52), qRgb(0, 0, 0));
    }

    void previewSitsRightOfTheStandardControls()
    {
        PictureBrowseDialog dialog(QString(), QStringLiteral("Pictures|*.png||"));
        dialog.resize(800, 500);
        dialog.show();
        // The layout settles the positions checked below only once the window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Where the dialog's own template puts it: a column of its own, 23 dialog units
        // (37 pixels) below the top of the standard controls.
        const QRect preview(dialog.Preview()->mapTo(&dialog, QPoint(0, 0)), dialog.Preview()->size());
        QVERIFY(preview.x() > dialog.width() / 2);
        QVERIFY(preview.width() > 100 && preview.height() > 80);
        // y() is relative to the preview's parent, unlike the mapped rectangle above. A vertical
        // dialog unit is an eighth of the font height, so 23 * 13 / 8 = 37.4, giving 37; only the
        // y of the converted rectangle matters.
        QCOMPARE(dialog.Preview()->y(), DialogUnitsToPixels(QRect(0, 23, 1, 1), QSize(7, 13)).y());
        dialog.reject();
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it for its
// meta-object code to be compiled.
QTEST_MAIN(TestUiBrowse)
#include "test_ui_browse.moc"
