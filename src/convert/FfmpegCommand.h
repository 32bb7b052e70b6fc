#pragma once
// What Kestrune asks of ffmpeg, as argument vectors, and how it reads ffmpeg's
// answers: the -progress stream on standard output and the log on standard error.
//
// The browser-playable copy is H.264 High (yuv420p, even width and height, square
// pixels, never enlarged, fitted inside 1920 x 1080 and capped in bitrate, turned upright by ffmpeg's own rotation
// handling) with AAC sound in an MP4 whose index stands at the front, so that playback starts before the whole file has
// arrived. The poster is one JPEG frame of that copy, at the size pages show it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

struct ConvertSettings
{
    int crf = 23;
    // Chosen by measurement: see the conversion notes. Faster presets made files a
    // third larger; slower ones cost far more time than they saved in size.
    std::string preset = "veryfast";
    int audioKbps = 128;
    // The web-sized cap: the picture fits inside longSide x shortSide either way round
    // (never enlarged), and the bitrate stays under maxrate over a buffer of bufsize,
    // so that a camera's 38 Mb/s clip reaches a visitor at a sixth of that or less
    // (measured: bench/site). CRF still decides for quiet pictures, which stay smaller.
    int longSide = 1920;
    int shortSide = 1080;
    int maxrateKbps = 6000;
    int bufsizeKbits = 12000;
    // The poster is most of what a video page's first view costs: it fits inside
    // posterLongSide x posterShortSide either way round (never enlarged), which is more
    // than the widest player of any design (760 CSS px), at a JPEG quality that looks
    // the same there. Measured on bench/site's grainy 1080p camera clip: 162 kB at full
    // size and quality 3, 23 kB at 960 x 540 and quality 5 (a page's first view 36 to
    // 55 kB instead of 175 to 194), the same to the eye at the player's size (SSIM at
    // 760 px 0.991 against 0.994; 1280 x 720 cost 42 kB for 0.993).
    int posterLongSide = 960;
    int posterShortSide = 540;
    int posterQuality = 5; // JPEG quality scale of ffmpeg, 2 (best) to 31

    // Everything above in one text, part of the cache key: other settings, other files.
    std::string Tag() const;
    // The same for a copy whose streams are only moved into a new MP4: the encoder
    // settings do not change it, the poster's size and quality do.
    std::string StreamCopyTag() const;
    // The poster's settings, in both.
    std::string PosterTag() const;
};

// ffmpeg reads outside files named by the user, and some container formats name
// further files or addresses inside them (playlists, concatenation lists). The input
// is opened as a plain local file of a known video container only.
extern const char* const kInputFormatAllowList;

// ffmpeg ... input -> output (an MP4 written under exactly that name). threads is the
// number of threads this one ffmpeg may use (at least 1). With a poster named, the same
// run also writes it: the first converted picture at or after posterAt seconds, as a
// JPEG, taken from the decode the copy is made from instead of decoding the copy again.
// A picture that ends before posterAt gives no poster file (and still a success).
std::vector<std::string> ConversionArguments(const std::string& ffmpeg, const std::string& input,
                                             const std::string& output, const ConvertSettings& settings, int threads,
                                             const std::string& poster = {}, double posterAt = 1);

// ffmpeg ... input -> output: the first picture and sound streams copied unchanged
// into an MP4 whose index stands before the media data. For sources whose codecs the
// browsers play already; seconds even for a large file, since nothing is decoded.
std::vector<std::string> IndexToFrontArguments(const std::string& ffmpeg, const std::string& input,
                                               const std::string& output);

// ffmpeg ... one JPEG frame of video taken at atSeconds, with square pixels and at the
// poster's size, written to output.
std::vector<std::string> PosterArguments(const std::string& ffmpeg, const std::string& video, const std::string& output,
                                         double atSeconds, const ConvertSettings& settings);

// Where the poster frame is taken: one second in, or half-way through a shorter clip.
double PosterTime(double durationSeconds);

// Reads ffmpeg's "-progress" output (key=value lines) as it arrives in pieces.
class ProgressParser
{
public:
    void Feed(std::string_view bytes);
    // Seconds of output written so far.
    double OutTimeSeconds() const { return m_outTime; }
    // The "progress=end" line was seen.
    bool Ended() const { return m_ended; }

private:
    void Line(std::string_view line);
    std::string m_partial;
    double m_outTime = 0;
    bool m_ended = false;
};

// Keeps what matters of ffmpeg's log ("-loglevel level+info"): the input's duration
// and the error lines for the message, bounded in size whatever ffmpeg writes.
class ErrorLog
{
public:
    void Feed(std::string_view bytes);
    // The input's "Duration:", when the log named one.
    std::optional<double> Duration() const { return m_duration; }
    // The error and fatal lines without their level tags; the last line of the log when
    // there were none.
    std::string Message() const;

private:
    void Line(std::string_view line);
    std::string m_partial;
    std::optional<double> m_duration;
    std::vector<std::string> m_errors;
    std::string m_lastLine;
};

// "HH:MM:SS.frac" as seconds; nothing for anything else ("N/A").
std::optional<double> ParseClockTime(std::string_view text);

} // namespace kestrune
