// Planning a run (the bytes and the conversions' weight up front), the progress of
// copies and conversions, and the choice of design files a site gets.
#include "site/SiteWriterParts.h"

#include "base/AsciiText.h"
#include "base/FileCopy.h"
#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "convert/ConversionWork.h"
#include "convert/PlayableDecision.h"
#include "project/Project.h"
#include "site/TemplateCatalogue.h"
#include "site/TemplateMarkers.h"
#include "site/TemplateText.h"

#include <algorithm>

namespace kestrune {
namespace sitewriter {
namespace {

// For reads whose failure is reported later, by the step that needs the file.
class SilentReporter : public SiteReporter
{
public:
    void ShowFileError(res::StringId, const std::string&) override {}
    void ShowMessage(res::StringId, const std::string&, MessageIcon) override {}
    bool AskYesNo(res::StringId, const std::string&) override { return false; }
    VideoDimensions AskVideoDimensions(const std::string&, VideoDimensions proposed) override { return proposed; }
};

// The conversions' work: done so far, and in all (the maker's judgement of each
// request as it learns more, the planned weight where it has none, and the planned
// work of conversions not yet asked for).
struct ConversionWorkSoFar
{
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

// Pairs status and weights by position: WriteVideoPages stores each weight at the request number
// Add returned. That shared numbering must hold, or a video's progress would be scaled by another
// video's weight.
ConversionWorkSoFar ConversionWorkOf(const SiteContext& ctx)
{
    ConversionWorkSoFar work;
    // Until the first conversion is asked for there is nothing to measure, so the whole planned
    // work stands as still to do.
    if (!ctx.playable || ctx.conversionWeights.empty())
        return {0, ctx.workPlanned};
    const std::vector<PlayableStatus> status = ctx.playable->Status();
    std::uint64_t plannedAsked = 0;
    for (size_t i = 0; i < status.size() && i < ctx.conversionWeights.size(); ++i) {
        // A work of 0 means the maker has no judgement yet, so the planned weight stands in.
        const std::uint64_t weight = status[i].work > 0 ? status[i].work : ctx.conversionWeights[i];
        plannedAsked += ctx.conversionWeights[i];
        work.total += weight;
        // The clamp keeps done from exceeding the request's weight: weight 500 at fraction 0.25
        // adds 125, at 1.2 it adds 500.
        work.done += static_cast<std::uint64_t>(static_cast<double>(weight) * std::clamp(status[i].fraction, 0.0, 1.0));
    }
    // Adds the planned work not yet asked for. With 1000 planned, and one request planned at 300
    // but now judged 500, the total is 500 + 700 = 1200. The comparison keeps the unsigned
    // subtraction from wrapping when more was asked for than planned.
    work.total += ctx.workPlanned > plannedAsked ? ctx.workPlanned - plannedAsked : 0;
    return work;
}

} // namespace

std::string TemplatesFolderOf(const SiteContext& ctx)
{
    // Either way callers join file names straight onto the result, so a folder set in the context
    // gets its separator here.
    return ctx.templatesFolder.empty() ? GetTemplatesFolder() : AppendSeparator(ctx.templatesFolder);
}

bool Cancelled(const SiteContext& ctx)
{
    // The flag is optional: without one a run cannot be cancelled.
    return ctx.cancel && ctx.cancel->load();
}

// Conversions still running are killed and their temporary files removed before the
// writer returns.
bool StopCancelled(SiteContext& ctx)
{
    // Answers false in every case, so a caller can stop and report failure in one statement,
    // "return StopCancelled(ctx)"; ctx.cancelled then tells a cancelled run from a failed one.
    if (ctx.playable)
        ctx.playable->Cancel();
    ctx.cancelled = true;
    return false;
}

// Reads step.bytesDone and step.bytesTotal, so the caller must set both first. Copied bytes and
// conversion work share one unit and are simply added: 40 of 100 bytes and 30 of 200 work give 70
// of 300.
void FillWork(const SiteContext& ctx, CopyProgress& step)
{
    const ConversionWorkSoFar work = ConversionWorkOf(ctx);
    step.workDone = step.bytesDone + work.done;
    // The plan is an estimate; the maximum keeps the total from falling below what is already
    // done.
    step.workTotal = std::max(step.workDone, step.bytesTotal + work.total);
    step.videosTotal = ctx.videosTotal;
    step.videosDone = ctx.videosDoneWithoutCopy;
    if (ctx.playable) {
        // A failed conversion counts as done too, since no more waiting is due for it; each
        // comparison adds 0 or 1.
        for (const PlayableStatus& s : ctx.playable->Status())
            step.videosDone += s.step == PlayableStep::Done || s.step == PlayableStep::Failed;
    }
}

bool CopyIntoSite(SiteContext& ctx, const std::string& source, const std::string& dest, const std::string& name)
{
    // The run's count before this file. It stays fixed during the copy, because the observer gets
    // the file's own running count: with 1000 done before, 120 bytes into the file reports 1120.
    const std::uint64_t base = ctx.bytesDone;
    std::uint64_t last = 0;
    auto observer = [&](std::uint64_t done, std::uint64_t total) {
        last = done;
        CopyProgress step;
        step.file = name;
        step.fileBytesDone = done;
        // A source that grows while it is copied can pass the size first announced.
        step.fileBytesTotal = std::max(done, total);
        step.bytesDone = base + done;
        step.bytesTotal = std::max(ctx.bytesTotal, base + done);
        FillWork(ctx, step);
        ctx.reporter->Progress(step);
    };
    const bool ok = CopyFileReplacing(source, dest, observer);
    // Bytes reported before a failure still count, so the progress does not jump back. If the
    // observer was not called, last is 0 and the count stays as it was.
    ctx.bytesDone = base + last;
    ctx.bytesTotal = std::max(ctx.bytesTotal, ctx.bytesDone);
    return ok;
}

std::string ControlBarBeside(const std::string& videoFile)
{
    return FindFileNoCase(FolderPart(videoFile), kControlBar);
}

std::string EmbedTemplatePath(const std::string& templates, const std::string& videoFile)
{
    return FindFileNoCase(templates, EmbedTemplateForVideo(videoFile));
}

bool TemplateTakesPlayableCopy(const std::string& text)
{
    // A template that does not name the playable copy has no use for one, so the placeholder
    // itself decides whether a conversion is worthwhile.
    return text.find(kPlayableFileName) != std::string::npos;
}

std::optional<CopyMethod> WantedPlayableCopy(const SiteContext& ctx, const std::string& source,
                                             const std::string& templateText)
{
    if (!ctx.playable || !TemplateTakesPlayableCopy(templateText))
        return std::nullopt;
    return PlayableCopyFor(source);
}

std::uint64_t ConversionWeight(const std::string& source, CopyMethod method)
{
    // In the units of a byte copied, from what the header says of the pictures.
    return ConversionWork(ReadSourceFacts(source), method);
}

std::uint64_t VideoBytes(const Project& project, const SiteContext& ctx)
{
    (void)ctx;
    std::uint64_t total = 0;
    for (int i = 0; i < project.GetVideoCount(); ++i) {
        const std::string file = MakeSeparatorsNative(project.GetVideoFile(i));
        total += RegularFileSize(file);
        // The control bar is counted for each Flash video, because WriteVideoPages also copies it
        // once for each.
        if (VideoKindOf(file) == VideoKind::Flash)
            total += RegularFileSize(ControlBarBeside(file));
    }
    return total;
}

std::vector<std::string> DesignFilesForLayout(const std::string& templates, const std::string& name, SiteLayout layout)
{
    const std::string pageTemplate = name + kPageTemplateSuffix;
    const std::string pageStyle = name + kPageStyleSuffix;
    const std::string frameStyle = name + ".css";
    const std::string pageStylePath = FindFileNoCase(templates, pageStyle);
    // Decides below whether the page layout can do without the frame sheet; a design without a
    // page sheet keeps its frame sheet in both layouts.
    const bool hasPageStyle = !pageStylePath.empty() && FileExists(pageStylePath);
    std::vector<std::string> files;
    for (const std::string& file : ListSupportFiles(templates, name)) {
        const std::string lower = ToLowerAscii(file);
        // The wizard's pictures of the design: no page shows them.
        if (lower.find(".page_tn.") != std::string::npos || lower.find(".page_prw.") != std::string::npos ||
            lower.find(".page_tn@2x.") != std::string::npos || lower.find(".page_prw@2x.") != std::string::npos)
            continue;
        // DesignIcon finds the icon and DesignBytes counts it separately; the page template is
        // input for composing pages.
        if (EqualsIgnoringAsciiCase(file, name + kFavIconSuffix) || EqualsIgnoringAsciiCase(file, pageTemplate))
            continue;
        if (layout == SiteLayout::Frames && EqualsIgnoringAsciiCase(file, pageStyle))
            continue;
        // The frame pages' sheet, when the pages have one of their own.
        if (layout == SiteLayout::Pages && hasPageStyle && EqualsIgnoringAsciiCase(file, frameStyle))
            continue;
        files.push_back(file);
    }
    return files;
}

std::string DesignIcon(const std::string& templates, const std::string& name)
{
    const std::string icon = FindFileNoCase(templates, name + kFavIconSuffix);
    return !icon.empty() && FileExists(icon) ? icon : std::string();
}

std::uint64_t DesignBytes(const Project& project, const std::string& templates, const SiteContext& ctx)
{
    (void)ctx;
    const std::string& name = project.TemplateName;
    // The name becomes part of file paths, so one that is not a plain file name is not looked up;
    // the picture and the emulator are then left out of the count as well.
    if (!IsPlainFileName(name))
        return 0;
    std::uint64_t total = 0;
    if (project.Layout == SiteLayout::Frames)
        total += 2 * RegularFileSize(FindFileNoCase(templates, name + kFramesetSuffix));
    if (!project.PictureFilePath.empty())
        total += RegularFileSize(MakeSeparatorsNative(project.PictureFilePath));
    // Needs templates to end in a separator, as TemplatesFolderOf provides.
    for (const std::string& file : DesignFilesForLayout(templates, name, project.Layout))
        total += RegularFileSize(templates + file);
    total += RegularFileSize(DesignIcon(templates, name));
    return total + FlashEmulatorBytes(project, templates);
}

std::string FrameTemplatePath(const std::string& templates, const std::string& name, const char* suffix)
{
    return FindFileNoCase(templates, name + suffix);
}

bool ReadFrameTemplate(const std::string& templates, const std::string& name, const char* suffix,
                       SiteReporter& reporter, std::string& path, std::string& text)
{
    path = FrameTemplatePath(templates, name, suffix);
    if (path.empty()) {
        // No path was found to name, so the message shows the one that was expected.
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, templates + name + suffix);
        return false;
    }
    return ReadTemplateFile(path, text, reporter);
}

bool CopyTitlePicture(const Project& project, const std::string& dest, SiteContext& ctx, std::string& pictureName)
{
    pictureName.clear();
    if (project.PictureFilePath.empty())
        return true;
    const std::string picture = MakeSeparatorsNative(project.PictureFilePath);
    // The picture keeps its own file name, without an index. The name is set before the copy, so
    // it is filled in even when this answers false.
    pictureName = FileNamePart(picture);
    // The page names the picture: a picture that did not arrive is a failure, not a
    // silent gap in the site.
    if (!CopyIntoSite(ctx, picture, dest + pictureName, pictureName)) {
        ShowFileError(*ctx.reporter, res::IDS_FILE_WRITE_ERROR, dest + pictureName);
        return false;
    }
    return true;
}

// Goes through the text once and does not look again at what it inserts, so a video title that
// contains a placeholder's name appears as typed. Replacing one placeholder after another would
// lose that.
void FillPlaceholders(std::string& text, const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        // Every placeholder begins with '_': look only there.
        const size_t mark = text.find('_', pos);
        if (mark == std::string::npos)
            break;
        const std::pair<std::string, std::string>* hit = nullptr;
        for (const auto& value : values) {
            // An empty name would match at every underscore without moving pos, and the loop would
            // not end. Of several matches the longest wins, so a name that begins another cannot
            // cut it short; between equal names the first stays.
            if (!value.first.empty() && text.compare(mark, value.first.size(), value.first) == 0 &&
                (!hit || value.first.size() > hit->first.size()))
                hit = &value;
        }
        out.append(text, pos, mark - pos);
        if (hit) {
            out += hit->second;
            pos = mark + hit->first.size();
        } else {
            // Steps over this one underscore only, since the next may begin a placeholder: with
            // "_A_" standing for 7, "clip__A_" becomes "clip_7".
            out += '_';
            pos = mark + 1;
        }
    }
    out.append(text, std::min(pos, text.size()), std::string::npos);
    text = std::move(out);
}

void PlanSite(const Project& project, SiteContext& ctx)
{
    const std::string templates = TemplatesFolderOf(ctx);
    // Starts from the bytes already copied, because progress compares this total with
    // ctx.bytesDone.
    ctx.bytesTotal = ctx.bytesDone + VideoBytes(project, ctx) + DesignBytes(project, templates, ctx);
    ctx.workPlanned = 0;
    // The same condition as in WriteVideoPages: with a program missing no video is converted, so
    // no work is planned.
    if (ctx.playable && ctx.playable->MissingProgram().empty()) {
        for (int i = 0; i < project.GetVideoCount(); ++i) {
            const std::string source = MakeSeparatorsNative(project.GetVideoFile(i));
            const std::optional<CopyMethod> method = PlayableCopyFor(source);
            if (!method)
                continue;
            std::string text;
            const std::string embed = EmbedTemplatePath(templates, source);
            SilentReporter silent;
            if (!embed.empty() && ReadTemplateFile(embed, text, silent) && TemplateTakesPlayableCopy(text)) {
                // The weight comes from the same function that WriteVideoPages calls at the
                // request, so ConversionWorkOf can subtract it from the plan again.
                ctx.workPlanned += ConversionWeight(source, *method);
                // The maker starts the longest first, those to come counted.
                ctx.playable->Expect(source, *method);
            }
        }
    }
    // Tells WriteVideoPages not to add the videos' bytes a second time.
    ctx.planned = true;
}

} // namespace sitewriter

// Call this before WriteVideoPages. Without it the total lacks the design's files and the
// conversions not yet asked for.
void PlanSiteBytes(const Project& project, SiteContext& ctx)
{
    sitewriter::PlanSite(project, ctx);
}

} // namespace kestrune
