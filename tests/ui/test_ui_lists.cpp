// The image grid list and the draggable list.

#include "ui/DraggableList.h"
#include "ui/ImageGridList.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrune;

namespace {

// Saves a one-colour picture in the temporary folder and returns its full path. The suffix of the
// name picks the file format.
QString MakePicture(const QTemporaryDir& dir, const QString& name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

// A chooser-like grid with `count` pictures and a client area of exactly `client`.
struct Grid
{
    QTemporaryDir dir;
    ImageGridList box;
    std::vector<QString> paths;

    Grid(int count, QSize client)
    {
        box.SetItemSize(167, 135);
        box.SetBackColor(QColor(178, 178, 178));
        box.SetSelectColor(QColor(0, 0, 0));
        box.show();
        box.resize(client);
        // The first resize sets the outer size. What the frame and scroll bar take away is then
        // added, so the viewport itself is exactly the client size. The tests rely on this: 334 is
        // just two cells of 167.
        box.resize(client + (box.size() - box.viewport()->size()));
        for (int i = 0; i < count; ++i) {
            // The red part grows by 10 per picture to tell them apart: picture 0 is (0, 90, 200),
            // picture 2 is (20, 90, 200). More than 26 pictures would leave the colour range.
            paths.push_back(
                MakePicture(dir, QStringLiteral("p%1.png").arg(i), QSize(100, 50), QColor(10 * i, 90, 200)));
            box.AddItem(paths.back());
        }
    }

    // Item rectangles are in content coordinates, clicks in viewport ones. Scrolling goes by whole
    // rows, so each row scrolled off takes 135 from y: the centre of a cell in row 1 moves from
    // 202 to 67 when that row is on top.
    QPoint CellCentre(int index) const { return box.ItemRect(index).center() - QPoint(0, box.FirstVisibleRow() * 135); }
};

} // namespace

// The layout and fitting tests call the free functions without a widget. The others build their
// own Grid or DraggableList, so no test depends on what another left behind.
class TestUiLists : public QObject
{
    Q_OBJECT

private slots:
    // ---- image grid ----

