// Dialog units, the dialog builder and the three layout functions.

#include "res/ControlIds.h"
#include "res/DialogTemplate.h"
#include "support/Controls.h"
#include "ui/AboutDialog.h"
#include "ui/BitmapButton.h"
#include "ui/DialogBuilder.h"
#include "ui/Display.h"
#include "ui/GradientDialog.h"
#include "ui/GroupFrame.h"
#include "ui/LayoutHelpers.h"
#include "ui/Resources.h"
#include "ui/TabStrip.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <array>

using namespace kestrune;
using K = res::ControlKind;

namespace {

// Fields are id, kind, text, position and size in dialog units, style flags and, for the picture,
// a resource number. Order matters for the radio buttons: 1004 opens a group, 1005 joins it
// although a static text stands between them, and 1006 opens the next. Tests look controls up by
// these ids, so changing a row affects several of them.
constexpr std::array kControls{
    res::ControlTemplate{1001, K::TabControl, "", 7, 7, 372, 186, res::CS_DISABLED},
    res::ControlTemplate{1003, K::GroupBox, "Select", 140, 30, 229, 108},
    res::ControlTemplate{1004, K::RadioButton, "800 x 600", 148, 42, 128, 10, res::CS_GROUP | res::CS_TABSTOP},
    res::ControlTemplate{1029, K::Static, "Line one\nLine two & more", 159, 53, 145, 32},
    res::ControlTemplate{1005, K::RadioButton, "1024 x 768", 148, 89, 128, 10},
    res::ControlTemplate{1006, K::RadioButton, "Other group", 148, 120, 128, 10, res::CS_GROUP},
    res::ControlTemplate{1027, K::Static, "Version %i & co", 40, 10, 127, 8, res::CS_NOPREFIX},
    res::ControlTemplate{1017, K::PushButton, "&Browse", 178, 7, 50, 16, res::CS_TABSTOP},
    res::ControlTemplate{1020, K::Edit, "", 10, 150, 40, 12, res::CS_BORDER | res::CS_NUMBER},
    res::ControlTemplate{1021, K::Edit, "", 60, 150, 80, 30, res::CS_BORDER | res::CS_MULTILINE},
    res::ControlTemplate{1022, K::Edit, "read only", 150, 150, 80, 12, res::CS_READONLY},
    res::ControlTemplate{1014, K::ListBox, "", 250, 150, 80, 30, res::CS_BORDER},
    res::ControlTemplate{1030, K::Static, "hidden", 10, 185, 40, 8, res::CS_HIDDEN},
    res::ControlTemplate{1031, K::Static, "disabled", 60, 185, 40, 8, res::CS_DISABLED},
    res::ControlTemplate{1002, K::StaticPicture, "", 17, 28, 115, 156, res::CS_NONE, 129},
};
// The number matches a built-in dialog, but tests that pass this object get the controls above;
// BuildDialog(&page, 103) is the call that goes by number.
constexpr res::DialogTemplate kTemplate{103, "Test page", 386, 200, res::DS_CHILD, "MS Shell Dlg", 8, kControls};

// Dialog units in pixels with this screen's dialog font.
QRect Px(int x, int y, int w, int h)
{
    // Expected rectangles come from the current base units, 7 x 13 or 8 x 15, so tests that use
    // this helper hold at both resolutions.
    return DialogUnitsToPixels(QRect(x, y, w, h), DialogBaseUnits(DialogFont()));
}

} // namespace

// Tests with fixed pixel numbers pass the base units themselves, override the resolution or branch
// on ScreenDpiY(), because the suite runs at 96 and at 120 dpi. Those that place plain widgets by
// hand and call the bounds and fitting functions do not depend on the font.
class TestUiLayout : public QObject
{
    Q_OBJECT

private slots:
    // The resolution override is not tied to a dialog, so it has to be cleared here before the
    // next test measures its font.
    void cleanup() { OverrideScreenDpi(0, 0); }

