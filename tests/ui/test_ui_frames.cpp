// The gradient dialog base, the group frame and the page tab frame, checked on pixels.

#include "ui/Colors.h"
#include "ui/Display.h"
#include "ui/GradientDialog.h"
#include "ui/GroupFrame.h"
#include "ui/TabStrip.h"

#include <QLabel>
#include <QTest>

using namespace kestrune;

namespace {

// Renders small dialogs into images and compares single pixels with fixed greys or with
// GradientColourAt; other tests check the outline helpers on plain coordinates. A typical pixel
// test creates a GradientDialog, sizes it, adds children, calls OnInitDialog and only then grabs
// it, without showing a window. The repaint tests do show the window, wait for its exposure and
// compare BackgroundPaintCount before and after an action. The state that could leak from one test
// to the next is the overridden colour depth, which cleanup resets.
const QRgb kLight = qRgb(255, 255, 255);
const QRgb kShadow = qRgb(128, 128, 128);
const QRgb kDark = qRgb(64, 64, 64);

// Tests index the result with widget coordinates, which holds at a device pixel ratio of 1.
QImage Grab(QWidget& w)
{
    // In RGB32 every pixel reads back with alpha 255, as qRgb and QColor::rgb() give it, so
    // colours can be compared as whole values.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The darkest pixel of a region (text colour check).
int Darkest(const QImage& image, const QRect& r)
{
    // An empty rectangle leaves this start value, 255. Reading red alone is enough because the
    // text and the gradient behind it are greys. QRect's right and bottom are inclusive, hence the
    // <= in the loops.
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, qRed(image.pixel(x, y)));
    return darkest;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its rows. QFETCH looks a column up by name at run time, so its name and type must
// match those given to addColumn.
class TestUiFrames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, failed ones included, so a
    // depth of 8 cannot reach the next dialog.
    void cleanup() { OverrideScreenColourDepth(0); }

    // ---- gradient dialog ----

    void gradientEndColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("300") << 300;
        QTest::newRow("677") << 677;
    }
    void gradientEndColumns()
    {
        QFETCH(int, width);
        GradientDialog dialog;
        dialog.resize(width, 40);
        dialog.OnInitDialog();
        const QImage image = Grab(dialog);
        QCOMPARE(image.pixel(0, 0), qRgb(219, 219, 219));
        QCOMPARE(image.pixel(0, 39), qRgb(219, 219, 219));
        // The dark end is reached in the last column itself, not one past it.
        QCOMPARE(image.pixel(width - 1, 20), qRgb(175, 175, 175));
        int previous = 255;
        for (int x = 0; x < width; ++x) {
            const QRgb top = image.pixel(x, 0);
            QCOMPARE(image.pixel(x, 39), top); // constant down each column
            // Equal neighbours are allowed: from 219 down to 175 there are only 45 greys for 300
            // or 677 columns.
            QVERIFY(qRed(top) <= previous);
            previous = qRed(top);
        }
        // The checks above would also pass for one hard step from 219 to 175; a middle strictly
        // between the two rules that out.
        QVERIFY(qRed(image.pixel(width / 2, 0)) < 219 && qRed(image.pixel(width / 2, 0)) > 175);
    }

    void gradientShowsBehindStaticTexts()
    {
        GradientDialog dialog;
        dialog.resize(300, 60);
        // The dialog is the parent and deletes the label, as with the other children made with new
        // in these tests.
        auto* label = new QLabel(QStringLiteral("Text"), &dialog);
        // Covers x 100 to 249 and y 10 to 39, so the probe at (240, 35) lies inside it but clear
        // of the short text.
        label->setGeometry(100, 10, 150, 30);
        dialog.OnInitDialog();
        const QImage image = Grab(dialog);
        // Right of the text, inside the label: still the gradient.
        QCOMPARE(image.pixel(240, 35), GradientColourAt(240, 300).rgb());
    }

