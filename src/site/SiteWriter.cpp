#include "site/SiteWriter.h"
#include "base/AsciiText.h"

#include "base/FileCopy.h"
#include "base/PathHelpers.h"
#include "base/PathUtil.h"
#include "convert/PlayableCopies.h"
#include "convert/PlayableDecision.h"
#include "project/Project.h"
#include "res/StringTable.h"
#include "site/PageChecks.h"
#include "site/TemplateCatalogue.h"
#include "site/TemplateText.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kestrune {
namespace {

constexpr const char* kHomeButtonText = "_INSERT_HOME_BUTTON_TEXT_";
constexpr const char* kGetFlashBegin = "_GET_FLASH_BUTTON_BLOCK_BEGIN_";
constexpr const char* kGetFlashEnd = "_GET_FLASH_BUTTON_BLOCK_END_";
constexpr const char* kGetFlashText = "_INSERT_GET_FLASH_PLAYER_TEXT_";
constexpr const char* kButtonBegin = "_BUTTON_BLOCK_BEGIN_";
constexpr const char* kButtonEnd = "_BUTTON_BLOCK_END_";
constexpr const char* kVideoPageFileName = "_INSERT_VIDEO_PAGE_FILENAME_";
constexpr const char* kVideoTitle = "_INSERT_VIDEO_TITLE_";
constexpr const char* kTopTitle = "_INSERT_TOP_TITLE_";
constexpr const char* kImageBegin = "_IMAGE_BLOCK_BEGIN_";
constexpr const char* kImageEnd = "_IMAGE_BLOCK_END_";
constexpr const char* kImageFileName = "_INSERT_IMAGE_FILE_NAME_";
constexpr const char* kTitleText = "_INSERT_TITLE_TEXT_";
constexpr const char* kDescriptionText = "_INSERT_DESCRIPTION_TEXT_";
constexpr const char* kPlayerWidth = "_INSERT_PLAYER_WIDTH_";
constexpr const char* kPlayerHeight = "_INSERT_PLAYER_HEIGHT_";
constexpr const char* kVideoFileName = "_INSERT_VIDEO_FILE_NAME_";
constexpr const char* kControlBar = "ctrlbar.swf";
constexpr const char* kPlayableFileName = "_INSERT_PLAYABLE_FILE_NAME_";
constexpr const char* kPosterFileName = "_INSERT_POSTER_FILE_NAME_";
constexpr const char* kPlayableBegin = "_PLAYABLE_BLOCK_BEGIN_";
constexpr const char* kPlayableEnd = "_PLAYABLE_BLOCK_END_";
constexpr const char* kOriginalBegin = "_ORIGINAL_PLAYER_BLOCK_BEGIN_";
constexpr const char* kOriginalEnd = "_ORIGINAL_PLAYER_BLOCK_END_";

// A conversion weighs this much per byte of its source in the run's work, against one
// per byte copied: converting takes some hundred times longer than copying (measured
// on DV and MPEG-4 AVI files; see the conversion notes), and a wrong guess only bends
// the time-left estimate, which corrects itself as the run goes.
constexpr std::uint64_t kConversionWeightPerByte = 100;
constexpr std::uint64_t kMinConversionWeight = std::uint64_t{1} << 26;
// Moving an index to the front reads and writes the file once, about twice a copy.
constexpr std::uint64_t kIndexMoveWeightPerByte = 2;
constexpr std::uint64_t kMinIndexMoveWeight = std::uint64_t{1} << 22;
// The Flash emulator's folder, in the templates folder and in a site.
constexpr const char* kFlashEmulatorFolder = "ruffle";

// Media Player's control bar below the picture.
constexpr int kMediaPlayerControlsHeight = 46;

std::string TemplatesFolderOf(const SiteContext& ctx)
{
    return ctx.templatesFolder.empty() ? GetTemplatesFolder() : AppendSeparator(ctx.templatesFolder);
}

bool Cancelled(const SiteContext& ctx)
{
    return ctx.cancel && ctx.cancel->load();
}

// Stops a run on Cancel: conversions still running are killed and their temporary
// files removed before the writer returns.
bool StopCancelled(SiteContext& ctx)
{
    if (ctx.playable)
        ctx.playable->Cancel();
    ctx.cancelled = true;
    return false;
}

// The conversions' share of the run's work done so far.
std::uint64_t ConversionWorkDone(const SiteContext& ctx)
{
    if (!ctx.playable || ctx.conversionWeights.empty())
        return 0;
    const std::vector<PlayableStatus> status = ctx.playable->Status();
    std::uint64_t done = 0;
    for (size_t i = 0; i < status.size() && i < ctx.conversionWeights.size(); ++i)
        done += static_cast<std::uint64_t>(static_cast<double>(ctx.conversionWeights[i]) *
                                           std::clamp(status[i].fraction, 0.0, 1.0));
    return done;
}

void FillWork(const SiteContext& ctx, CopyProgress& step)
{
    std::uint64_t weights = 0;
    for (std::uint64_t w : ctx.conversionWeights)
        weights += w;
    step.workDone = step.bytesDone + ConversionWorkDone(ctx);
    step.workTotal = std::max(step.workDone, step.bytesTotal + std::max(ctx.workPlanned, weights));
}

// One copy into the site, its bytes counted into the run's progress.
bool CopyIntoSite(SiteContext& ctx, const std::string& source, const std::string& dest, const std::string& name)
{
    const std::uint64_t base = ctx.bytesDone;
    std::uint64_t last = 0;
    auto observer = [&](std::uint64_t done, std::uint64_t total) {
        last = done;
        CopyProgress step;
        step.file = name;
        step.fileBytesDone = done;
        step.fileBytesTotal = std::max(done, total);
        step.bytesDone = base + done;
        step.bytesTotal = std::max(ctx.bytesTotal, base + done);
        FillWork(ctx, step);
        ctx.reporter->Progress(step);
    };
    const bool ok = CopyFileReplacing(source, dest, observer);
    ctx.bytesDone = base + last;
    ctx.bytesTotal = std::max(ctx.bytesTotal, ctx.bytesDone);
    return ok;
}

std::string ControlBarBeside(const std::string& videoFile)
{
    return FindFileNoCase(FolderPart(videoFile), kControlBar);
}

// The embed template of a video, found in the templates folder (empty when missing).
std::string EmbedTemplatePath(const std::string& templates, const std::string& videoFile)
{
    return FindFileNoCase(templates, EmbedTemplateForVideo(videoFile));
}

// For reads whose failure is reported later, by the step that needs the file.
class SilentReporter : public SiteReporter
{
public:
    void ShowFileError(res::StringId, const std::string&) override {}
    void ShowMessage(res::StringId, const std::string&, MessageIcon) override {}
    bool AskYesNo(res::StringId, const std::string&) override { return false; }
    VideoDimensions AskVideoDimensions(const std::string&, VideoDimensions proposed) override { return proposed; }
};

// Whether a page made from this template text can play a playable copy.
bool TemplateTakesPlayableCopy(const std::string& text)
{
    return text.find(kPlayableFileName) != std::string::npos;
}

// Whether the run will ask for a playable copy of this video.
std::optional<CopyMethod> WantedPlayableCopy(const SiteContext& ctx, const std::string& source,
                                             const std::string& templateText)
{
    if (!ctx.playable || !TemplateTakesPlayableCopy(templateText))
        return std::nullopt;
    return PlayableCopyFor(source);
}

std::uint64_t ConversionWeight(const std::string& source, CopyMethod method)
{
    if (method == CopyMethod::MoveIndexToFront)
        return std::max(kMinIndexMoveWeight, RegularFileSize(source) * kIndexMoveWeightPerByte);
    return std::max(kMinConversionWeight, RegularFileSize(source) * kConversionWeightPerByte);
}

// The player part of a page: the HTML5 player of the playable copy and its poster
// when there is one, the template's plain player otherwise. A template without the
// blocks keeps what it has.
void ChoosePlayer(std::string& text, const std::optional<std::pair<std::string, std::string>>& playable,
                  const std::string& copyName)
{
    if (playable) {
        ReplaceInPage(text, kPlayableFileName, PageValue::OfFileName(playable->first));
        ReplaceInPage(text, kPosterFileName, PageValue::OfFileName(playable->second));
        RemoveBlockMarkers(text, kPlayableBegin, kPlayableEnd);
        RemoveFirstBlock(text, kOriginalBegin, kOriginalEnd);
    } else {
        if (!RemoveFirstBlock(text, kPlayableBegin, kPlayableEnd)) {
            // Placeholders outside a block: the original is the best there is to name.
            ReplaceInPage(text, kPlayableFileName, PageValue::OfFileName(copyName));
            ReplaceAll(text, kPosterFileName, "");
        }
        RemoveBlockMarkers(text, kOriginalBegin, kOriginalEnd);
    }
}

std::uint64_t VideoBytes(const Project& project)
{
    std::uint64_t total = 0;
    for (int i = 0; i < project.GetVideoCount(); ++i) {
        const std::string file = MakeSeparatorsNative(project.GetVideoFile(i));
        total += RegularFileSize(file);
        if (VideoKindOf(file) == VideoKind::Flash)
            total += RegularFileSize(ControlBarBeside(file));
    }
    return total;
}

// The emulator's files as paths relative to its folder: regular files only, any depth,
// in a stable order. An installation without the emulator lists nothing.
std::vector<std::filesystem::path> FlashEmulatorFiles(const std::string& templates)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(templates) / kFlashEmulatorFolder;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        return files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            files.push_back(it->path().lexically_relative(root));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::uint64_t FlashEmulatorBytes(const Project& project, const std::string& templates)
{
    std::uint64_t total = 0;
    if (ProjectHasFlashVideo(project))
        for (const auto& file : FlashEmulatorFiles(templates))
            total += RegularFileSize((std::filesystem::path(templates) / kFlashEmulatorFolder / file).string());
    return total;
}

// A site with a Flash movie carries the emulator its player page loads from "ruffle/".
// Without one in the installation the page offers the movie as a download instead.
bool CopyFlashEmulator(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    if (!ProjectHasFlashVideo(project))
        return true;
    const std::filesystem::path from = std::filesystem::path(templates) / kFlashEmulatorFolder;
    const std::filesystem::path to = std::filesystem::path(dest) / kFlashEmulatorFolder;
    for (const auto& file : FlashEmulatorFiles(templates)) {
        const std::filesystem::path target = to / file;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        const std::string name = (std::filesystem::path(kFlashEmulatorFolder) / file).string();
        if (ec || !CopyIntoSite(ctx, (from / file).string(), target.string(), name)) {
            ShowFileError(*ctx.reporter, res::IDS_FILE_WRITE_ERROR, target.string());
            return false;
        }
    }
    return true;
}

std::uint64_t FrameBytes(const Project& project, const std::string& templates)
{
    const std::string& name = project.TemplateName;
    if (!IsPlainFileName(name))
        return 0;
    std::uint64_t total = 2 * RegularFileSize(FindFileNoCase(templates, name + kFramesetSuffix));
    if (!project.PictureFilePath.empty())
        total += RegularFileSize(MakeSeparatorsNative(project.PictureFilePath));
    for (const std::string& file : ListSupportFiles(templates, name))
        total += RegularFileSize(templates + file);
    return total + FlashEmulatorBytes(project, templates);
}

// T + suffix found in the templates folder; empty when T could name something outside it.
std::string FrameTemplatePath(const std::string& templates, const std::string& name, const char* suffix)
{
    return FindFileNoCase(templates, name + suffix);
}

bool ReadFrameTemplate(const std::string& templates, const std::string& name, const char* suffix,
                       SiteReporter& reporter, std::string& path, std::string& text)
{
    path = FrameTemplatePath(templates, name, suffix);
    if (path.empty()) {
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, templates + name + suffix);
        return false;
    }
    return ReadTemplateFile(path, text, reporter);
}