    void baseUnitsOfTheDialogFont()
    {
        // The same test runs once more at 120 dpi (QT_FONT_DPI=120, see CMakeLists.txt).
        QCOMPARE(DialogBaseUnits(DialogFont()), ScreenDpiY() == 120 ? QSize(8, 15) : QSize(7, 13));
    }

    void builtPageNormalised()
    {
        // A page built from dialog units at this screen's resolution, then normalised as
        // the pages do: every edge divided by the growth of the base units (8/7 across,
        // 15/13 down) and cut toward zero, the listed picture keeping its size. At 120
        // dpi the base units are 8 x 15: the button's 178,7 50x16 units are 356,13
        // 100x30 pixels at 356,13; the position call moves it to 311,11 and the size call
        // turns its edges 311..411 and 11..41 into a width of 87 and a height of 26, next
        // to its 96-dpi 312,11 88x26; the picture's 34,53 becomes 29,45 at 230 x 293. At
        // 96 dpi (7 x 13) nothing moves.
        const bool at120 = ScreenDpiY() == 120;
        QWidget page;
        QVERIFY(BuildDialog(&page, kTemplate));
        NormalizeDpiLayout(&page, NDL_POSITION);
        NormalizeDpiLayout(&page, NDL_SIZE, {1002});
        QCOMPARE(FindControl(&page, 1017)->geometry(), at120 ? QRect(311, 11, 87, 26) : QRect(312, 11, 88, 26));
        // At 96 dpi the picture's 17,28 115x156 units give 29.75, 45.5, 201.25 and 253.5 pixels,
        // rounded to 30,46 201x254. Listing 1002 in the size call keeps its size, while the
        // position call still moves it.
        QCOMPARE(FindControl(&page, 1002)->geometry(), at120 ? QRect(29, 45, 230, 293) : QRect(30, 46, 201, 254));
    }

    void dialogUnitsToPixels_data()
    {
        QTest::addColumn<QRect>("dlu");
        QTest::addColumn<QRect>("pixels");
        // Across, a unit is a quarter of the base width, and down, an eighth of the base height.
        // So 7 gives 12.25 and 11.375, cut to 12 and 11, while 372 gives exactly 651 and 186 gives
        // 302.25.
        QTest::newRow("page tab") << QRect(7, 7, 372, 186) << QRect(12, 11, 651, 302);
        // Here 178 * 7 / 4 = 311.5 becomes 312 and 50 * 7 / 4 = 87.5 becomes 88. Position and size
        // are rounded separately.
        QTest::newRow("button rounds half up") << QRect(178, 7, 50, 16) << QRect(312, 11, 88, 26);
        QTest::newRow("origin") << QRect(0, 0, 4, 8) << QRect(0, 0, 7, 13);
    }
    void dialogUnitsToPixels()
    {
        QFETCH(QRect, dlu);
        QFETCH(QRect, pixels);
        QCOMPARE(DialogUnitsToPixels(dlu, QSize(7, 13)), pixels);
    }

