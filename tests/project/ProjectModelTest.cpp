#include "project/Project.h"

#include <gtest/gtest.h>

using kestrune::Project;

TEST(ProjectModel, PageWidthMapsOnlyTheTwoSizes)
{
    struct Case
    {
        int width;
        int index;
        int readBack;
    };
    for (const Case& c : {Case{800, 0, 800}, Case{1024, 1, 1024}, Case{640, -1, -1}, Case{-1, -1, -1}}) {
        Project p;
        p.SetPageWidth(c.width);
        EXPECT_EQ(p.PageWidthIndex, c.index) << c.width;
        EXPECT_EQ(p.GetPageWidth(), c.readBack) << c.width;
    }
}

TEST(ProjectModel, AddVideoMakesSeparatorsNativeAndOutOfRangeIsEmpty)
{
    Project p;
    p.AddVideo("C:\\clips\\a.avi", "A");
    ASSERT_EQ(p.GetVideoCount(), 1);
    EXPECT_EQ(p.GetVideoFile(0), "C:/clips/a.avi");
    EXPECT_EQ(p.GetVideoFile(1), "");
    EXPECT_EQ(p.GetVideoFile(-1), "");
    EXPECT_EQ(p.GetVideoTitle(5), "");
}

TEST(ProjectModel, DestinationFolderGetsOneSeparator)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"/srv/site", "/srv/site/"}, Case{"/srv/site/", "/srv/site/"},
                          Case{"C:\\Site\\", "C:\\Site\\"}, Case{"", ""}}) {
        Project p;
        p.DestinationFolder = c.in;
        EXPECT_EQ(p.GetDestinationFolder(), c.out) << c.in;
    }
}

TEST(ProjectModel, FlashButtonWantedOnlyWhenEnabledAndChecked)
{
    Project p;
    p.EnableGetFlashButton(true);
    EXPECT_FALSE(p.IsGetFlashButtonWanted()) << "enabling does not check the box";
    p.GetFlashButtonChecked = true;
    EXPECT_TRUE(p.IsGetFlashButtonWanted());
    p.EnableGetFlashButton(false);
    EXPECT_TRUE(p.GetFlashButtonChecked);
    EXPECT_FALSE(p.IsGetFlashButtonWanted());
}