    void lowColourKeepsThePlainLook_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("gradient");
        // The two rows pin the switch only to somewhere above 8 and up to 16 bits.
        QTest::newRow("8 bits") << 8 << false;
        QTest::newRow("16 bits") << 16 << true;
    }
    void lowColourKeepsThePlainLook()
    {
        QFETCH(int, depth);
        QFETCH(bool, gradient);
        // Set before the dialog exists, so that construction, OnInitDialog and painting all see
        // the same depth.
        OverrideScreenColourDepth(depth);
        GradientDialog dialog;
        dialog.resize(200, 40);
        dialog.OnInitDialog();
        QCOMPARE(dialog.IsLowColour(), !gradient);
        const QImage image = Grab(dialog);
        // One comparison serves both rows: the two ends of a line differ with a gradient and are
        // equal in the plain look.
        QCOMPARE(image.pixel(0, 5) != image.pixel(199, 5), gradient);
    }

    void transparentChildShowsTheParentsGradient()
    {
        GradientDialog frame;
        frame.resize(400, 100);
        auto* opaque = new GradientDialog(&frame, true);
        opaque->setGeometry(200, 0, 100, 50);
        auto* transparent = new GradientDialog(&frame, true);
        // Sits directly below the opaque child, in the same columns, so the two probes at x 200
        // differ only in which child they hit.
        transparent->setGeometry(200, 50, 100, 50);
        transparent->SetTransparent(true);
        for (GradientDialog* d : {&frame, opaque, transparent})
            d->OnInitDialog();
        const QImage image = Grab(frame);
        QCOMPARE(image.pixel(200, 10), qRgb(219, 219, 219));              // own gradient starts again
        // Column and width are both the frame's: the child's column 0 is column 200 of 400, and
        // its column 99 is column 299.
        QCOMPARE(image.pixel(200, 70), GradientColourAt(200, 400).rgb()); // the frame's gradient
        QCOMPARE(image.pixel(299, 70), GradientColourAt(299, 400).rgb());
    }

    void redrawClimbsToTheFirstOpaqueDialog()
    {
        GradientDialog frame;
        frame.resize(400, 200);
        auto* page = new GradientDialog(&frame, true);
        page->setGeometry(0, 0, 300, 150);
        page->SetTransparent(true);
        auto* chooser = new GradientDialog(page, true);
        chooser->setGeometry(10, 10, 100, 100);
        // With page and chooser both transparent, the first opaque dialog is the frame, two levels
        // up, so its counter is the one that must move.
        chooser->SetTransparent(true);
        for (GradientDialog* d : {&frame, page, chooser})
            d->OnInitDialog();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Read after the exposure, so the paints that came with showing the window are not taken
        // for the redraw's.
        const int before = frame.BackgroundPaintCount();
        chooser->RedrawBackground(true);
        QVERIFY(frame.BackgroundPaintCount() > before); // painted at once, not just scheduled
    }

    void showChildHidesAndReportsThePreviousState()
    {
        GradientDialog frame;
        frame.resize(200, 100);
        auto* page = new GradientDialog(&frame, true);
        page->setGeometry(0, 0, 100, 50);
        // isVisible() is true only while all ancestors are shown too, so the frame has to be on
        // screen before the page's state can be tested.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(page->ShowPage(false));
        QVERIFY(!page->isVisible());
        QVERIFY(!page->ShowPage(true));
        QVERIFY(page->isVisible());
    }

    void sizeToContentMirrorsTheMargins()
    {
        QWidget parent;
        // Declared after its parent, so it is destroyed first and leaves the parent's child list;
        // in the other order the parent would delete an object on the stack.
        GradientDialog page(&parent, true);
        auto* a = new QWidget(&page);
        a->setGeometry(10, 20, 100, 30);
        auto* b = new QWidget(&page);
        b->setGeometry(50, 60, 40, 40);
        b->hide(); // hidden children count
        page.SizeToContent(0, 10);
        // The children span x 10 to 110 and y 20 to 100, which is 100 by 80. The left margin of 10
        // and the top margin of 20 are each counted twice, and the arguments add 0 and 10, giving
        // 120 by 130. Without the hidden child the height would be 30 + 40 + 10 = 80.
        QCOMPARE(page.size(), QSize(100 + 20, 80 + 40 + 10));
    }

    // ---- group frame ----

    void groupFrameLinesAndCaptionGap_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("expected"); // L light, S shadow, G background
        // Points are relative to the 100 by 60 group. The top and left edges are a shadow line
        // with a light one just inside; the right and bottom edges are a single shadow line, hence
        // G at x 98 and y 58. The empty caption still opens a gap, from 8 - 2 = 6 up to but not
        // including 8 + 0 + 2 = 10.
        const std::vector<std::tuple<int, int, const char*>> rows{
            {0, 3, "S"},  {5, 3, "S"},   {6, 3, "G"},  {9, 3, "G"},  {10, 3, "S"},  {99, 3, "S"},
            {1, 4, "L"},  {5, 4, "L"},   {6, 4, "G"},  {9, 4, "G"},  {10, 4, "L"},  {98, 4, "L"},
            {99, 4, "S"}, {99, 30, "S"}, {0, 30, "S"}, {1, 30, "L"}, {50, 59, "S"}, {0, 59, "S"},
            {1, 59, "S"}, {98, 58, "G"}, {50, 2, "G"}, {2, 30, "G"}, {98, 30, "G"}, {50, 58, "G"},
        };
        for (const auto& [x, y, e] : rows)
            QTest::addRow("%d,%d", x, y) << x << y << QString::fromLatin1(e);
    }
    void groupFrameLinesAndCaptionGap()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, expected);
        GradientDialog dialog;
        dialog.resize(200, 100);
        auto* group = new GroupFrame(QString(), &dialog);
        group->setGeometry(40, 20, 100, 60);
        group->SetColors(Qt::black, Qt::black, true);
        dialog.OnInitDialog();
        const QImage image = Grab(dialog);
        const QRgb pixel = image.pixel(40 + x, 20 + y);
        // The background is expected at the dialog's column, not the group's: x 6 is compared with
        // column 46 of 200.
        const QRgb want = expected == "L" ? kLight : expected == "S" ? kShadow : GradientColourAt(40 + x, 200).rgb();
        QCOMPARE(pixel, want);
    }

    void groupFrameSegmentsOpenAroundTheCaption()
    {
        const QRect caption(8, 0, 30, 13);
        const auto segments = GroupFrameSegments(100, 60, caption);
        // The gap reaches two pixels past the caption on either side: 8 - 2 = 6 and 8 + 30 + 2 =
        // 40. Segments are addressed by index, so their order matters: 2 is the light line at y 4,
        // 9 the shadow line at y 3. The outer parentheses keep the macro from splitting the braces
        // at their commas.
        QCOMPARE(segments[2], (LineSegment{QPoint(6, 4), QPoint(40, 4), FramePen::None}));
        QCOMPARE(segments[9], (LineSegment{QPoint(6, 3), QPoint(40, 3), FramePen::None}));
        QCOMPARE(GroupCaptionRect(QString(), DialogFont()), QRect(8, 0, 0, QFontMetrics(DialogFont()).height()));
    }

    void groupCaptionGreyWhenDisabled_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void groupCaptionGreyWhenDisabled()
    {
        QFETCH(bool, enabled);
        GradientDialog dialog;
        dialog.resize(200, 100);
        auto* group = new GroupFrame(QStringLiteral("Title"), &dialog);
        group->setGeometry(10, 10, 150, 60);
        group->SetColors(Qt::black, Qt::black, true);
        group->setEnabled(enabled);
        dialog.OnInitDialog();
        const QImage image = Grab(dialog);
        // GroupCaptionRect answers in the group's coordinates; the shift by the group's position
        // turns them into the image's.
        const QRect caption = GroupCaptionRect(QStringLiteral("Title"), DialogFont()).translated(10, 10);
        // Glyph edges blend with the gradient, so the darkest pixel comes nearest to the real text
        // colour. Thin strokes may not reach it fully, which is why black text is tested as below
        // 60 and not as 0.
        const int darkest = Darkest(image, caption);
        if (enabled)
            QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
        else // grey text, dark enough for 3:1 on the gradient, allowing for the glyph blending
            QVERIFY2(darkest >= 84 && darkest <= 96, qPrintable(QString::number(darkest)));
    }

    void enablingAGroupRedrawsTheWholeWindow()
    {
        GradientDialog dialog;
        dialog.resize(200, 100);
        auto* group = new GroupFrame(QStringLiteral("Title"), &dialog);
        group->setGeometry(10, 10, 150, 60);
        group->SetColors(Qt::black, Qt::black, true);
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int before = dialog.BackgroundPaintCount();
        // The change event is delivered inside this call and no event loop runs before the check,
        // so a repaint that was only scheduled would not be counted.
        group->setEnabled(false);
        QVERIFY(dialog.BackgroundPaintCount() > before);
    }

    // ---- tab frame ----

    void tabOutlinePoints_data()
    {
        QTest::addColumn<int>("bottom");
        QTest::addColumn<QList<QPoint>>("points");
        // With a height of 20, half is 10: the upper slant goes from (102 - 10, 0) to (102, 10),
        // the lower one on to (102 + 10, 20). The last point repeats the first and closes the
        // outline.
        QTest::newRow("h=20") << 20 << QList<QPoint>{{2, 0},   {92, 0}, {102, 10}, {112, 20}, {102, 20},
                                                     {12, 20}, {2, 20}, {2, 10},   {2, 0}};
        // Half of 21 is rounded down to 10, so the slant still turns at (102, 10) and the foot
        // still ends at 112, but the lower slant now falls 11 rows over 10 columns.
        QTest::newRow("h=21") << 21 << QList<QPoint>{{2, 0},   {92, 0}, {102, 10}, {112, 21}, {102, 21},
                                                     {12, 21}, {2, 21}, {2, 10},   {2, 0}};
    }
    void tabOutlinePoints()
    {
        QFETCH(int, bottom);
        QFETCH(QList<QPoint>, points);
        const auto got = TabOutlinePoints({2, 0, 102, bottom});
        QCOMPARE(QList<QPoint>(got.begin(), got.end()), points);
    }

    void tabSegmentsOfTheSelectedTab()
    {
        const auto s = TabOutlineSegments({2, 0, 102, 20}, true, true, false);
        // Nine outline points make eight edges, and the inner slant at index 3 makes the ninth
        // segment. Indices 4 to 6 are the foot, left undrawn so that the selected tab opens into
        // its page.
        const std::vector<FramePen> pens{FramePen::Light,  FramePen::Dark,  FramePen::Dark,
                                         FramePen::Shadow, FramePen::None,  FramePen::None,
                                         FramePen::None,   FramePen::Light, FramePen::Light};
        // A failed QCOMPARE leaves the test, so a shorter list is never indexed in the loop.
        QCOMPARE(s.size(), pens.size());
        for (std::size_t i = 0; i < pens.size(); ++i)
            QCOMPARE(s[i].pen, pens[i]);
        // The inner slant starts one row below the outer one and keeps its slope, 19 columns over
        // 19 rows, so it ends at 111 instead of 112.
        QCOMPARE(s[3].from, QPoint(92, 1));
        QCOMPARE(s[3].to, QPoint(111, 20));
        // An unselected tab in the middle leaves its lower slant to the next tab.
        const auto other = TabOutlineSegments({2, 0, 102, 20}, false, false, true);
        QCOMPARE(other[2].pen, FramePen::None);
        // Under an unselected tab the foot is drawn, where the selected tab had no pen.
        QCOMPARE(other[5].pen, FramePen::Light);
        QCOMPARE(other[6].pen, FramePen::None);
        QCOMPARE(other[7].pen, FramePen::None);
    }

    void tabFrameGapIsTheTabsFoot_data()
    {
        QTest::addColumn<int>("bottom");
        QTest::newRow("h=20") << 20;
        QTest::newRow("h=21") << 21;
    }
    void tabFrameGapIsTheTabsFoot()
    {
        QFETCH(int, bottom);
        const auto s = TabFrameSegments(300, 200, {2, 0, 102, bottom});
        // The gap runs from the tab's left to its right plus half its height, 102 + 10 = 112 for
        // 20 and 21 alike, on the row of the tab's bottom. It has to match the foot in
        // tabOutlinePoints, or the line would cut into the tab or stop short of it.
        QCOMPARE(s[2], (LineSegment{QPoint(2, bottom), QPoint(112, bottom), FramePen::None}));
        QCOMPARE(s[3], (LineSegment{QPoint(112, bottom), QPoint(299, bottom), FramePen::Light}));
        QCOMPARE(s[0].from, QPoint(2, 199));
    }

    void tabPixelsFormOneShape()
    {
        GradientDialog dialog;
        dialog.resize(400, 200);
        auto* tab = new TabStrip(&dialog);
        tab->setGeometry(0, 0, 400, 200);
        tab->InsertItem(0, QStringLiteral("Create Project"));
        dialog.OnInitDialog();
        const TabItemRect t = tab->GetItemRect(0);
        QCOMPARE(t.left, 2);
        QCOMPARE(t.bottom - t.top, 20);
        const QImage image = Grab(dialog);
        // The tab's right edge is not fixed here as its left edge and height are, so probes on
        // that side count from it. At height 20 the slant passes (r - 10, 0), (r, 10) and (r + 10,
        // 20).
        const int r = t.right;
        QCOMPARE(image.pixel(2, 5), kLight);       // tab left side
        QCOMPARE(image.pixel(2, 100), kLight);     // frame left edge
        QCOMPARE(image.pixel(10, 0), kLight);      // tab top
        QCOMPARE(image.pixel(r - 10, 0), kDark);   // upper slant starts
        QCOMPARE(image.pixel(r + 5, 15), kDark);   // lower slant
        QCOMPARE(image.pixel(r - 10, 1), kShadow); // inner slant
        QCOMPARE(image.pixel(r + 10, 20), kLight); // frame top resumes at the foot's end
        QCOMPARE(image.pixel(398, 20), kLight);
        QCOMPARE(image.pixel(399, 100), kDark); // right edge
        QCOMPARE(image.pixel(200, 199), kDark); // bottom edge
        // Starts at 3 because column 2 is the light left edge, and stops before r + 10, where the
        // frame's top line resumes.
        for (int x = 3; x < r + 10; ++x)        // the foot stays open
            QVERIFY2(image.pixel(x, 20) == GradientColourAt(x, 400).rgb(), qPrintable(QString::number(x)));
        QCOMPARE(image.pixel(200, 100), GradientColourAt(200, 400).rgb()); // nothing filled
    }

    void tabTitleIsCutAt127Characters()
    {
        const QString longTitle(200, QLatin1Char('x'));
        QCOMPARE(TabTitleForDisplay(longTitle).size(), 127);
        QCOMPARE(TabTitleForDisplay(QStringLiteral("Save Project")), QStringLiteral("Save Project"));
        TabStrip tab;
        tab.InsertItem(0, longTitle);
        tab.InsertItem(1, QString(127, QLatin1Char('x')));
        // Equal widths show that the tab is measured from the cut title; measured in full, 200
        // letters would be wider than 127.
        QCOMPARE(tab.GetItemRect(0).right - tab.GetItemRect(0).left,
                 tab.GetItemRect(1).right - tab.GetItemRect(1).left);
        QVERIFY(tab.TitleFont(true).bold());
    }

    void clickingTheTabRedrawsTheTopLevelWindow()
    {
        GradientDialog dialog;
        dialog.resize(400, 200);
        auto* tab = new TabStrip(&dialog);
        tab->setGeometry(0, 0, 400, 200);
        tab->InsertItem(0, QStringLiteral("Title"));
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const int before = dialog.BackgroundPaintCount();
        // The point falls on the first tab, which starts at column 2 and is 20 high. The click
        // goes to the strip, yet it is the dialog's counter that must rise.
        QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(dialog.BackgroundPaintCount() > before);
        QCOMPARE(tab->GetCurSel(), 0);
    }
};

// Supplies a main with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestUiFrames)
#include "test_ui_frames.moc"
