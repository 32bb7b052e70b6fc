#include "site/Captions.h"

#include "base/AsciiText.h"
#include "base/PathUtil.h"
#include "base/Utf8Text.h"
#include "base/WebText.h"
#include "site/SiteNames.h"

#include <algorithm>
#include <cstdint>
#include <dirent.h>
#include <sys/stat.h>

namespace kestrune {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Windows-1252's characters for 0x80-0x9F (0 where it has none: kept as that byte's
// Latin-1 control character).
constexpr std::uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string FromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](size_t i) -> std::uint32_t {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return (static_cast<std::uint32_t>(hi) << 8) | lo;
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

// The file's text as UTF-8, without a byte-order mark.
std::string DecodeText(std::string_view bytes)
{
    if (bytes.substr(0, 3) == kUtf8Bom)
        bytes.remove_prefix(3);
    else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
             static_cast<unsigned char>(bytes[1]) == 0xFE)
        return FromUtf16(bytes.substr(2), false);
    else if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
             static_cast<unsigned char>(bytes[1]) == 0xFF)
        return FromUtf16(bytes.substr(2), true);
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    // Subtitles saved by older Windows tools are in the system's code page.
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        std::uint32_t cp = b;
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0)
            cp = kCp1252High[b - 0x80];
        AppendUtf8(out, cp);
    }
    return out;
}

// Lines of the text, with CR LF, CR and LF all ending one; NUL as U+FFFD, as a
// browser reads it.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\0') {
            line += "\xEF\xBF\xBD";
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

bool IsBlank(std::string_view line)
{
    return TrimSpacesAndTabs(line).empty();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool HasArrow(std::string_view line)
{
    return line.find("-->") != std::string_view::npos;
}

// A run of 1 to maxDigits digits at pos; false when there is none or it is longer.
bool ReadNumber(std::string_view text, size_t& pos, size_t maxDigits, std::int64_t& value, size_t& digits)
{
    value = 0;
    digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        if (++digits > maxDigits)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return digits > 0;
}

// [H:]MM:SS(.|,)mmm in milliseconds. Hours up to four digits; minutes and seconds of
// one or two digits below 60; one to three digits of a second's fraction.
bool ReadTimestamp(std::string_view text, size_t& pos, std::int64_t& ms)
{
    std::int64_t fields[3] = {0, 0, 0};
    size_t count = 0;
    for (;;) {
        std::int64_t value = 0;
        size_t digits = 0;
        if (!ReadNumber(text, pos, count == 0 ? 4 : 2, value, digits))
            return false;
        fields[count++] = value;
        if (pos < text.size() && text[pos] == ':' && count < 3) {
            ++pos;
            continue;
        }
        break;
    }
    if (count < 2 || pos >= text.size() || (text[pos] != '.' && text[pos] != ','))
        return false;
    ++pos;
    std::int64_t fraction = 0;
    size_t digits = 0;
    if (!ReadNumber(text, pos, 3, fraction, digits))
        return false;
    for (size_t d = digits; d < 3; ++d)
        fraction *= 10;
    const std::int64_t hours = count == 3 ? fields[0] : 0;
    const std::int64_t minutes = fields[count - 2];
    const std::int64_t seconds = fields[count - 1];
    if (minutes > 59 || seconds > 59 || (count == 3 && fields[1] > 59))
        return false;
    ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
    return true;
}

std::string FormatTimestamp(std::int64_t ms)
{
    const std::int64_t hours = ms / 3600000;
    const auto two = [](std::int64_t v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    std::string millis = std::to_string(ms % 1000);
    millis.insert(0, 3 - millis.size(), '0');
    return two(hours) + ":" + two(ms / 60000 % 60) + ":" + two(ms / 1000 % 60) + "." + millis;
}

bool IsCueSetting(std::string_view token)
{
    const size_t colon = token.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == token.size())
        return false;
    const std::string_view key = token.substr(0, colon);
    return key == "align" || key == "line" || key == "position" || key == "region" || key == "size" ||
           key == "vertical";
}

struct Cue
{
    std::string id;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string settings;
    std::vector<std::string> text;
};

// "START --> END [settings]"; false when the line is not one, or the cue would end
// before it starts.
bool ReadTimingLine(std::string_view line, Cue& cue)
{
    size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
    };
    skipBlanks();
    if (!ReadTimestamp(line, pos, cue.start))
        return false;
    skipBlanks();
    if (line.substr(pos, 3) != "-->")
        return false;
    pos += 3;
    skipBlanks();
    if (!ReadTimestamp(line, pos, cue.end) || cue.end <= cue.start)
        return false;
    if (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        return false;
    cue.settings.clear();
    while (pos < line.size()) {
        skipBlanks();
        const size_t from = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        const std::string_view token = line.substr(from, pos - from);
        if (IsCueSetting(token)) {
            cue.settings += ' ';
            cue.settings += token;
        }
    }
    return true;
}

bool IsNumberLine(std::string_view line)
{
    line = TrimSpacesAndTabs(line);
    return !line.empty() && std::all_of(line.begin(), line.end(), IsDigit);
}

// An SRT text line as cue text: a '<' that opens no tag would start one in WebVTT and
// hide the text after it. (A line with an arrow never gets here: it starts a cue.)
std::string SrtTextLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '<') {
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            const bool tag = next == '/' || (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
            out += tag ? "<" : "&lt;";
        } else {
            out += c;
        }
    }
    return out;
}

