// How the dialogs look at every scale: windows that keep their shape, disabled texts
// that stay readable on the gradient, and bitmap buttons whose edges are painted to the
// last device pixel. Run at device pixel ratios 1, 1.25 and 2 (QT_SCALE_FACTOR).

#include "res/ControlIds.h"
#include "ui/AboutDialog.h"
#include "ui/BitmapButton.h"
#include "ui/Bitmaps.h"
#include "ui/Colors.h"
#include "ui/GradientDialog.h"
#include "ui/ImageGridList.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kestrune;

namespace {

// The contrast ratio of two colours as the web's accessibility rules define it.
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestUiLooks : public QObject
{
    Q_OBJECT

private slots:
    // A dialog window cannot be maximized or resized once shown; a page inside it is
    // an ordinary child.
    void dialogWindowsKeepTheirShape()
    {
        GradientDialog dialog;
        dialog.resize(320, 200);
        GradientDialog page(&dialog, true);
        page.setGeometry(10, 10, 100, 80);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.minimumSize(), QSize(320, 200));
        QCOMPARE(dialog.maximumSize(), QSize(320, 200));
        dialog.resize(640, 400);
        QCOMPARE(dialog.size(), QSize(320, 200));
        QVERIFY(page.maximumSize() != page.minimumSize());

        // The layout may still give it a new size: that one is kept as firmly.
        page.setGeometry(10, 10, 400, 250);
        dialog.SizeToContent(0, 0);
        QCOMPARE(dialog.size(), QSize(420, 270));
        QCOMPARE(dialog.maximumSize(), QSize(420, 270));
    }