bool WriteSideFrame(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    SiteReporter& reporter = *ctx.reporter;
    const std::string& name = project.TemplateName;
    std::string path;
    std::string text;
    if (!ReadFrameTemplate(templates, name, kSideFrameSuffix, reporter, path, text))
        return false;

    ReplaceAll(text, kHomeButtonText, reporter.stringText(res::IDS_HOME));
    // The Get Flash Player markers go first: they hold the button markers in their names.
    if (ctx.insertGetFlashButton) {
        RemoveBlockMarkers(text, kGetFlashBegin, kGetFlashEnd);
        ReplaceAll(text, kGetFlashText, reporter.stringText(res::IDS_GET_FLASH_PLAYER));
    } else if (!RemoveFirstBlock(text, kGetFlashBegin, kGetFlashEnd)) {
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, path);
        return false;
    }

    std::vector<BlockItem> buttons;
    for (int i = 0; i < project.GetVideoCount(); ++i)
        buttons.push_back({{kVideoPageFileName, PageValue::OfFileName(MakeVideoPageName(project.GetVideoFile(i), i))},
                           {kVideoTitle, PageValue::OfText(project.GetVideoTitle(i))}});
    if (!ExpandFirstBlock(text, kButtonBegin, kButtonEnd, buttons)) {
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, path);
        return false;
    }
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