    void builderPlacesEveryControlAndFindsItById()
    {
        QWidget dialog;
        QVERIFY(BuildDialog(&dialog, kTemplate));
        QCOMPARE(dialog.size(), Px(0, 0, 386, 200).size());
        for (const res::ControlTemplate& c : kControls) {
            QWidget* w = FindControl(&dialog, c.id);
            QVERIFY2(w, qPrintable(QString::number(c.id)));
            // The id is stored twice, in the object name and in a property, and both must agree
            // with the template.
            QCOMPARE(w->objectName(), QStringLiteral("id%1").arg(c.id));
            QCOMPARE(w->property("controlId").toInt(), c.id);
            QCOMPARE(w->geometry(), Px(c.x, c.y, c.cx, c.cy));
        }
        QVERIFY(FindControlAs<TabStrip>(&dialog, 1001));
        QVERIFY(!FindControlAs<TabStrip>(&dialog, 1001)->isEnabled());
        auto* group = FindControlAs<GroupFrame>(&dialog, 1003);
        QVERIFY(group && group->IsTransparent() && group->ColorsSet());
        QCOMPARE(group->title(), QStringLiteral("Select"));
        auto* button = FindControlAs<BitmapButton>(&dialog, 1017);
        QVERIFY(button && button->IsAttached());
        QCOMPARE(button->text(), QStringLiteral("&Browse"));
        QCOMPARE(button->CurrentState(), BitmapButton::State::Normal);
        QVERIFY(FindControlAs<QListWidget>(&dialog, 1014));
        QVERIFY(FindControlAs<QPlainTextEdit>(&dialog, 1021));
        QVERIFY(FindControlAs<QLineEdit>(&dialog, 1022)->isReadOnly());
        QVERIFY(!FindControlAs<QLabel>(&dialog, 1002)->pixmap().isNull());
        // The picture keeps its own size: it is 172 pixels wide although its label is 201 wide at
        // base units of 7 x 13.
        QCOMPARE(FindControlAs<QLabel>(&dialog, 1002)->pixmap().size(), QSize(172, 254));
        // A lookup yields null in two cases: no control has the id, or, as in the next check, the
        // control exists but has another type.
        QVERIFY(!FindControlAs<QLabel>(&dialog, 4711));
        QVERIFY(!FindControlAs<QLineEdit>(&dialog, 1029)); // wrong type
#ifdef QT_NO_DEBUG
        // The lookup the wizard uses says so in the log instead of failing quietly (a
        // debug build stops on an assertion instead).
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no control 4711 of type QLabel")));
        QVERIFY(!Control<QLabel>(&dialog, 4711));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no control 1029 of type QLineEdit")));
        QVERIFY(!Control<QLineEdit>(&dialog, 1029));
        QCOMPARE(Control<QLineEdit>(&dialog, 1022), FindControlAs<QLineEdit>(&dialog, 1022));
#endif
    }

    void builderAppliesTextAndStyleFlags()
    {
        QWidget dialog;
        QVERIFY(BuildDialog(&dialog, kTemplate));
        dialog.show();
        // A single & marks a shortcut letter and is dropped from a static text, which leaves two
        // spaces here. The next label carries CS_NOPREFIX and keeps its &, and its %i is left for
        // others to fill in.
        QCOMPARE(FindControlAs<QLabel>(&dialog, 1029)->text(), QStringLiteral("Line one\nLine two  more"));
        QCOMPARE(FindControlAs<QLabel>(&dialog, 1027)->text(), QStringLiteral("Version %i & co"));
        // isHidden() is true for a control hidden on its own account, whereas isVisible() would
        // also be false for children of a dialog that is not on screen.
        QVERIFY(FindControlAs<QLabel>(&dialog, 1030)->isHidden());
        QVERIFY(!FindControlAs<QLabel>(&dialog, 1031)->isEnabled());

        auto* digits = FindControlAs<QLineEdit>(&dialog, 1020);
        digits->setFocus();
        // The letter is refused without disturbing the digits around it, so 12a3 arrives as 123.
        QTest::keyClicks(digits, "12a3");
        QCOMPARE(digits->text(), QStringLiteral("123"));

        // Radio buttons group from one group flag to the next.
        auto* r800 = FindControlAs<QRadioButton>(&dialog, 1004);
        auto* r1024 = FindControlAs<QRadioButton>(&dialog, 1005);
        auto* other = FindControlAs<QRadioButton>(&dialog, 1006);
        // Qt makes radio buttons with the same parent exclude one another by default. Without
        // separate groups the click on the third button would uncheck the first; here it must
        // survive that click and give way just to 1005, which shares its group.
        r800->click();
        other->click();
        QVERIFY(r800->isChecked());
        r1024->click();
        QVERIFY(!r800->isChecked());
        QVERIFY(other->isChecked());
    }