bool StartsBlock(std::string_view line, std::string_view word)
{
    return line.substr(0, word.size()) == word &&
           (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
}

// The cues of an SRT file; false when it is not one.
bool ReadSrt(const std::vector<std::string>& lines, std::vector<Cue>& cues)
{
    size_t i = 0;
    const auto timingAt = [&](size_t at) { return at < lines.size() && HasArrow(lines[at]); };
    while (i < lines.size()) {
        if (IsBlank(lines[i])) {
            ++i;
            continue;
        }
        Cue cue;
        if (!HasArrow(lines[i])) {
            if (IsNumberLine(lines[i]) && timingAt(i + 1)) {
                ++i;
            } else {
                // Text after a blank line inside a cue belongs to the cue before it;
                // before the first cue it means this is no SRT.
                if (cues.empty())
                    return false;
                for (; i < lines.size() && !IsBlank(lines[i]) && !HasArrow(lines[i]) &&
                       !(IsNumberLine(lines[i]) && timingAt(i + 1));
                     ++i)
                    cues.back().text.push_back(SrtTextLine(lines[i]));
                continue;
            }
        }
        if (!ReadTimingLine(lines[i], cue))
            return false;
        ++i;
        // The text runs to a blank line, or to the next cue when the blank is missing.
        for (; i < lines.size() && !IsBlank(lines[i]) && !HasArrow(lines[i]) &&
               !(IsNumberLine(lines[i]) && timingAt(i + 1));
             ++i)
            cue.text.push_back(SrtTextLine(lines[i]));
        cues.push_back(std::move(cue));
    }
    return true;
}

// The cues of a WebVTT file (its first line already checked), its header lines and its
// STYLE and REGION blocks; false when a timing cannot be read. Comments and blocks
// that are neither go, as a browser leaves them.
bool ReadVtt(const std::vector<std::string>& lines, std::vector<std::string>& header, std::vector<std::string>& prelude,
             std::vector<Cue>& cues)
{
    size_t i = 1;
    for (; i < lines.size() && !IsBlank(lines[i]) && !HasArrow(lines[i]); ++i)
        header.push_back(lines[i]);
    while (i < lines.size()) {
        if (IsBlank(lines[i])) {
            ++i;
            continue;
        }
        const size_t from = i;
        size_t end = i;
        while (end < lines.size() && !IsBlank(lines[end]) && (end == from || !HasArrow(lines[end])))
            ++end;
        const std::string& first = lines[from];
        if (StartsBlock(first, "NOTE") || StartsBlock(first, "STYLE") || StartsBlock(first, "REGION")) {
            // These blocks hold no arrow; one there would be read as a cue.
            for (size_t k = from; k < lines.size() && !IsBlank(lines[k]); ++k)
                if (HasArrow(lines[k]))
                    return false;
            if (!StartsBlock(first, "NOTE") && cues.empty()) {
                std::string block;
                for (size_t k = from; k < end; ++k)
                    block += (k == from ? "" : "\n") + lines[k];
                prelude.push_back(std::move(block));
            }
            i = end;
            continue;
        }
        Cue cue;
        size_t timing = from;
        if (!HasArrow(first)) {
            if (from + 1 >= lines.size() || !HasArrow(lines[from + 1])) {
                i = end; // a block that is no cue
                continue;
            }
            cue.id = first;
            timing = from + 1;
        }
        if (!ReadTimingLine(lines[timing], cue))
            return false;
        i = timing + 1;
        for (; i < lines.size() && !IsBlank(lines[i]) && !HasArrow(lines[i]); ++i)
            cue.text.push_back(lines[i]);
        cues.push_back(std::move(cue));
    }
    return true;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A language tag as names carry it: two or three letters, then subtags of one to
// eight letters or digits after '-' or '_' (written with '-'). Empty when it is none.
std::string LanguageTag(std::string_view text)
{
    if (text.empty() || text.size() > 35)
        return {};
    std::string tag;
    size_t subtag = 0;
    bool first = true;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '-' || text[i] == '_') {
            if (subtag == 0 || (first && subtag < 2) || (first && subtag > 3) || subtag > 8)
                return {};
            first = false;
            subtag = 0;
            if (i < text.size())
                tag += '-';
            continue;
        }
        const char c = text[i];
        if (!IsAsciiLetter(c) && !(IsDigit(c) && !first))
            return {};
        tag += c;
        ++subtag;
    }
    return tag;
}