    void gridLayout_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QPoint>("lastCell");
        // 334 / 167 gives two cells per row, so the fifth cell (index 4) lands in row 2, column 0,
        // at y = 2 * 135 = 270.
        QTest::newRow("five in 334") << 5 << 334 << 3 << 2 << QPoint(0, 270);
        QTest::newRow("five in 501") << 5 << 501 << 2 << 3 << QPoint(167, 135);
        QTest::newRow("three fill 501 exactly") << 3 << 501 << 1 << 3 << QPoint(334, 0);
        // The two cells take 334 of 501, so no row is filled and broken off. The column count is
        // then 0 although there is one row, and code that divides by it has to check first.
        QTest::newRow("two leave room in 501") << 2 << 501 << 1 << 0 << QPoint(167, 0);
        QTest::newRow("wider than the control") << 2 << 100 << 2 << 1 << QPoint(0, 135);
        QTest::newRow("none") << 0 << 334 << 0 << 0 << QPoint();
    }
    void gridLayout()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QPoint, lastCell);
        const ImageGridLayout layout = LayoutImageGrid(count, QSize(167, 135), width);
        QCOMPARE(layout.rows, rows);
        QCOMPARE(layout.columns, columns);
        QCOMPARE(static_cast<int>(layout.cells.size()), count);
        if (count > 0) {
            QCOMPARE(layout.cells.back().topLeft(), lastCell);
            QCOMPARE(layout.cells.back().size(), QSize(167, 135));
        }
    }

    void fittedPictures_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("drawn");
        // 20 pixels stay free on the left and right: the width is 167 - 40 = 127, the height 127 *
        // 50 / 100 = 63 with the fraction dropped, and y is (135 - 63) / 2 = 36.
        QTest::newRow("wide 100x50") << QSize(100, 50) << QRect(20, 36, 127, 63);
        // Here the height is the limit: 135 - 40 = 95, the width is 95 * 50 / 100 = 47, and x is
        // (167 - 47) / 2 = 60.
        QTest::newRow("tall 50x100") << QSize(50, 100) << QRect(60, 20, 47, 95);
    }
    void fittedPictures()
    {
        QFETCH(QSize, image);
        QFETCH(QRect, drawn);
        QCOMPARE(FitPictureInCell(image, QRect(0, 0, 167, 135), QSize(167, 135)), drawn);
        QCOMPARE(FitPictureInCell(image, QRect(167, 135, 167, 135), QSize(167, 135)), drawn.translated(167, 135));
    }

    void addItemRefusesWhatIsNotAPicture()
    {
        Grid grid(1, QSize(334, 300));
        QVERIFY(!grid.box.AddItem(QString()));
        QFile text(grid.dir.filePath("not.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The name ends in .png, so a check of the suffix alone would accept this file.
        text.write("not a picture");
        text.close();
        QVERIFY(!grid.box.AddItem(text.fileName()));
        QVERIFY(!grid.box.AddItem(grid.dir.filePath("missing.png")));
        QCOMPARE(grid.box.GetCount(), 1);
        QCOMPARE(grid.box.GetItemPath(0), grid.paths[0]);
        QCOMPARE(grid.box.GetItemPath(1), QString());
        QVERIFY(grid.box.GetItemImage(-1).isNull());
        // Paths match without regard to case. The first argument is the index where the search
        // starts, itself included, so a start at 1 no longer finds item 0.
        QCOMPARE(grid.box.FindItem(0, grid.paths[0].toUpper()), 0);
        QCOMPARE(grid.box.FindItem(1, grid.paths[0]), -1);
        QCOMPARE(grid.box.SetCurSel(5, true), -1);
    }

    void paintsPicturesFramesAndSelection()
    {
        Grid grid(3, QSize(334, 300));
        grid.box.SetCurSel(1, true);
        const QImage image = grid.box.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.pixel(5, 5), qRgb(178, 178, 178));          // background
        // The frame lies 10 pixels inside the cell: its far corner is at 167 - 10 - 1 = 156 and
        // 135 - 10 - 1 = 124.
        QCOMPARE(image.pixel(10, 10), qRgb(231, 231, 231));        // frame of cell 0
        QCOMPARE(image.pixel(156, 124), qRgb(231, 231, 231));      // its far corner
        QCOMPARE(image.pixel(167 + 10, 60), qRgb(0, 0, 0));        // selected cell 1
        QCOMPARE(image.pixel(20 + 63, 36 + 31), qRgb(0, 90, 200)); // picture 0, fitted
        QCOMPARE(image.pixel(19, 36 + 31), qRgb(178, 178, 178));   // left of it
    }

    void clickSelectsAndNotifies()
    {
        Grid grid(5, QSize(400, 300));
        QSignalSpy clicks(&grid.box, &ImageGridList::itemClicked);
        QTest::mouseClick(grid.box.viewport(), Qt::LeftButton, {}, grid.CellCentre(1));
        QCOMPARE(grid.box.GetCurSel(), 1);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toInt(), 1);
        // Right of the second column no cell lies: the selection goes, nothing is sent.
        QTest::mouseClick(grid.box.viewport(), Qt::LeftButton, {}, QPoint(360, 20));
        QCOMPARE(grid.box.GetCurSel(), -1);
        QCOMPARE(clicks.count(), 1);
    }

    void clickOnACutOffCellScrollsOneRow()
    {
        // Row 1 covers y 135 to 269, so a height of 200 cuts 70 pixels off it.
        Grid grid(5, QSize(334, 200));
        QCOMPARE(grid.box.Rows(), 3);
        QVERIFY(grid.box.verticalScrollBar()->isEnabled());
        // y = 150 is in row 1 and x = 50 in column 0, which is index 1 * 2 + 0 = 2.
        QTest::mouseClick(grid.box.viewport(), Qt::LeftButton, {}, QPoint(50, 150));
        QCOMPARE(grid.box.GetCurSel(), 2);
        QCOMPARE(grid.box.FirstVisibleRow(), 1);
        QCOMPARE(grid.box.verticalScrollBar()->value(), 1);
        // A cell cut off by less than 20 pixels does not scroll.
        Grid roomy(5, QSize(334, 260));
        // At a height of 260 the same row loses only 10 pixels.
        QTest::mouseClick(roomy.box.viewport(), Qt::LeftButton, {}, QPoint(50, 150));
        QCOMPARE(roomy.box.FirstVisibleRow(), 0);
    }

    void setCurSelScrollsToTheItemsRow()
    {
        Grid grid(5, QSize(334, 200));
        QSignalSpy clicks(&grid.box, &ImageGridList::itemClicked);
        QCOMPARE(grid.box.SetCurSel(4, true), 0);
        QCOMPARE(grid.box.FirstVisibleRow(), 2);
        QCOMPARE(grid.box.GetCurSel(), 4);
        // Deselecting an item that is not the selected one succeeds and leaves the selection
        // alone.
        QCOMPARE(grid.box.SetCurSel(0, false), 0);
        QCOMPARE(grid.box.GetCurSel(), 4);
        QCOMPARE(clicks.count(), 0);
    }

    void oneRowKeepsTheScrollBarDisabled()
    {
        Grid grid(2, QSize(501, 300));
        QCOMPARE(grid.box.Rows(), 1);
        QVERIFY(!grid.box.verticalScrollBar()->isEnabled());
    }

    void zeroColumnsDoNotScroll()
    {
        // Two cells side by side with room to spare: no row ended in a break.
        Grid grid(2, QSize(501, 100));
        QCOMPARE(grid.box.Columns(), 0);
        // The height of 100 cuts 35 pixels off the cell, but a column count of 0 gives no row to
        // scroll to, so the view stays at row 0.
        QCOMPARE(grid.box.SetCurSel(1, true), 0);
        QCOMPARE(grid.box.FirstVisibleRow(), 0);
        QCOMPARE(grid.box.GetCurSel(), 1);
    }

    void staleSelectionAfterRemoveAllIsHarmless()
    {
        Grid grid(5, QSize(334, 200));
        grid.box.SetCurSel(4, true);
        // RemoveAll goes back to the first row but keeps the selected index, so GetCurSel can name
        // an item that is gone. Compare it with GetCount before using it.
        grid.box.RemoveAll();
        QCOMPARE(grid.box.GetCurSel(), 4);
        QCOMPARE(grid.box.FirstVisibleRow(), 0);
        QVERIFY(grid.box.AddItem(grid.paths[0]));
        QCOMPARE(grid.box.SetCurSel(0, true), 0);
        grid.box.RemoveAll();
        grid.box.AddItem(grid.paths[1]);
        // The one cell left covers x 0 to 166 and y 0 to 134, so this click hits nothing and
        // clears the old index.
        QTest::mouseClick(grid.box.viewport(), Qt::LeftButton, {}, QPoint(300, 150));
        QCOMPARE(grid.box.GetCurSel(), -1);
        grid.box.viewport()->grab(); // paints with no stale read
    }

    // ---- draggable list ----

    void dragReorders_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("over");
        QTest::addColumn<QString>("order");
        // A leaves row 0 and goes in at row 2, where C was, so B and C each move up one.
        QTest::newRow("A over C") << 0 << 2 << "BCA";
        QTest::newRow("C over A") << 2 << 0 << "CAB";
        QTest::newRow("A over B") << 0 << 1 << "BAC";
        QTest::newRow("A over itself") << 0 << 0 << "ABC";
    }
    void dragReorders()
    {
        QFETCH(int, from);
        QFETCH(int, over);
        QFETCH(QString, order);
        DraggableList list;
        list.resize(200, 200);
        for (const char* name : {"A", "B", "C"}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(name), &list);
            // The path has to travel with its item; the loop after the release matches each path
            // against the text beside it.
            item->setData(Qt::UserRole, QStringLiteral("/videos/%1.avi").arg(QString::fromLatin1(name)));
        }
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy pressed(&list, &DraggableList::selectionPressed);
        const QString dragged = list.item(from)->text();
        QWidget* viewport = list.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, list.visualItemRect(list.item(from)).center());
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(list.DragIndex(), from);
        QTest::mouseMove(viewport, list.visualItemRect(list.item(over)).center());
        QCOMPARE(list.currentItem()->text(), dragged); // the dragged item stays selected
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, list.visualItemRect(list.item(over)).center());
        QCOMPARE(list.DragIndex(), -1);
        QString got;
        for (int i = 0; i < list.count(); ++i) {
            got += list.item(i)->text();
            QCOMPARE(list.item(i)->data(Qt::UserRole).toString(),
                     QStringLiteral("/videos/%1.avi").arg(list.item(i)->text()));
        }
        QCOMPARE(got, order);
        // After the release moves change nothing.
        QTest::mouseMove(viewport, list.visualItemRect(list.item(0)).center());
        QTest::mouseMove(viewport, list.visualItemRect(list.item(2)).center());
        got.clear();
        for (int i = 0; i < list.count(); ++i)
            got += list.item(i)->text();
        QCOMPARE(got, order);
    }

    void moveBelowTheLastItemChangesNothing()
    {
        DraggableList list;
        list.resize(200, 200);
        list.addItems({"A", "B", "C"});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QWidget* viewport = list.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
        // The three short rows end above y = 190, so no item lies under the mouse.
        QTest::mouseMove(viewport, QPoint(20, 190));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(20, 190));
        QCOMPARE(list.item(0)->text(), QStringLiteral("A"));
        QCOMPARE(list.item(1)->text(), QStringLiteral("B"));
        QCOMPARE(list.currentRow(), 1);
    }
};

// Supplies main with a QApplication. The moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestUiLists)
#include "test_ui_lists.moc"
