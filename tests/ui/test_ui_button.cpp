// The bitmap push button: nine-slice images, transparent corners, caption colours and
// the mouse state machine driven with real mouse events.

#include "res/ControlIds.h"
#include "ui/BitmapButton.h"
#include "ui/Bitmaps.h"
#include "ui/Display.h"
#include "ui/GradientDialog.h"

#include <QSignalSpy>
#include <QTest>

using namespace kestrune;
using State = BitmapButton::State;

namespace {

// A bitmap whose every pixel tells where it came from.
QImage CoordinateBitmap()
{
    // Red holds the source column and green the source row; 49 and 22 both fit in a colour byte.
    // Tests read these back to see which source pixel landed where.
    QImage image(50, 23, QImage::Format_RGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 50; ++x)
            image.setPixel(x, y, qRgb(x, y, 7));
    return image;
}

// A dialog with one standard button at a fixed place, built anew by the tests that need one. The
// button is set up before OnInitDialog runs.
struct Fixture
{
    GradientDialog dialog;
    BitmapButton* button;

    explicit Fixture(const QString& text = QStringLiteral("OK"))
    {
        dialog.resize(300, 120);
        button = BitmapButton::CreateStandard(&dialog);
        button->setText(text);
        // Covers x 20 to 94 and y 20 to 45 of the dialog. The corner points and the mouse
        // positions in the tests depend on these numbers.
        button->setGeometry(20, 20, 75, 26);
        button->Attach();
        dialog.OnInitDialog();
    }

    // Qt lets only a visible widget grab the mouse, so the tests that send mouse events call this
    // first. Tests that only paint use grab() and need no shown window.
    void Show()
    {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
};

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot of the same name.
class TestUiButton : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test function and data row, also when a failed check has returned early.
    // Otherwise a forced colour depth or a held mouse grab could reach the next test.
    void cleanup()
    {
        OverrideScreenColourDepth(0);
        if (QWidget* grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
    }

    void nineSliceMapping75x26()
    {
        const QImage image = BuildStateImage(CoordinateBitmap(), QSize(75, 26));
        QCOMPARE(image.size(), QSize(75, 26));
        for (int y = 0; y < 26; ++y) {
            for (int x = 0; x < 75; ++x) {
                const QRgb p = image.pixel(x, y);
                // The outer 25 columns are copied and the middle is stretched from column 25
                // alone: x 40 shows 25, x 60 shows 35 and x 74 shows 49.
                const int wantX = x < 25 ? x : (x < 50 ? 25 : x - 25);
                QVERIFY2(qRed(p) == wantX, qPrintable(QStringLiteral("x at %1,%2").arg(x).arg(y)));
                if (x >= 25 && x < 50 && y >= 15) {
                    // The bottom edge squeezes the 12 source rows from 11 into 11 rows.
                    QVERIFY(qGreen(p) >= 11 && qGreen(p) <= 22);
                    continue;
                }
                // The top 11 rows are copied, rows 11 to 14 repeat row 11, and the bottom is
                // shifted by 3: y 15 shows row 12 and y 25 shows row 22.
                const int wantY = y < 11 ? y : (y < 15 ? 11 : y - 3);
                QVERIFY2(qGreen(p) == wantY, qPrintable(QStringLiteral("y at %1,%2").arg(x).arg(y)));
            }
        }
        // The loop accepts a range for the bottom edge, so its two ends are pinned here: the first
        // row shows source row 11 and the last shows 22.
        QCOMPARE(qGreen(image.pixel(30, 15)), 11);
        QCOMPARE(qGreen(image.pixel(30, 25)), 22);
    }

    void nineSlicePiecesForTheStandardBitmap()
    {
        const auto pieces = NineSlicePieces(QSize(50, 23), QSize(75, 26));
        QCOMPARE(pieces[0].dest, QRect(0, 0, 25, 11));
        // Starts at 26 - 11 = 15 and is 12 high, so it ends one row below the button, just as its
        // source ends one row below the bitmap. Equal heights keep the corner unscaled.
        QCOMPARE(pieces[3].dest, QRect(50, 15, 25, 12));
        QCOMPARE(pieces[3].source, QRect(25, 12, 25, 12));
        QCOMPARE(pieces[5].source, QRect(25, 11, 1, 12));
        // The centre is 26 wide and reaches column 50, the first of the right-hand pieces.
        QCOMPARE(pieces[8].dest, QRect(25, 11, 26, 4));
    }

    void sameSizeIsACopy()
    {
        const QImage source = CoordinateBitmap();
        QCOMPARE(BuildStateImage(source, QSize(50, 23)), source);
    }

    void cornersShowTheGradient()
    {
        // No caption, so that text cannot cover the centre pixel checked below.
        Fixture f{QString()};
        // The whole dialog is grabbed, not the button, because the corners must show the dialog's
        // own background.
        const QImage image = f.dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const QPoint corner :
             {QPoint(20, 20), QPoint(22, 20), QPoint(20, 22), QPoint(94, 20), QPoint(94, 45), QPoint(20, 45)}) {
            QCOMPARE(image.pixel(corner), GradientColourAt(corner.x(), 300).rgb());
        }
        QCOMPARE(image.pixel(20 + 30, 20 + 12), qRgb(209, 208, 208));    // normal centre colour
        // In the button's top row x 2 is still clear, while x 3 already belongs to the border.
        QVERIFY(image.pixel(23, 20) != GradientColourAt(23, 300).rgb()); // the border starts
    }