std::string SubtitleStem(const std::string& videoPath)
{
    std::string name = FileNamePart(videoPath);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

std::optional<std::string> ToWebVtt(std::string_view bytes)
{
    if (bytes.size() > kMaxSubtitleBytes)
        return std::nullopt;
    const std::vector<std::string> lines = SplitLines(DecodeText(bytes));
    std::vector<std::string> header;
    std::vector<std::string> prelude;
    std::vector<Cue> cues;
    const bool vtt = !lines.empty() && StartsBlock(lines[0], "WEBVTT");
    if (vtt && HasArrow(lines[0]))
        return std::nullopt;
    if (vtt ? !ReadVtt(lines, header, prelude, cues) : !ReadSrt(lines, cues))
        return std::nullopt;
    if (cues.empty())
        return std::nullopt;
    std::string out = vtt ? lines[0] : "WEBVTT";
    out += '\n';
    for (const std::string& line : header)
        out += line + '\n';
    out += '\n';
    for (const std::string& block : prelude)
        out += block + "\n\n";
    for (const Cue& cue : cues) {
        if (!cue.id.empty())
            out += cue.id + '\n';
        out += FormatTimestamp(cue.start) + " --> " + FormatTimestamp(cue.end) + cue.settings + '\n';
        for (const std::string& line : cue.text)
            out += line + '\n';
        out += '\n';
    }
    return out;
}

std::vector<SubtitleFile> FindSubtitleFiles(const std::string& videoPath)
{
    const std::string folder = FolderPart(videoPath);
    const std::string stem = SubtitleStem(videoPath);
    struct Found
    {
        SubtitleFile file;
        bool vtt;
        std::string name;
    };
    std::vector<Found> found;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    while (const dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name.size() < stem.size() + 4 || !StartsWithIgnoringAsciiCase(name, stem) || name[stem.size()] != '.')
            continue;
        const std::string ext = ToLowerAscii(name.substr(name.size() - 4));
        if (ext != ".srt" && ext != ".vtt")
            continue;
        // NAME.srt, or NAME.LANG.srt with a tag between the dots.
        std::string language;
        if (name.size() > stem.size() + 4 &&
            (language = LanguageTag(std::string_view(name).substr(stem.size() + 1, name.size() - stem.size() - 5)))
                .empty())
            continue;
        const std::string path = AppendSeparator(folder) + name;
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        found.push_back({{path, language}, ext == ".vtt", name});
    }
    ::closedir(dir);
    // No language first, then by language; WebVTT before SRT, then by name, so the
    // one kept of a pair is the same on every machine.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const std::string la = ToLowerAscii(a.file.language);
        const std::string lb = ToLowerAscii(b.file.language);
        if (la != lb)
            return la < lb;
        if (a.vtt != b.vtt)
            return a.vtt;
        return a.name < b.name;
    });
    std::vector<SubtitleFile> files;
    for (Found& f : found)
        if (files.empty() || !EqualsIgnoringAsciiCase(files.back().language, f.file.language))
            files.push_back(std::move(f.file));
    return files;
}

std::string MakeSubtitleName(const std::string& videoFile, int index, const std::string& language)
{
    const std::string page = MakeVideoPageName(videoFile, index);
    return page.substr(0, page.size() - 4) + (language.empty() ? "" : "." + language) + ".vtt";
}

std::string SubtitleLabel(const std::string& language, const std::string& unnamed)
{
    if (language.empty())
        return unnamed;
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"ar", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9"},
        {"cs", "\xC4\x8C"
               "e\xC5\xA1tina"},
        {"da", "Dansk"},
        {"de", "Deutsch"},
        {"el", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
        {"en", "English"},
        {"es", "Espa\xC3\xB1ol"},
        {"fi", "Suomi"},
        {"fr", "Fran\xC3\xA7"
               "ais"},
        {"hu", "Magyar"},
        {"it", "Italiano"},
        {"ja", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"ko", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
        {"nb", "Norsk"},
        {"nl", "Nederlands"},
        {"no", "Norsk"},
        {"pl", "Polski"},
        {"pt", "Portugu\xC3\xAAs"},
        {"ru", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"},
        {"sv", "Svenska"},
        {"tr", "T\xC3\xBCrk\xC3\xA7"
               "e"},
        {"uk", "\xD0\xA3\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0"},
        {"zh", "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    // Only a bare language gets its name: "pt-BR" stays as written, as no one name says it.
    for (const auto& [tag, name] : kNames)
        if (EqualsIgnoringAsciiCase(language, tag))
            return std::string(name);
    return language;
}

std::string SubtitleTrack(const std::string& src, const std::string& language, const std::string& label, bool isDefault)
{
    return "<track kind=\"subtitles\" srclang=\"" + EscapeHtml(language.empty() ? "und" : language) + "\" label=\"" +
           EscapeHtml(label) + "\" src=\"" + FileNameUrl(src) + "\"" + (isDefault ? " default" : "") + ">\n";
}

} // namespace kestrune
