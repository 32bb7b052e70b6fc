// The frames layout: the design's frameset with its side, top and title frames.
#include "site/SiteWriterParts.h"

#include "base/PathUtil.h"
#include "project/Project.h"
#include "site/SiteNames.h"
#include "site/TemplateCatalogue.h"
#include "site/TemplateMarkers.h"
#include "site/TemplateText.h"

#include <vector>

namespace kestrune {
namespace sitewriter {
namespace {

constexpr const char* kHomeButtonText = "_INSERT_HOME_BUTTON_TEXT_";
constexpr const char* kGetFlashText = "_INSERT_GET_FLASH_PLAYER_TEXT_";
constexpr const char* kVideoPageFileName = "_INSERT_VIDEO_PAGE_FILENAME_";
constexpr const char* kVideoTitle = "_INSERT_VIDEO_TITLE_";
constexpr const char* kTopTitle = "_INSERT_TOP_TITLE_";
constexpr const char* kImageFileName = "_INSERT_IMAGE_FILE_NAME_";
constexpr const char* kTitleText = "_INSERT_TITLE_TEXT_";
constexpr const char* kDescriptionText = "_INSERT_DESCRIPTION_TEXT_";

// Turns the side frame template into the menu: the home text first, then the Get Flash Player
// block, then one copy of the button block per video. The page is written by the last statement,
// so an earlier return leaves no side frame from this call in dest.
bool WriteSideFrame(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    SiteReporter& reporter = *ctx.reporter;
    const std::string& name = project.TemplateName;
    std::string path;
    std::string text;
    if (!ReadFrameTemplate(templates, name, kSideFrameSuffix, reporter, path, text))
        return false;

    ReplaceAll(text, kHomeButtonText, reporter.StringText(res::IDS_HOME));
    // The Get Flash Player markers go first: they hold the button markers in their names.
    if (ctx.insertGetFlashButton) {
        RemoveBlockMarkers(text, kGetFlashBegin, kGetFlashEnd);
        ReplaceAll(text, kGetFlashText, reporter.StringText(res::IDS_GET_FLASH_PLAYER));
    } else if (!RemoveFirstBlock(text, kGetFlashBegin, kGetFlashEnd)) {
        // Without the button the block must go with its contents; a template where it cannot be
        // removed counts as unreadable.
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, path);
        return false;
    }

    std::vector<BlockItem> buttons;
    // The list index goes into each page name. WriteVideoPages passes the same index to
    // MakeVideoPageName, so the links fit only while both walk the list in the same order.
    for (int i = 0; i < project.GetVideoCount(); ++i)
        buttons.push_back({{kVideoPageFileName, PageValue::OfFileName(MakeVideoPageName(project.GetVideoFile(i), i))},
                           {kVideoTitle, PageValue::OfText(project.GetVideoTitle(i))}});
    if (!ExpandFirstBlock(text, kButtonBegin, kButtonEnd, buttons)) {
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, path);
        return false;
    }
    // dest and the file name are joined without a separator, so dest must already end in one.
    return WritePageFile(dest + name + kSideFrameSuffix, text, reporter);
}

bool WriteTopFrame(const Project& project, const std::string& dest, const std::string& templates,
                   SiteReporter& reporter)
{
    std::string path;
    std::string text;
    if (!ReadFrameTemplate(templates, project.TemplateName, kTopFrameSuffix, reporter, path, text))
        return false;
    ReplaceInPage(text, kTopTitle, PageValue::OfText(project.TitleText));
    return WritePageFile(dest + project.TemplateName + kTopFrameSuffix, text, reporter);
}

// Fills the title page, with its picture block kept or removed. The picture is copied before the
// page is written, so a failed copy leaves no page from this call that names it.
bool WriteTitlePage(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    SiteReporter& reporter = *ctx.reporter;
    std::string path;
    std::string text;
    if (!ReadFrameTemplate(templates, project.TemplateName, kVideoFrameSuffix, reporter, path, text))
        return false;

    if (!project.PictureFilePath.empty()) {
        // The separators are converted first so that FileNamePart cuts at the native one; only the
        // bare name goes into the page, because the picture lands directly in dest.
        const std::string picture = MakeSeparatorsNative(project.PictureFilePath);
        const std::string pictureName = FileNamePart(picture);
        ReplaceInPage(text, kImageFileName, PageValue::OfFileName(pictureName));
        RemoveBlockMarkers(text, kImageBegin, kImageEnd);
        // The page names the picture: a picture that did not arrive is a failure, not
        // a silent gap in the site.
        if (!CopyIntoSite(ctx, picture, dest + pictureName, pictureName)) {
            ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, dest + pictureName);
            return false;
        }
    } else if (!RemoveFirstBlock(text, kImageBegin, kImageEnd)) {
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, path);
        return false;
    }

    // The title goes in before the description, so a title holding the description's
    // placeholder gets the description there too.
    ReplaceInPage(text, kTitleText, PageValue::OfText(project.TitleText));
    ReplaceInPage(text, kDescriptionText, PageValue::OfLines(project.DescriptionText));
    return WritePageFile(dest + project.TemplateName + kVideoFrameSuffix, text, reporter);
}

} // namespace

// Writes the three frame pages and then the start pages, stopping at the first failure; files
// already written stay in dest. The start pages come last, so this call adds them only after the
// pages they show.
bool WriteFramePages(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    SiteReporter& reporter = *ctx.reporter;
    const std::string& name = project.TemplateName;
    if (!WriteSideFrame(project, dest, templates, ctx))
        return false;
    if (!WriteTopFrame(project, dest, templates, reporter))
        return false;
    if (!WriteTitlePage(project, dest, templates, ctx))
        return false;

    // The frameset is copied as it stands; it names the frame pages written above.
    const std::string frameset = FrameTemplatePath(templates, name, kFramesetSuffix);
    // Web servers commonly look for one of these names when a folder is requested, so the same
    // frameset is stored under both.
    for (const char* start : {"index.htm", "default.htm"}) {
        // An empty frameset path is handled like a failed copy: the message names the start page,
        // not the template. If the second copy fails, index.htm is already in place.
        if (frameset.empty() || !CopyIntoSite(ctx, frameset, dest + start, start)) {
            ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, dest + start);
            return false;
        }
    }
    return true;
}

} // namespace sitewriter
} // namespace kestrune