    void oneLineStaticsGrowInsteadOfBeingCut()
    {
        // The first static is one line high and too narrow for its text, so it must widen while
        // its left edge stays. The second has room to spare and keeps its rectangle. The third is
        // 24 units high, three lines of 8, so it wraps inside its given size instead of growing.
        static constexpr std::array controls{
            res::ControlTemplate{1, K::Static, "A rather long line of text for a short static", 10, 10, 40, 8},
            res::ControlTemplate{2, K::Static, "Short", 10, 30, 132, 8},
            res::ControlTemplate{3, K::Static, "Wraps over lines in a tall static", 10, 50, 40, 24},
        };
        const res::DialogTemplate t{1, "", 200, 100, res::DS_CHILD, "MS Shell Dlg", 8, controls};
        QWidget dialog;
        QVERIFY(BuildDialog(&dialog, t));
        auto* grown = FindControlAs<QLabel>(&dialog, 1);
        QVERIFY(grown->width() >= grown->sizeHint().width());
        QCOMPARE(grown->x(), Px(10, 10, 40, 8).x());
        QCOMPARE(FindControlAs<QLabel>(&dialog, 2)->geometry(), Px(10, 30, 132, 8));
        QCOMPARE(FindControlAs<QLabel>(&dialog, 3)->geometry(), Px(10, 50, 40, 24));
        QVERIFY(FindControlAs<QLabel>(&dialog, 3)->wordWrap());
    }

    void builderOverrideReplacesOneControl()
    {
        QWidget dialog;
        DialogBuilder builder;
        int calls = 0;
        // The function replaces the list box with a label and sets neither id nor geometry. The
        // builder has to add both afterwards, otherwise the lookup by 1014 and the rectangle check
        // below would fail.
        builder.Override(1014, [&calls](const res::ControlTemplate& c, QWidget* parent) -> QWidget* {
            ++calls;
            auto* label = new QLabel(QStringLiteral("custom %1").arg(c.id), parent);
            return label;
        });
        QVERIFY(builder.Build(&dialog, kTemplate));
        QCOMPARE(calls, 1);
        auto* label = FindControlAs<QLabel>(&dialog, 1014);
        QVERIFY(label);
        QCOMPARE(label->geometry(), Px(250, 150, 80, 30));
    }

    void builderMarksTransparentGradientDialogs()
    {
        static constexpr std::array controls{res::ControlTemplate{1, K::Static, "x", 0, 0, 10, 8}};
        // The test does not call SetTransparent itself, so the state checked below has to come
        // from the template's DS_TRANSPARENT flag.
        const res::DialogTemplate t{130, "", 100, 50, res::DS_CHILD | res::DS_TRANSPARENT, "MS Shell Dlg", 8, controls};
        QWidget parent;
        GradientDialog child(&parent, true);
        QVERIFY(BuildDialog(&child, t));
        QVERIFY(child.IsTransparent());
        QVERIFY(child.IsChildDialog());
    }

    void builtInTemplateByIdWithItsTexts()
    {
        QWidget page;
        QVERIFY(BuildDialog(&page, 103));
        QVERIFY(FindControlAs<TabStrip>(&page, 1001));
        QCOMPARE(FindControlAs<GroupFrame>(&page, 1003)->title(), QStringLiteral("Select"));
        QWidget other;
        QVERIFY(!BuildDialog(&other, 99999));
        // One control made alone, with its dialog's text.
        const res::DialogTemplate* builtIn = res::BuiltInDialog(103);
        // The text is passed in separately from the template, so the caller has to fetch it from
        // the same dialog, 103. With a null parent no other widget owns the result, hence the
        // unique_ptr.
        std::unique_ptr<QWidget> group(
            DialogBuilder::CreateStandardControl(*builtIn->Find(1003), LoadResDialog(103).Text(1003), nullptr));
        QCOMPARE(qobject_cast<GroupFrame*>(group.get())->title(), QStringLiteral("Select"));
        // A missing dialog is refused with false, as is the unknown number above.
        QVERIFY(!BuildDialog(nullptr, 103));
    }