bool WriteTitlePage(const Project& project, const std::string& dest, const std::string& templates, SiteContext& ctx)
{
    SiteReporter& reporter = *ctx.reporter;
    std::string path;
    std::string text;
    if (!ReadFrameTemplate(templates, project.TemplateName, kVideoFrameSuffix, reporter, path, text))
        return false;

    if (!project.PictureFilePath.empty()) {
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

std::string MakeVideoPageName(const std::string& videoFile, int index)
{
    std::string name = FileNamePart(MakeSeparatorsNative(videoFile));
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name + "_" + std::to_string(index) + ".htm";
}

std::string MakeVideoCopyName(const std::string& videoFile, int index)
{
    std::string name = FileNamePart(MakeSeparatorsNative(videoFile));
    const std::string tag = "_" + std::to_string(index);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.insert(dot, tag);
    else
        name += tag;
    return name;
}

int MaxPlayerWidth(int pageWidth)
{
    return pageWidth == 800 ? 600 : 800;
}

VideoDimensions ProposedVideoSize(int pageWidth)
{
    const int width = pageWidth == 800 ? 800 : 1024;
    return {width, static_cast<int>(width / 4.0 * 3.0)};
}

VideoDimensions FitPlayerSize(VideoDimensions size, int pageWidth, VideoKind kind)
{
    const int limit = MaxPlayerWidth(pageWidth);
    if (size.width > limit) {
        // The factor is kept in single precision and the product taken in double:
        // 720 x 480 on an 800-wide page gives 600 x 399, not 600 x 400.
        const float factor = static_cast<float>(static_cast<double>(limit) / size.width);
        size.width = limit;
        size.height = static_cast<int>(static_cast<double>(size.height) * static_cast<double>(factor));
    }
    if (kind == VideoKind::MediaPlayer)
        size.height =
            size.height > INT_MAX - kMediaPlayerControlsHeight ? INT_MAX : size.height + kMediaPlayerControlsHeight;
    return size;
}

void PlanSiteBytes(const Project& project, SiteContext& ctx)
{
    const std::string templates = TemplatesFolderOf(ctx);
    ctx.bytesTotal = ctx.bytesDone + VideoBytes(project) + FrameBytes(project, templates);
    ctx.workPlanned = 0;
    if (ctx.playable && ctx.playable->MissingProgram().empty()) {
        for (int i = 0; i < project.GetVideoCount(); ++i) {
            const std::string source = MakeSeparatorsNative(project.GetVideoFile(i));
            const std::optional<CopyMethod> method = PlayableCopyFor(source);
            if (!method)
                continue;
            std::string text;
            const std::string embed = EmbedTemplatePath(templates, source);
            SilentReporter silent;
            if (!embed.empty() && ReadTemplateFile(embed, text, silent) && TemplateTakesPlayableCopy(text))
                ctx.workPlanned += ConversionWeight(source, *method);
        }
    }
    ctx.planned = true;
}

void ReportConversionProblems(const SiteContext& ctx)
{
    if (!ctx.reporter)
        return;
    if (!ctx.missingProgram.empty())
        ctx.reporter->ShowMessage(res::IDS_CONVERT_PROGRAM_MISSING, ctx.missingProgram, MessageIcon::Warning);
    if (!ctx.unplayable.empty()) {
        std::string list;
        for (const auto& [video, reason] : ctx.unplayable) {
            if (!list.empty())
                list += '\n';
            list += video;
            if (!reason.empty()) {
                // ffmpeg's first line says enough; the rest would swamp the message.
                list += " (" + reason.substr(0, reason.find('\n')) + ")";
            }
        }
        ctx.reporter->ShowMessage(res::IDS_VIDEOS_NOT_CONVERTED, list, MessageIcon::Warning);
    }
}

std::string MakePlayableCopyName(const std::string& videoFile, int index)
{
    std::string name = MakeVideoPageName(videoFile, index);
    return name.substr(0, name.size() - 4) + ".play.mp4";
}

std::string MakePosterName(const std::string& videoFile, int index)
{
    std::string name = MakeVideoPageName(videoFile, index);
    return name.substr(0, name.size() - 4) + ".poster.jpg";
}

namespace {

// A player page whose text waits for its video's playable copy.
struct PendingPage
{
    std::string path;
    std::string text;
    std::string copyName;
    std::string videoFile; // as the project names it
    std::string playableName;
    std::string posterName;
    size_t request = 0;
};

// Waits for the playable copies, reporting their progress; false when cancelled.
bool WaitForPlayableCopies(SiteContext& ctx, const std::vector<PendingPage>& pending)
{
    using namespace std::chrono_literals;
    while (!ctx.playable->Wait(100ms)) {
        if (Cancelled(ctx))
            return StopCancelled(ctx);
        const std::vector<PlayableStatus> status = ctx.playable->Status();
        CopyProgress step;
        step.step = BuildStep::Convert;
        for (const PendingPage& page : pending) {
            if (page.request >= status.size())
                continue;
            const PlayableStatus& s = status[page.request];
            if (s.step != PlayableStep::Converting && s.step != PlayableStep::Poster)
                continue;
            if (step.file.empty() && s.step == PlayableStep::Poster)
                step.step = BuildStep::Poster;
            step.file += (step.file.empty() ? "" : ", ") + page.copyName;
        }
        step.bytesDone = ctx.bytesDone;
        step.bytesTotal = std::max(ctx.bytesTotal, ctx.bytesDone);
        FillWork(ctx, step);
        ctx.reporter->Progress(step);
    }
    return !Cancelled(ctx) || StopCancelled(ctx);
}

} // namespace

bool WriteVideoPages(const Project& project, const std::string& destFolder, SiteContext& ctx)
{
    if (!ctx.reporter)
        return false;
    SiteReporter& reporter = *ctx.reporter;
    // Callers pass the folder with its separator; a missing one is not a reason to
    // write beside the folder instead of into it.
    const std::string dest = AppendSeparator(destFolder);
    const std::string templates = TemplatesFolderOf(ctx);
    const int pageWidth = project.GetPageWidth();
    if (!ctx.planned)
        ctx.bytesTotal += VideoBytes(project);

    std::vector<PendingPage> pending;
    // A run that fails half-way leaves no conversion running behind it.
    struct StopConversionsOnFailure
    {
        PlayableCopyMaker* maker;
        bool done = false;
        ~StopConversionsOnFailure()
        {
            if (maker && !done)
                maker->Cancel();
        }
    } guard{ctx.playable};
    for (int i = 0; i < project.GetVideoCount(); ++i) {
        if (Cancelled(ctx))
            return StopCancelled(ctx);
        const std::string source = MakeSeparatorsNative(project.GetVideoFile(i));
        if (!FileExists(source)) {
            reporter.ShowMessage(res::IDS_VIDEO_NOT_FOUND, project.GetVideoFile(i), MessageIcon::Error);
            return false;
        }

        // A page that plays a copy that is not there would be a broken site reported
        // as a success.
        const std::string copyName = MakeVideoCopyName(source, i);
        if (!CopyIntoSite(ctx, source, dest + copyName, copyName)) {
            ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, dest + copyName);
            return false;
        }

        const VideoKind kind = VideoKindOf(source);
        if (kind == VideoKind::Flash) {
            // The control bar is optional: only one that exists and cannot be copied
            // is an error.
            const std::string controlBar = ControlBarBeside(source);
            if (FileExists(controlBar) && !CopyIntoSite(ctx, controlBar, dest + kControlBar, kControlBar)) {
                ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, dest + kControlBar);
                return false;
            }
        }

        VideoDimensions size;
        VideoFilePropReader probe;
        if (probe.ReadDimensions(dest + copyName))
            size = probe.GetDimensions();
        else
            size = reporter.AskVideoDimensions(source, ProposedVideoSize(pageWidth));
        size = FitPlayerSize(size, pageWidth, kind);

        std::string text;
        if (!ReadTemplateFile(EmbedTemplatePath(templates, source), text, reporter))
            return false;
        ReplaceAll(text, kPlayerWidth, std::to_string(size.width));
        ReplaceAll(text, kPlayerHeight, std::to_string(size.height));
        ReplaceInPage(text, kVideoFileName, PageValue::OfFileName(copyName));
        const std::string pagePath = dest + MakeVideoPageName(source, i);

        if (const std::optional<CopyMethod> method = WantedPlayableCopy(ctx, source, text)) {
            if (const std::string missing = ctx.playable->MissingProgram(); !missing.empty()) {
                ctx.missingProgram = missing;
            } else {
                // The conversion runs in the background while the next videos are
                // copied; the page is written once it is known whether it succeeded.
                PendingPage page;
                page.path = pagePath;
                page.text = std::move(text);
                page.copyName = copyName;
                page.videoFile = project.GetVideoFile(i);
                page.playableName = MakePlayableCopyName(source, i);
                page.posterName = MakePosterName(source, i);
                PlayableRequest request;
                request.source = source;
                request.videoOut = dest + page.playableName;
                request.posterOut = dest + page.posterName;
                request.label = copyName;
                request.method = *method;
                page.request = ctx.playable->Add(request);
                ctx.conversionWeights.resize(std::max(ctx.conversionWeights.size(), page.request + 1), 0);
                ctx.conversionWeights[page.request] = ConversionWeight(source, *method);
                pending.push_back(std::move(page));
                continue;
            }
        }
        ChoosePlayer(text, std::nullopt, copyName);
        if (!WritePageFile(pagePath, text, reporter))
            return false;
    }

    if (pending.empty()) {
        guard.done = true;
        return true;
    }
    if (!WaitForPlayableCopies(ctx, pending))
        return false;
    guard.done = true;
    const std::vector<PlayableStatus> status = ctx.playable->Status();
    for (PendingPage& page : pending) {
        const PlayableStatus& result = status.at(page.request);
        if (result.step == PlayableStep::Done) {
            ChoosePlayer(page.text, std::make_pair(page.playableName, page.posterName), page.copyName);
        } else {
            ChoosePlayer(page.text, std::nullopt, page.copyName);
            ctx.unplayable.emplace_back(page.videoFile, result.message);
        }
        if (!WritePageFile(page.path, page.text, reporter))
            return false;
    }
    return true;
}

