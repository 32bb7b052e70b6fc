/*
 * Checks the built-in dialog templates and string table against ids, sizes and flags written out
 * here as the expected design. Some tests walk the table from BuiltInDialogs() and hold its
 * entries to general rules, while others fetch one dialog with BuiltInDialog(), then one control
 * with Find(), and compare fields. The tests only read the tables and share no state, so they can
 * run in any order. A deliberate change to a template has to be made in the matching numbers here
 * too.
 */
#include "res/DialogTemplate.h"
#include "res/StringTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace kestrune::res;

namespace {

// Judges by kind alone, so a disabled or hidden control of these kinds counts too. A kind missing
// from the switch falls to the default and would be left out of the tab order comparison
// unnoticed.
bool TakesFocus(const ControlTemplate& c)
{
    switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Edit:
    case ControlKind::ListBox:
        return true;
    default:
        return false;
    }
}

} // namespace

TEST(DialogTemplates, EveryTemplateIsFoundByItsIdAndNothingElseIs)
{
    std::set<int> seen;
    int previous = 0;
    for (const DialogTemplate& d : BuiltInDialogs()) {
        EXPECT_GE(d.id, 100);
        EXPECT_LE(d.id, 200); // 200: the upload tool's window
        // Strictly greater, so a repeated id fails here as well as a misplaced one.
        EXPECT_GT(d.id, previous) << "templates out of order at " << d.id;
        previous = d.id;
        EXPECT_TRUE(seen.insert(d.id).second);
        // Compares addresses: the lookup has to return the table's own entry, which is also why
        // the loop takes d by reference.
        EXPECT_EQ(BuiltInDialog(d.id), &d);
    }
    // 99 and 201 lie just outside the range, 101, 104 and 196 fall in gaps inside it (104 between
    // 103 and 105), and 0 and -1 are no ids at all.
    for (int id : {0, 99, 101, 104, 196, 201, -1})
        EXPECT_EQ(BuiltInDialog(id), nullptr) << id;
}

// One row of the design: a dialog's id, its width and height in template units, and whether it is
// a child template.
struct SizeCase
{
    int id;
    int cx, cy;
    bool child;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SizeCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << "dialog " << c.id;
}

class DialogSize : public testing::TestWithParam<SizeCase>
{
};

TEST_P(DialogSize, MatchesTheDesign)
{
    const SizeCase& c = GetParam();
    const DialogTemplate* d = BuiltInDialog(c.id);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->cx, c.cx);
    EXPECT_EQ(d->cy, c.cy);
    EXPECT_EQ((d->style & DS_CHILD) != 0, c.child);
    EXPECT_EQ(d->fontPointSize, 8);
    // A top-level dialog has a caption bar with a title; a child template has neither.
    EXPECT_EQ((d->style & DS_CAPTION) != 0, !c.child);
    EXPECT_EQ(d->caption.empty(), c.child);
}

// The id becomes the last part of the test name, as in AllDialogs/DialogSize.MatchesTheDesign/100,
// so an id may be listed only once. A new template gets no size check until it has a row here.
INSTANTIATE_TEST_SUITE_P(AllDialogs, DialogSize,
                         testing::Values(SizeCase{100, 235, 55, false}, SizeCase{102, 387, 232, false},
                                         SizeCase{103, 386, 193, true}, SizeCase{105, 386, 193, true},
                                         SizeCase{111, 197, 119, false}, SizeCase{113, 386, 193, true},
                                         SizeCase{116, 279, 49, false}, SizeCase{120, 255, 103, false},
                                         SizeCase{123, 386, 193, true}, SizeCase{135, 386, 193, true},
                                         SizeCase{136, 386, 193, true}, SizeCase{194, 301, 171, true},
                                         SizeCase{195, 386, 193, true}, SizeCase{200, 320, 274, false}),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::to_string(info.param.id); });

TEST(DialogTemplates, ControlIdsAreUniqueAndControlsLieInsideTheirDialog)
{
    for (const DialogTemplate& d : BuiltInDialogs()) {
        std::set<int> ids;
        int defaults = 0;
        for (const ControlTemplate& c : d.controls) {
            // kNoControlId may occur many times in one dialog, so it stays out of the uniqueness
            // check.
            if (c.id != kNoControlId) {
                EXPECT_TRUE(ids.insert(c.id).second) << "dialog " << d.id << " repeats control " << c.id;
            }
            EXPECT_GE(c.x, 0) << d.id << "/" << c.id;
            EXPECT_GE(c.y, 0) << d.id << "/" << c.id;
            EXPECT_GT(c.cx, 0) << d.id << "/" << c.id;
            EXPECT_GT(c.cy, 0) << d.id << "/" << c.id;
            EXPECT_LE(c.x + c.cx, d.cx) << d.id << "/" << c.id;
            // Touching the edge is allowed: a tab frame at y 7 with height 186 ends at 193,
            // exactly the height of its page.
            EXPECT_LE(c.y + c.cy, d.cy) << d.id << "/" << c.id;
            if (c.kind == ControlKind::DefPushButton)
                ++defaults;
            if (c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton) {
                EXPECT_FALSE(c.text.empty()) << d.id << "/" << c.id;
            }
        }
        EXPECT_LE(defaults, 1) << "dialog " << d.id;
    }
}