    void captionColours_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("darkest");
        QTest::newRow("enabled") << true << 0;
        QTest::newRow("disabled") << false << 88; // 3:1 or more on the disabled face (192)
    }
    void captionColours()
    {
        QFETCH(bool, enabled);
        QFETCH(int, darkest);
        Fixture f(QStringLiteral("HIH"));
        f.button->EnableWindow(enabled);
        const QImage image = f.button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Keeps the lowest grey level found. It stands for the caption only as long as nothing
        // else in the scanned area is darker, which matters when the button images change.
        int found = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 5; x < image.width() - 5; ++x)
                found = std::min(found, qGray(image.pixel(x, y)));
        // Glyph blending moves the darkest pixel by a few levels.
        QVERIFY2(std::abs(found - darkest) <= 4, qPrintable(QString::number(found)));
        QCOMPARE(f.button->CurrentState(), enabled ? State::Normal : State::Disabled);
        if (!enabled) {
            const QImage disabled = f.button->StateImage(State::Disabled);
            // A point left of the caption, so the painted button can be compared with the bare
            // state image.
            QCOMPARE(image.pixel(8, 12), disabled.pixel(8, 12));
            QCOMPARE(disabled.pixel(30, 12), qRgb(192, 191, 191)); // the disabled centre colour
        }
    }

    void hoverCapturesAndLeavingReleases()
    {
        Fixture f;
        f.Show();
        QTest::mouseMove(f.button, QPoint(30, 10));
        QCOMPARE(f.button->CurrentState(), State::Hover);
        // The grab is what brings later moves to the button once the pointer has left it; without
        // it the Hover state could stick.
        QCOMPARE(QWidget::mouseGrabber(), f.button);
        QTest::mouseMove(&f.dialog, QPoint(200, 100));
        QCOMPARE(f.button->CurrentState(), State::Normal);
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void pressAndReleaseInsideClicks()
    {
        Fixture f;
        f.Show();
        QSignalSpy clicks(f.button, &QAbstractButton::clicked);
        QTest::mouseMove(f.button, QPoint(30, 10));
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(f.button->CurrentState(), State::Pressed);
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(30, 10));
        // The pointer is still inside, so the release goes back to Hover, not to Normal.
        QCOMPARE(f.button->CurrentState(), State::Hover);
        QCOMPARE(clicks.count(), 1);
    }

    void dragOffAndReleaseDoesNotClick()
    {
        Fixture f;
        f.Show();
        QSignalSpy clicks(f.button, &QAbstractButton::clicked);
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(30, 10));
        // In button coordinates, so well outside its 75 by 26 area.
        QTest::mouseMove(f.button, QPoint(150, 60));
        QCOMPARE(f.button->CurrentState(), State::Normal);
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(150, 60));
        QCOMPARE(f.button->CurrentState(), State::Normal);
        // Lets a click that was only queued arrive before the count is taken.
        QCoreApplication::processEvents();
        QCOMPARE(clicks.count(), 0);
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void doubleClickGivesTwoClicks_data()
    {
        // Qt delivers the second press as a press followed by a double click; the
        // platform the dialogs were designed for sends only the double click. Both must
        // end in exactly two clicks.
        QTest::addColumn<bool>("secondPress");
        QTest::newRow("press then double click") << true;
        QTest::newRow("double click only") << false;
    }
    void doubleClickGivesTwoClicks()
    {
        QFETCH(bool, secondPress);
        Fixture f;
        f.Show();
        QSignalSpy clicks(f.button, &QAbstractButton::clicked);
        const QPointF at(30, 10);
        const QPointF global = f.button->mapToGlobal(at);
        // sendEvent delivers straight to the button and returns when it is handled, so the
        // sequence is exactly the one written here. The buttons argument is what is held after the
        // event, hence none on a release.
        auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(f.button, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        QCOMPARE(clicks.count(), 1);
        if (secondPress)
            send(QEvent::MouseButtonPress, Qt::LeftButton);
        // Must lead to Pressed whether or not a press came before it. With one, the button is
        // already pressed and no additional click may result; the release below gives the second.
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        QCOMPARE(f.button->CurrentState(), State::Pressed);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(f.button->CurrentState(), State::Hover);
    }

    void clickThatDisablesTheButtonKeepsTheDisabledImage()
    {
        Fixture f;
        f.Show();
        // The click switches off its own button. A release inside normally ends in Hover, and that
        // must not replace the Disabled state set here.
        QObject::connect(f.button, &QAbstractButton::clicked, f.button, [&f] { f.button->EnableWindow(false); });
        QTest::mouseMove(f.button, QPoint(30, 10));
        QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(f.button->CurrentState(), State::Disabled);
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void enableWindowSwitchesImages()
    {
        Fixture f;
        // The results fit the Windows call of this name, which tells whether the window was
        // disabled before: false from the enabled start, then true.
        QCOMPARE(f.button->EnableWindow(false), false);
        QCOMPARE(f.button->CurrentState(), State::Disabled);
        QCOMPARE(f.button->EnableWindow(true), true);
        QCOMPARE(f.button->CurrentState(), State::Normal);
        f.button->setEnabled(false); // the plain Qt call works as well
        QCOMPARE(f.button->CurrentState(), State::Disabled);
    }

    void resizeRebuildsAllFourImages()
    {
        Fixture f;
        // Resized after Attach, so images already made for 75 by 26 must be replaced for each
        // state, not only for the one showing.
        f.button->resize(120, 30);
        for (State s : {State::Normal, State::Hover, State::Pressed, State::Disabled})
            QCOMPARE(f.button->StateImage(s).size(), QSize(120, 30));
        QCOMPARE(f.button->CurrentState(), State::Normal);
    }

    void lowColourScreenKeepsTheStandardButton()
    {
        // Set before the fixture is built, since its constructor attaches the button. A plain
        // button has null state images, so check IsPlain before relying on one.
        OverrideScreenColourDepth(8);
        Fixture f;
        QVERIFY(f.button->IsPlain());
        QVERIFY(f.button->StateImage(State::Normal).isNull());
        OverrideScreenColourDepth(16);
        Fixture g;
        QVERIFY(!g.button->IsPlain());
    }

    void keyColourPixelsBecomeTransparent()
    {
        const QImage image = WithKeyTransparent(LoadBitmapResource(res::pic::kButtonNormal), kButtonKeyColour);
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                transparent += qAlpha(image.pixel(x, y)) == 0 ? 1 : 0;
        // The whole image is counted, so a pixel of the key colour anywhere inside the face would
        // raise the total too.
        QCOMPARE(transparent, 20); // five pixels in each corner
    }
};

// The Q_OBJECT class is declared in a source file, not a header, so the moc output has to be
// included after it.
QTEST_MAIN(TestUiButton)
#include "test_ui_button.moc"
