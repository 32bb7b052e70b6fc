#include "convert/FfmpegCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace kestrune {
namespace {

// A log line longer than this is cut: ffmpeg never needs more to say what went wrong.
constexpr size_t kMaxLineLength = 1000;
// At most this many error lines are kept for the message (the first ones: later lines
// usually repeat the consequence of the first).
constexpr size_t kMaxErrorLines = 8;

// A "file:" URL makes ffmpeg take the name as a local path whatever it looks like: a
// name starting with "-" is no option and "http:..." or "concat:..." is no protocol.
std::string FileUrl(const std::string& path)
{
    return "file:" + path;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Calls line for every complete line, keeping the unfinished rest in partial.
template <typename LineFn> void SplitLines(std::string& partial, std::string_view bytes, LineFn line)
{
    while (!bytes.empty()) {
        const size_t end = bytes.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            if (partial.size() < kMaxLineLength)
                partial.append(bytes.substr(0, kMaxLineLength - partial.size()));
            return;
        }
        if (partial.size() < kMaxLineLength)
            partial.append(bytes.substr(0, std::min(end, kMaxLineLength - partial.size())));
        line(std::string_view(partial));
        partial.clear();
        bytes.remove_prefix(end + 1);
    }
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

const char* const kInputFormatAllowList =
    "avi,asf,mov,mp4,matroska,webm,flv,mpeg,mpegts,mpegvideo,ogg,dv,rm,nut,h261,h263,h264,hevc,m4v,vc1,mjpeg";

std::string ConvertSettings::PosterTag() const
{
    return "-poster" + std::to_string(posterLongSide) + "x" + std::to_string(posterShortSide) + "q" +
           std::to_string(posterQuality);
}

std::string ConvertSettings::Tag() const
{
    return "h264-" + preset + "-crf" + std::to_string(crf) + "-max" + std::to_string(maxrateKbps) + "k" +
           std::to_string(bufsizeKbits) + "-fit" + std::to_string(longSide) + "x" + std::to_string(shortSide) + "-aac" +
           std::to_string(audioKbps) + PosterTag() + "-v2";
}

namespace {

using Arguments = std::vector<std::string>;

void Append(Arguments& args, std::initializer_list<std::string> more)
{
    args.insert(args.end(), more);
}

// How every run starts: no questions, no banner, a log whose lines carry their level.
Arguments Start(const std::string& ffmpeg)
{
    return {ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "level+info", "-y"};
}

// The source opened as a plain local file of a known video container only.
void AddVideoInput(Arguments& args, const std::string& input)
{
    Append(args, {"-protocol_whitelist", "file", "-format_whitelist", kInputFormatAllowList, "-i", FileUrl(input)});
}

// The streams a browser copy takes: the first picture and the first sound track, if
// there is one. Data and subtitle tracks (camera time codes, chapters) stay behind: a
// browser has no use for them and some do not fit in MP4.
void AddBrowserStreams(Arguments& args)
{
    Append(args, {"-map", "0:v:0", "-map", "0:a:0?", "-map_metadata", "-1", "-map_chapters", "-1", "-sn", "-dn"});
}

// An MP4 with its index in front, progress reported on standard output four times a
// second (ffmpeg's half second made the time left of a short build jump).
void AddPlayableOutput(Arguments& args, const std::string& output)
{
    Append(args,
           {"-movflags", "+faststart", "-stats_period", "0.25", "-progress", "pipe:1", "-f", "mp4", FileUrl(output)});
}

// Square pixels without enlarging: a picture of wide pixels keeps its width and loses
// height, one of narrow pixels loses width. Both sides are cut down to an even number
// (H.264 in 4:2:0 needs it), never below 2. The quotes keep the commas inside the
// expressions from splitting the filter chain.
std::string SquarePixels()
{
    return "scale=w='max(2,trunc(iw*min(1,sar)/2)*2)':h='max(2,trunc(ih*min(1,1/sar)/2)*2)',setsar=1";
}

// The picture shrunk, shape kept, until its long side fits longSide and its short side
// shortSide (a phone's upright clip keeps its height of longSide); never enlarged.
std::string FitInside(int longSide, int shortSide)
{
    const std::string fit =
        "min(1,min(" + std::to_string(longSide) + "/max(iw,ih)," + std::to_string(shortSide) + "/min(iw,ih)))";
    return "scale=w='max(2,trunc(iw*" + fit + "/2)*2)':h='max(2,trunc(ih*" + fit + "/2)*2)'";
}

// The poster's size; the pixels stay square after the rounding to even sides.
std::string PosterFit(const ConvertSettings& settings)
{
    return FitInside(settings.posterLongSide, settings.posterShortSide) + ",setsar=1";
}

} // namespace

std::vector<std::string> ConversionArguments(const std::string& ffmpeg, const std::string& input,
                                             const std::string& output, const ConvertSettings& settings, int threads,
                                             const std::string& poster, double posterAt)
{
    const std::string threadCount = std::to_string(std::max(1, threads));
    // Square pixels, then the web size.
    const std::string filter =
        SquarePixels() + "," + FitInside(settings.longSide, settings.shortSide) + ",format=yuv420p";
    Arguments args = Start(ffmpeg);
    Append(args, {"-threads", threadCount});
    AddVideoInput(args, input);
    if (poster.empty()) {
        AddBrowserStreams(args);
        Append(args, {"-vf", filter});
    } else {
        // One decode and one scaling for both: the picture is split after the filters,
        // and the poster's branch keeps the first picture from posterAt on. The trim
        // ends that branch after it: without it every later picture went on through
        // the branch's conversion to the JPEG's full range only to be thrown away
        // (a tenth more processor time on a 1080p clip). The poster's own scaling comes
        // after the trim, so that only its one picture is scaled.
        Append(args, {"-filter_complex",
                      "[0:v:0]" + filter + ",split[copy][poster];[poster]select='gte(t," +
                          Number(std::max(0.0, posterAt)) + ")',trim=end_frame=1," + PosterFit(settings) + "[still]",
                      "-map", "[copy]", "-map", "0:a:0?", "-map_metadata", "-1", "-map_chapters", "-1", "-sn", "-dn"});
    }
    // Old files often carry odd or missing frame rates: keep each frame's own time
    // instead of duplicating frames up to a guessed constant rate.
    Append(args, {"-fps_mode",  "vfr",
                  "-c:v",       "libx264",
                  "-preset",    settings.preset,
                  "-profile:v", "high",
                  "-crf",       std::to_string(settings.crf),
                  "-maxrate",   std::to_string(settings.maxrateKbps) + "k",
                  "-bufsize",   std::to_string(settings.bufsizeKbits) + "k",
                  "-c:a",       "aac",
                  "-b:a",       std::to_string(settings.audioKbps) + "k",
                  "-threads",   threadCount});
    AddPlayableOutput(args, output);
    if (!poster.empty())
        Append(args,
               {"-map", "[still]", "-frames:v", "1", "-c:v", "mjpeg", "-q:v", std::to_string(settings.posterQuality),
                "-threads", "1", "-f", "image2", "-update", "1", FileUrl(poster)});
    return args;
}

std::string ConvertSettings::StreamCopyTag() const
{
    return "copy-faststart" + PosterTag() + "-v1";
}

std::vector<std::string> IndexToFrontArguments(const std::string& ffmpeg, const std::string& input,
                                               const std::string& output)
{
    // The picture's rotation travels with its stream.
    Arguments args = Start(ffmpeg);
    AddVideoInput(args, input);
    AddBrowserStreams(args);
    Append(args, {"-c", "copy"});
    AddPlayableOutput(args, output);
    return args;
}

std::vector<std::string> PosterArguments(const std::string& ffmpeg, const std::string& video, const std::string& output,
                                         double atSeconds, const ConvertSettings& settings)
{
    // The video is the copy just made: a local MP4, so only the protocol is held. A
    // stream copy keeps the source's pixels, which may be wide or narrow; the JPEG's
    // are square, as browsers show a poster.
    Arguments args = Start(ffmpeg);
    Append(args, {"-protocol_whitelist",
                  "file",
                  "-ss",
                  Number(std::max(0.0, atSeconds)),
                  "-i",
                  FileUrl(video),
                  "-map",
                  "0:v:0",
                  "-vf",
                  SquarePixels() + "," + PosterFit(settings),
                  "-frames:v",
                  "1",
                  "-c:v",
                  "mjpeg",
                  "-q:v",
                  std::to_string(settings.posterQuality),
                  "-f",
                  "image2",
                  "-update",
                  "1",
                  FileUrl(output)});
    return args;
}

double PosterTime(double durationSeconds)
{
    if (!(durationSeconds > 0)) // also NaN
        return 0;
    return std::min(1.0, durationSeconds / 2);
}

std::optional<double> ParseClockTime(std::string_view text)
{
    text = Trim(text);
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    char tail = 0;
    const std::string copy(text.substr(0, 40));
    if (std::sscanf(copy.c_str(), "%d:%d:%lf%c", &hours, &minutes, &seconds, &tail) != 3 || hours < 0 || minutes < 0 ||
        minutes > 59 || seconds < 0 || seconds >= 60 || !std::isfinite(seconds))
        return std::nullopt;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

void ProgressParser::Feed(std::string_view bytes)
{
    SplitLines(m_partial, bytes, [this](std::string_view line) { Line(line); });
}

void ProgressParser::Line(std::string_view line)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (key == "out_time_us" || key == "out_time_ms") {
        // Both are microseconds (the second one's name is an old mistake of ffmpeg's).
        long long us = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), us);
        if (ec == std::errc() && end == value.data() + value.size() && us >= 0)
            m_outTime = std::max(m_outTime, static_cast<double>(us) / 1e6);
    } else if (key == "out_time") {
        if (const auto seconds = ParseClockTime(value))
            m_outTime = std::max(m_outTime, *seconds);
    } else if (key == "progress" && value == "end") {
        m_ended = true;
    }
}