    void aboutBoxShowsTheBuildNumber()
    {
        AboutDialog about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Kestrune"));
        QCOMPARE(FindControlAs<QLabel>(&about, res::ctl::about::kVersion)->text(),
                 QStringLiteral("Kestrune Version 1.0 (build 13)"));
        QVERIFY(FindControlAs<BitmapButton>(&about, 1));
        // The number replaces %i and the text around it stays, full stop included. A text without
        // %i passes through unchanged.
        QCOMPARE(FormatVersionLine(QStringLiteral("v %i."), 13), QStringLiteral("v 13."));
        QCOMPARE(FormatVersionLine(QStringLiteral("no number"), 13), QStringLiteral("no number"));
        // OK closes the box.
        about.show();
        QTest::mouseClick(FindControlAs<BitmapButton>(&about, 1), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    void normalizeDoesNothingAt96Dpi()
    {
        // Forces 96 dpi so that the test also holds when the suite runs at 120.
        OverrideScreenDpi(96, 96);
        QWidget dialog;
        auto* child = new QWidget(&dialog);
        child->setGeometry(15, 20, 85, 30);
        // Flag 1 is sizes, 2 is positions and 3 both. The calls work on the same child one after
        // another, so a shift in one of them would still show at the end.
        for (int flags : {1, 2, 3})
            NormalizeDpiLayout(&dialog, flags);
        QCOMPARE(child->geometry(), QRect(15, 20, 85, 30));
    }

    void normalizeAt120Dpi_data()
    {
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QRect>("expected");
        // The dialog font grows 8/7 across and 15/13 down from 96 to 120 dpi: x 15..100
        // becomes 13..87, so width 74; y 20..50 becomes 17..43, so height 26.
        QTest::newRow("positions and sizes") << 120 << 120 << 3 << QRect(13, 17, 74, 26);
        QTest::newRow("positions only") << 120 << 120 << 2 << QRect(13, 17, 85, 30);
        // The width comes from the scaled edges, 87 - 13 = 74, even though the position itself
        // stays at 15,20.
        QTest::newRow("sizes only") << 120 << 120 << 1 << QRect(15, 20, 74, 26);
        // Each direction has its own resolution: at 96 dpi across, x and width keep their values
        // while the rows still shrink by 13/15.
        QTest::newRow("vertical only") << 96 << 120 << 3 << QRect(15, 17, 85, 26);
    }
    void normalizeAt120Dpi()
    {
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(int, flags);
        QFETCH(QRect, expected);
        OverrideScreenDpi(dpiX, dpiY);
        QWidget dialog;
        dialog.setFont(DialogFont());
        auto* child = new QWidget(&dialog);
        child->setGeometry(15, 20, 85, 30);
        NormalizeDpiLayout(&dialog, flags);
        QCOMPARE(child->geometry(), expected);
    }

    void pageCallsKeepListedSizes()
    {
        OverrideScreenDpi(120, 120);
        QWidget dialog;
        dialog.setFont(DialogFont());
        auto* shrinking = new QWidget(&dialog);
        SetControlId(shrinking, 1004);
        shrinking->setGeometry(15, 20, 85, 30);
        auto* picture = new QWidget(&dialog);
        SetControlId(picture, 1002);
        picture->setGeometry(30, 50, 200, 300);
        NormalizeDpiLayout(&dialog, NDL_POSITION);
        // The first call left this child at 13,17 with its old size, so the second works on edges
        // 13..98 and 17..47. Scaled and cut they are 11..85 and 14..40, which again gives 74 x 26.
        // The picture is listed and keeps 200 x 300, but its position went from 30,50 to 26,43.
        NormalizeDpiLayout(&dialog, NDL_SIZE, {1002});
        // The two calls give the same result as one call with both flags.
        QCOMPARE(shrinking->geometry(), QRect(13, 17, 74, 26));
        QCOMPARE(picture->geometry(), QRect(26, 43, 200, 300));
    }

    void boundsOfSelectedChildren()
    {
        QWidget dialog;
        auto make = [&dialog](int id, QRect r) {
            auto* w = new QWidget(&dialog);
            SetControlId(w, id);
            w->setGeometry(r);
            return w;
        };
        make(1, QRect(10, 10, 20, 20));
        make(2, QRect(50, 5, 10, 10))->hide();
        make(3, QRect(0, 100, 5, 5));
        // With false the list names the controls to measure, with true the ones to leave out. An
        // empty list therefore selects nothing in the first case, giving a zero rectangle, and all
        // three children in the second.
        QCOMPARE(GetControlsBounds(&dialog, {}, false), QRect(0, 0, 0, 0));
        // The top edge 5 and the right edge 59 come from the hidden child 2, so hidden controls
        // count. The corner points are inclusive: 100 + 5 rows end at 104.
        QCOMPARE(GetControlsBounds(&dialog, {}, true), QRect(QPoint(0, 5), QPoint(59, 104)));
        QCOMPARE(GetControlsBounds(&dialog, {1, 2}, false), QRect(QPoint(10, 5), QPoint(59, 29)));
        // Leaving out 3 selects the same two controls as naming 1 and 2, so the result is the
        // same.
        QCOMPARE(GetControlsBounds(&dialog, {3}, true), QRect(QPoint(10, 5), QPoint(59, 29)));
    }

    void fitToOwnBoundsChangesNothing()
    {
        QWidget dialog;
        const std::vector<QRect> rects{{0, 300, 600, 2}, {10, 310, 88, 26}, {400, 310, 88, 26}};
        std::vector<int> ids;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            auto* w = new QWidget(&dialog);
            SetControlId(w, static_cast<int>(i + 1));
            w->setGeometry(rects[i]);
            ids.push_back(static_cast<int>(i + 1));
        }
        const QRect b = GetControlsBounds(&dialog, ids, false);
        // With the target equal to the current bounds the scale is 1 in both directions, and
        // rounding must not shift a child by even one pixel.
        QCOMPARE(FitControlsToRect(&dialog, ids, false, b.x(), b.y(), b.width(), b.height()), b);
        for (std::size_t i = 0; i < rects.size(); ++i)
            QCOMPARE(FindControl(&dialog, static_cast<int>(i + 1))->geometry(), rects[i]);
    }

    void fitStretchesTheButtonRow()
    {
        QWidget dialog;
        auto make = [&dialog](int id, QRect r) {
            auto* w = new QWidget(&dialog);
            SetControlId(w, id);
            w->setGeometry(r);
        };
        make(1031, QRect(0, 328, 677, 2));
        make(5, QRect(12, 340, 88, 26));
        make(1032, QRect(578, 340, 88, 26));
        // The old bounds are 677 x 38 at 0,328 and the target is 1354 x 38 at 0,400: columns
        // double and rows just move. So 12 becomes 24, 88 becomes 176, and row 340, 12 below the
        // old top, lands on 412. The returned rectangle is the one before the move. The ids are
        // not listed in creation order, and that makes no difference.
        const QRect before = FitControlsToRect(&dialog, {1032, 5, 1031}, false, 0, 400, 1354, 38);
        QCOMPARE(before, QRect(0, 328, 677, 38));
        QCOMPARE(FindControl(&dialog, 1031)->geometry(), QRect(0, 400, 1354, 2));
        QCOMPARE(FindControl(&dialog, 5)->geometry(), QRect(24, 412, 176, 26));
        QCOMPARE(FindControl(&dialog, 1032)->geometry(), QRect(1156, 412, 176, 26));
    }

    void fitLeavesAFlatGroupAlone()
    {
        QWidget dialog;
        auto* w = new QWidget(&dialog);
        SetControlId(w, 1);
        // A width of zero leaves nothing to scale by, as the factor would divide by it. The
        // control then keeps its position too and is not moved to 100,100.
        w->setGeometry(10, 10, 0, 20);
        FitControlsToRect(&dialog, {1}, false, 100, 100, 50, 50);
        QCOMPARE(w->geometry(), QRect(10, 10, 0, 20));
    }
};

QTEST_MAIN(TestUiLayout)
#include "test_ui_layout.moc"