    // Disabled texts keep at least 3:1 against the gradient, at its light left end and
    // its dark right end.
    void disabledTextStaysReadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("x");
        for (const char* kind : {"check box", "radio button", "label"})
            for (const int x : {10, 440})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(kind)).arg(x)))
                    << QString::fromLatin1(kind) << x;
    }
    void disabledTextStaysReadable()
    {
        QFETCH(QString, kind);
        QFETCH(int, x);
        GradientDialog dialog;
        dialog.resize(600, 80);
        const QString text = QStringLiteral("Insert 'Get Flash Player' button");
        QWidget* control = nullptr;
        if (kind == QLatin1String("check box"))
            control = new QCheckBox(text, &dialog);
        else if (kind == QLatin1String("radio button"))
            control = new QRadioButton(text, &dialog);
        else
            control = new QLabel(text, &dialog);
        control->setFont(dialog.font());
        control->setGeometry(x, 20, 150, 20);
        control->setEnabled(false);
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage image = Grab(dialog);
        const qreal ratio = image.width() / 600.0;
        // The darkest pixel of the text against the gradient behind it.
        QRgb darkest = qRgb(255, 255, 255);
        const int textFrom = int((x + 20) * ratio); // past a check box's or radio button's mark
        for (int y = int(20 * ratio); y < int(40 * ratio); ++y)
            for (int px = textFrom; px < int((x + 150) * ratio); ++px)
                if (qGray(image.pixel(px, y)) < qGray(darkest))
                    darkest = image.pixel(px, y);
        const QRgb behind = GradientColourAt(int((x + 150) * ratio), image.width()).rgb();
        const double contrast = Contrast(darkest, behind);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 2)));
    }

    // The bitmap button's edges come from the art to the last device pixel: no black
    // line along the bottom or the right at ratios 1.25 and 2, where the 2x art is drawn.
    void buttonEdgesArePainted_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("normal") << true;
        QTest::newRow("disabled") << false;
    }
    void buttonEdgesArePainted()
    {
        QFETCH(bool, enabled);
        GradientDialog dialog;
        dialog.resize(300, 120);
        BitmapButton* button = BitmapButton::CreateStandard(&dialog);
        button->setGeometry(20, 20, 75, 26);
        button->Attach();
        button->EnableWindow(enabled);
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage image = Grab(dialog);
        const qreal ratio = image.width() / 300.0;
        // The border's colour (the art's bottom row in the middle of the button) bounds
        // how dark an edge pixel may be; a blend with the gradient is lighter.
        const QImage art = LoadResImage(enabled ? res::pic::kButtonNormal : res::pic::kButtonDisabled);
        const int border = qGray(art.pixel(art.width() / 2, art.height() - 1));
        const int bottom = int(std::ceil((20 + 26) * ratio)); // first device row below the button
        const int right = int(std::ceil((20 + 75) * ratio));  // first device column right of it
        // Rows along the bottom edge, then columns along the right one.
        const QRect bands[] = {QRect(QPoint(int(30 * ratio), bottom - 3), QPoint(int(85 * ratio) - 1, bottom)),
                               QRect(QPoint(right - 3, int(26 * ratio)), QPoint(right, int(40 * ratio) - 1))};
        for (const QRect& band : bands)
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    QVERIFY2(qGray(image.pixel(x, y)) >= border - 24,
                             qPrintable(QStringLiteral("device pixel %1,%2 is %3, the border %4 (ratio %5)")
                                            .arg(x)
                                            .arg(y)
                                            .arg(qGray(image.pixel(x, y)))
                                            .arg(border)
                                            .arg(ratio)));

        const QString shots = qEnvironmentVariable("KESTRUNE_SHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(image.save(shots + QStringLiteral("/button-%1-%2.png")
                                           .arg(enabled ? QStringLiteral("normal") : QStringLiteral("disabled"))
                                           .arg(ratio)));
    }

    // A grid picture with a sharper form is drawn from it wherever the screen has more
    // than one device pixel to a pixel, in the place the 1x picture decides; at 1 the
    // 1x picture stays.
    void gridPicturesUseTheSharpFormOnDenseScreens()
    {
        QTemporaryDir dir;
        QImage one(120, 90, QImage::Format_RGB32);
        one.fill(QColor(200, 0, 0));
        QImage two(240, 180, QImage::Format_RGB32);
        two.fill(QColor(0, 0, 200));
        const QString onePath = dir.filePath(QStringLiteral("demo.page_tn.png"));
        const QString twoPath = dir.filePath(QStringLiteral("demo.page_tn@2x.png"));
        QVERIFY(one.save(onePath) && two.save(twoPath));
        ImageGridList list;
        list.resize(400, 300);
        list.SetItemSize(167, 135);
        QVERIFY(list.AddItem(onePath, twoPath));
        QVERIFY(list.AddItem(onePath, dir.filePath(QStringLiteral("missing@2x.png"))));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QImage shot = Grab(*list.viewport());
        const qreal ratio = shot.devicePixelRatio();
        for (int item = 0; item < 2; ++item) {
            const QRect d = FitPictureInCell(one.size(), list.ItemRect(item), QSize(167, 135));
            const QPoint centre(int(d.center().x() * ratio), int(d.center().y() * ratio));
            const QColor expected = item == 0 && ratio > 1.0 ? QColor(0, 0, 200) : QColor(200, 0, 0);
            QCOMPARE(QColor(shot.pixel(centre)), expected);
            // Filled to the picture's own edges, at the same place for either form.
            const QPoint inside(int(std::ceil(d.left() * ratio)) + 1, int(std::ceil(d.top() * ratio)) + 1);
            QCOMPARE(QColor(shot.pixel(inside)), expected);
            const QPoint outside(int(std::floor(d.left() * ratio)) - 2, centre.y());
            QVERIFY(QColor(shot.pixel(outside)) != expected);
        }
    }

    // The About box's application icon (an icon, not a bitmap, in its template) is
    // painted at every ratio, from the icon's own picture: at 2 the sharp form once
    // was looked up among the bitmaps only and nothing was drawn.
    void aboutIconIsPainted()
    {
        AboutDialog about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QLabel* picture = nullptr;
        for (QLabel* label : about.findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                picture = label;
        QVERIFY(picture);
        const QImage image = Grab(about);
        const qreal ratio = image.devicePixelRatio();
        const QImage icon =
            LoadBitmapResource(res::pic::kApplicationIcon, ratio).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!icon.isNull());
        // Where the icon is opaque, the dialog shows the icon's colour.
        const QPoint at = picture->mapTo(&about, QPoint(0, 0));
        const QPoint origin(int(std::ceil(at.x() * ratio)), int(std::ceil(at.y() * ratio)));
        int opaque = 0, matching = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb want = icon.pixel(x, y);
                if (qAlpha(want) < 255)
                    continue;
                ++opaque;
                const QRgb got = image.pixel(origin + QPoint(x, y));
                if (std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                        std::abs(qBlue(got) - qBlue(want)) <=
                    60)
                    ++matching;
            }
        QVERIFY2(opaque > icon.width() * icon.height() / 4, "the icon has hardly an opaque pixel");
        QVERIFY2(
            matching >= opaque * 9 / 10,
            qPrintable(
                QStringLiteral("%1 of %2 opaque icon pixels shown (ratio %3)").arg(matching).arg(opaque).arg(ratio)));
        const QString shots = qEnvironmentVariable("KESTRUNE_SHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(image.save(shots + QStringLiteral("/about-%1.png").arg(ratio)));
    }

    // At ratio 2 the tab's slant is a line as thick as its straight edges: each device
    // row of it shares a column with the next, where squares of two by two device
    // pixels would meet only at their corners.
    void tabSlantIsContinuous()
    {
        GradientDialog dialog;
        dialog.resize(300, 120);
        auto* tab = new TabStrip(&dialog);
        tab->setGeometry(10, 10, 280, 100);
        tab->SetPadding(QSize(20, 20));
        tab->SetItemSize(QSize(20, 20));
        tab->InsertItem(0, QStringLiteral("Create Website"));
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QImage image = Grab(dialog);
        const qreal ratio = image.width() / 300.0;
        if (ratio < 2)
            QSKIP("the slant's device rows are checked at ratio 2");
        const QString shots = qEnvironmentVariable("KESTRUNE_SHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(image.save(shots + QStringLiteral("/tab-%1.png").arg(ratio)));
        const TabItemRect t = tab->GetItemRect(0);
        const int h2 = (t.bottom - t.top) / 2;
        // The upper slant runs from (right - h2, top) to (right, top + h2), in dark grey.
        const QRgb dark = syscolor::DkShadow3D.rgb();
        int previousFrom = -1, previousTo = -1;
        for (int Y = int((10 + t.top + 2) * ratio); Y < int((10 + t.top + h2 - 2) * ratio); ++Y) {
            int from = -1, to = -1;
            for (int X = int((10 + t.right - h2 - 2) * ratio); X < int((10 + t.right + 2) * ratio); ++X)
                if (image.pixel(X, Y) == dark) {
                    if (from < 0)
                        from = X;
                    to = X;
                }
            QVERIFY2(from >= 0, qPrintable(QStringLiteral("no slant in device row %1").arg(Y)));
            QVERIFY2(to - from + 1 >= 2,
                     qPrintable(QStringLiteral("device row %1 is %2 wide").arg(Y).arg(to - from + 1)));
            if (previousFrom >= 0)
                QVERIFY2(from <= previousTo && to >= previousFrom,
                         qPrintable(QStringLiteral("device rows %1 and %2 do not touch").arg(Y - 1).arg(Y)));
            previousFrom = from;
            previousTo = to;
        }
    }
};

QTEST_MAIN(TestUiLooks)
#include "test_ui_looks.moc"