void ErrorLog::Feed(std::string_view bytes)
{
    SplitLines(m_partial, bytes, [this](std::string_view line) { Line(line); });
}

void ErrorLog::Line(std::string_view line)
{
    // With "level+..." every line carries its level in brackets, after the name of the
    // part of ffmpeg that speaks ("[avi @ 0x...] [error] ..."); the name stays in the
    // message because it says which part failed.
    std::string cleaned(line);
    bool error = false;
    for (const std::string_view tag : {"[error] ", "[fatal] ", "[panic] ", "[info] ", "[warning] ", "[verbose] "}) {
        if (const size_t at = cleaned.find(tag); at != std::string::npos) {
            error = error || tag == "[error] " || tag == "[fatal] " || tag == "[panic] ";
            cleaned.erase(at, tag.size());
        }
    }
    cleaned = std::string(Trim(cleaned));
    if (cleaned.empty())
        return;
    if (!m_duration) {
        if (const size_t at = cleaned.find("Duration: "); at != std::string::npos)
            m_duration = ParseClockTime(std::string_view(cleaned).substr(at + 10, 11));
    }
    if (error && m_errors.size() < kMaxErrorLines)
        m_errors.push_back(cleaned);
    m_lastLine = cleaned;
}

std::string ErrorLog::Message() const
{
    if (m_errors.empty())
        return m_lastLine;
    std::string text;
    for (const std::string& line : m_errors) {
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace kestrune
