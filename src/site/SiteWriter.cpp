// The site as a whole: the layout chosen, the pages that are not player pages, the
// design's files, and the wizard's last step in one call.
#include "site/SiteWriter.h"

#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "project/Project.h"
#include "res/StringTable.h"
#include "site/PageLayout.h"
#include "site/SiteWriterParts.h"
#include "site/TemplateCatalogue.h"
#include "site/TemplateText.h"

namespace kestrune {
namespace {

using namespace sitewriter;

// The page layout's home page, under both names a web server may open first.
bool WriteHomePages(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    PageLayoutTemplate page;
    if (!ReadPageLayoutTemplate(templates, project.TemplateName, *ctx.reporter, page))
        return false;
    std::string pictureName;
    if (!CopyTitlePicture(project, dest, ctx, pictureName))
        return false;
    const std::string text = ComposeHomePage(page, project, ctx, pictureName);
    for (const char* start : {"index.htm", "default.htm"})
        if (!WritePageFile(dest + start, text, *ctx.reporter))
            return false;
    return true;
}

// The design's files the pages use, and its icon as the site's "favicon.ico", which
// browsers ask for even where no page names it.
bool CopyDesignFiles(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    const std::string& name = project.TemplateName;
    for (const std::string& file : DesignFilesForLayout(templates, name, project.Layout)) {
        if (!CopyIntoSite(ctx, templates + file, dest + file, file)) {
            ShowFileError(*ctx.reporter, res::IDS_FILE_WRITE_ERROR, dest + file);
            return false;
        }
    }
    if (const std::string icon = DesignIcon(templates, name); !icon.empty()) {
        if (!CopyIntoSite(ctx, icon, dest + kSiteIconName, kSiteIconName)) {
            ShowFileError(*ctx.reporter, res::IDS_FILE_WRITE_ERROR, dest + kSiteIconName);
            return false;
        }
    }
    return true;
}

} // namespace

bool WriteSiteFrames(const Project& project, const std::string& destFolder, SiteContext& ctx)
{
    if (!ctx.reporter)
        return false;
    if (Cancelled(ctx))
        return StopCancelled(ctx);
    const std::string& name = project.TemplateName;
    if (name.empty())
        return false;
    // Callers pass the folder with its separator; a missing one is not a reason to
    // write beside the folder instead of into it.
    const std::string dest = AppendSeparator(destFolder);
    const std::string templates = TemplatesFolderOf(ctx);
    if (!ctx.planned)
        ctx.bytesTotal += DesignBytes(project, templates, ctx);

    const bool pages = project.Layout == SiteLayout::Pages;
    if (!(pages ? WriteHomePages(project, dest, templates, ctx) : WriteFramePages(project, dest, templates, ctx)))
        return false;
    if (!CopyDesignFiles(project, dest, templates, ctx))
        return false;
    return CopyFlashEmulator(project, dest, templates, ctx);
}

void ReportConversionProblems(const SiteContext& ctx)
{
    if (!ctx.reporter)
        return;
    if (!ctx.missingProgram.empty())
        ctx.reporter->ShowMessage(res::IDS_CONVERT_PROGRAM_MISSING, ctx.missingProgram, MessageIcon::Warning);
    if (!ctx.unplayable.empty())
        ctx.reporter->ShowConversionFailures(ctx.unplayable);
    if (!ctx.badSubtitles.empty()) {
        std::string list;
        for (const std::string& file : ctx.badSubtitles)
            list += (list.empty() ? "" : "\n") + file;
        ctx.reporter->ShowMessage(res::IDS_BAD_SUBTITLES, list, MessageIcon::Warning);
    }
}

bool BuildSite(const Project& project, const std::string& destFolder, SiteContext& ctx)
{
    if (!ctx.reporter)
        return false;
    SiteReporter& reporter = *ctx.reporter;
    if (destFolder.empty()) {
        reporter.ShowMessage(res::IDS_NO_DEST_FOLDER, {}, MessageIcon::Warning);
        return false;
    }
    if (!TestFolderPath(destFolder)) {
        reporter.ShowMessage(res::IDS_FOLDER_NOT_CREATED, destFolder, MessageIcon::Error);
        return false;
    }
    if (FolderHasEntries(destFolder) && !reporter.AskYesNo(res::IDS_FOLDER_NOT_EMPTY, destFolder))
        return false;
    if (!FolderExists(destFolder) && !CreateFolderTree(destFolder)) {
        reporter.ShowMessage(res::IDS_FOLDER_NOT_CREATED, destFolder, MessageIcon::Error);
        return false;
    }
    PlanSiteBytes(project, ctx);
    if (!WriteVideoPages(project, destFolder, ctx) || !WriteSiteFrames(project, destFolder, ctx))
        return false;
    ReportConversionProblems(ctx);
    return true;
}

} // namespace kestrune