bool WriteSiteFrames(const Project& project, const std::string& destFolder, SiteContext& ctx)
{
    if (!ctx.reporter)
        return false;
    if (Cancelled(ctx))
        return StopCancelled(ctx);
    const std::string& name = project.TemplateName;
    if (name.empty())
        return false;
    SiteReporter& reporter = *ctx.reporter;
    // Callers pass the folder with its separator; a missing one is not a reason to
    // write beside the folder instead of into it.
    const std::string dest = AppendSeparator(destFolder);
    const std::string templates = TemplatesFolderOf(ctx);
    if (!ctx.planned)
        ctx.bytesTotal += FrameBytes(project, templates);

    if (!WriteSideFrame(project, dest, templates, ctx))
        return false;
    if (!WriteTopFrame(project, dest, templates, reporter))
        return false;
    if (!WriteTitlePage(project, dest, templates, ctx))
        return false;

    // The frameset is copied as it stands; it names the frame pages written above.
    const std::string frameset = FrameTemplatePath(templates, name, kFramesetSuffix);
    for (const char* start : {"index.htm", "default.htm"}) {
        if (frameset.empty() || !CopyIntoSite(ctx, frameset, dest + start, start)) {
            ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, dest + start);
            return false;
        }
    }

    for (const std::string& file : ListSupportFiles(templates, name)) {
        if (!CopyIntoSite(ctx, templates + file, dest + file, file)) {
            ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, dest + file);
            return false;
        }
    }
    return CopyFlashEmulator(project, dest, templates, ctx);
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