TEST(DialogTemplates, EveryWizardPageHasItsTabFrameAndSidePicture)
{
    struct Page
    {
        int id;
        int tabId;
    };
    // Page 113 has its frame under 1021, the other pages under 1001.
    for (Page p : {Page{195, 1001}, Page{103, 1001}, Page{136, 1001}, Page{105, 1001}, Page{135, 1001}, Page{123, 1001},
                   Page{113, 1021}}) {
        const DialogTemplate* d = BuiltInDialog(p.id);
        ASSERT_NE(d, nullptr);
        const ControlTemplate* tab = d->Find(p.tabId);
        ASSERT_NE(tab, nullptr) << p.id;
        EXPECT_EQ(tab->kind, ControlKind::TabControl);
        EXPECT_EQ(tab->x, 7);
        EXPECT_EQ(tab->y, 7);
        EXPECT_EQ(tab->cx, 372);
        EXPECT_EQ(tab->cy, 186);
        EXPECT_TRUE(tab->style & CS_DISABLED);
        if (p.id == 136)
            continue; // the chooser page fills its frame with another dialog
        const ControlTemplate* picture = d->Find(1002);
        ASSERT_NE(picture, nullptr) << p.id;
        EXPECT_EQ(picture->kind, ControlKind::StaticPicture);
        EXPECT_EQ(picture->bitmapId, 129);
    }
}

// The focus walks the controls in template order; the dialogs whose order is designed
// must list their controls that way.
TEST(DialogTemplates, TabOrderFollowsTheDesign)
{
    struct Case
    {
        int dialog;
        std::vector<int> order;
    };
    for (const Case& c :
         {Case{111, {1020, 2, 5, 1017, 1018, 1019}}, Case{120, {1035, 1033, 1034}}, Case{102, {5, 4, 3, 1032}}}) {
        const DialogTemplate* d = BuiltInDialog(c.dialog);
        ASSERT_NE(d, nullptr);
        std::vector<int> focusable;
        for (const ControlTemplate& t : d->controls)
            if (TakesFocus(t))
                focusable.push_back(t.id);
        // Comparing whole vectors also catches a focusable control that was added or removed, not
        // just a changed order.
        EXPECT_EQ(focusable, c.order) << "dialog " << c.dialog;
    }
}

TEST(DialogTemplates, RadioGroupsStartWhereTheDesignStartsThem)
{
    for (auto [dialog, first, second] : {std::tuple{195, 1040, 1041}, std::tuple{103, 1004, 1005}}) {
        const DialogTemplate* d = BuiltInDialog(dialog);
        ASSERT_NE(d, nullptr);
        // Only the first button may carry CS_GROUP; the flag on the second would split the pair
        // into two groups.
        EXPECT_TRUE(d->Find(first)->style & CS_GROUP);
        EXPECT_FALSE(d->Find(second)->style & CS_GROUP);
        EXPECT_EQ(d->Find(second)->kind, ControlKind::RadioButton);
    }
}

TEST(DialogTemplates, FormatTextsCarryExactlyOnePlaceholder)
{
    // Counts occurrences of what in text, resuming one character after each hit; 0 if there is
    // none.
    auto count = [](std::string_view text, std::string_view what) {
        int n = 0;
        for (auto pos = text.find(what); pos != std::string_view::npos; pos = text.find(what, pos + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(BuiltInDialog(100)->Find(1027)->text, "%i"), 1);
    EXPECT_EQ(count(BuiltInDialog(120)->Find(1037)->text, "%s"), 1);
    EXPECT_EQ(BuiltInDialog(100)->Find(1027)->text, "Kestrune Version 1.0 (build %i)");
}

TEST(DialogTemplates, ControlsDisabledInTheTemplate)
{
    struct Case
    {
        int dialog, control;
        bool disabled;
    };
    // The rows expecting false matter as well: 1017 is disabled in dialogs 195 and 135 but enabled
    // in 113, so a control id means something only together with its dialog.
    for (Case c : {Case{195, 1042, true}, Case{195, 1017, true}, Case{135, 1016, true}, Case{135, 1017, true},
                   Case{135, 1015, false}, Case{113, 1017, false}, Case{113, 1043, false}}) {
        const ControlTemplate* t = BuiltInDialog(c.dialog)->Find(c.control);
        ASSERT_NE(t, nullptr) << c.dialog << "/" << c.control;
        EXPECT_EQ((t->style & CS_DISABLED) != 0, c.disabled) << c.dialog << "/" << c.control;
    }
    EXPECT_TRUE(BuiltInDialog(102)->Find(1000)->style & CS_HIDDEN);
    EXPECT_TRUE(BuiltInDialog(194)->Find(1119)->style & CS_HIDDEN);
}

TEST(StringTable, EveryIdFrom101To129HasText)
{
    for (int id = 101; id <= 129; ++id)
        EXPECT_FALSE(BuiltInString(StringId{id}).empty()) << id;
    // The ids on either side of the range give an empty text, which is how an unknown id shows
    // itself.
    EXPECT_TRUE(BuiltInString(StringId{100}).empty());
    EXPECT_TRUE(BuiltInString(StringId{130}).empty());
    EXPECT_EQ(BuiltInString(IDS_CAPTION), "Kestrune");
}
