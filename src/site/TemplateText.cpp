/*
 * Turns template text into page text by literal replacement, by block removal or repetition, and
 * by whole-file reading and writing. ReplaceAll inserts bytes as given, while ReplaceInPage runs a
 * PageScanner over the page and lets SpellFor choose an escaping for the spot each value lands in.
 * The scanner must have read everything before that spot, so ExpandFirstBlock first walks it to
 * the block's body and then hands a copy to each replacement. Edits are built in a separate string
 * and swapped in, or made only after the markers are found, so a false answer from a block
 * function leaves the text as it was.
 */
#include "site/TemplateText.h"

#include "base/AsciiText.h"
#include "base/PosixFile.h"
#include "base/WebText.h"
#include "res/StringTable.h"
#include "site/SiteReporter.h"

#include <array>
#include <cstdint>
#include <fcntl.h>

namespace kestrune {
namespace {

// Positions of the first block: begin marker at b, end marker at e. False when a
// marker is missing or the end comes first.
bool FindFirstBlock(const std::string& text, std::string_view beginMarker, std::string_view endMarker, size_t& b,
                    size_t& e)
{
    if (beginMarker.empty() || endMarker.empty())
        return false;
    b = text.find(beginMarker);
    e = text.find(endMarker);
    // Both searches start at the beginning of the text, so a stray end marker ahead of the block
    // makes this false even if a proper one follows. With b = 10 and a begin marker of 5
    // characters, e must be at least 15, which also rules out overlapping markers. Use b and e
    // only after a true answer.
    return b != std::string::npos && e != std::string::npos && e >= b + beginMarker.size();
}

// Where a place in a page stands, as a browser's tokenizer would see it, far enough to
// spell a value for it. Templates are old, hand-written HTML: this follows the HTML
// tokenizer's states for tags, attributes, comments and raw text elements and no more.
class PageScanner
{
public:
    enum class Place
    {
        Text,
        InTag,
        QuotedValue,
        UnquotedValue,
    };

    // Reads the character (or marker) at i and moves i past it.
    void Step(std::string_view text, size_t& i)
    {
        // Needs i < text.size(). Every path moves i forward by at least one, so loops over Step
        // end.
        const char c = text[i];
        switch (m_mode) {
        case Mode::Text:
            StepText(text, i);
            return;
        case Mode::RawText:
            // Inside raw text only the matching end tag counts, so "<b>" in a script opens
            // nothing. m_tag already holds the name, so i jumps past "</" and the name, and
            // TagName handles the character after it.
            if (c == '<' && ClosesRawText(text, i)) {
                m_mode = Mode::TagName;
                m_endTag = true;
                i += 2 + m_tag.size();
                return;
            }
            break;
        case Mode::Comment:
            if (text.substr(i, 3) == "-->") {
                m_mode = Mode::Text;
                i += 3;
                return;
            }
            break;
        case Mode::BogusComment:
            if (c == '>')
                m_mode = Mode::Text;
            break;
        case Mode::TagName:
            if (IsBlank(c) || c == '/')
                m_mode = Mode::BeforeAttribute;
            else if (c == '>')
                EndTag();
            else
                m_tag += ToLowerAscii(c);
            break;
        // These two modes differ only at '=': after a name it introduces the value, but before any
        // name it falls through to StartAttribute and becomes the first character of a name.
        case Mode::BeforeAttribute:
        case Mode::AfterAttributeName:
            if (c == '>')
                EndTag();
            else if (c == '=' && m_mode == Mode::AfterAttributeName)
                m_mode = Mode::BeforeValue;
            else if (c == '/')
                m_mode = Mode::BeforeAttribute;
            else if (!IsBlank(c))
                StartAttribute(c);
            break;
        case Mode::AttributeName:
            if (IsBlank(c))
                m_mode = Mode::AfterAttributeName;
            else if (c == '/')
                m_mode = Mode::BeforeAttribute;
            else if (c == '=')
                m_mode = Mode::BeforeValue;
            else if (c == '>')
                EndTag();
            else
                m_attribute += ToLowerAscii(c);
            break;
        // Blanks after '=' are skipped, and a '>' here closes the tag with the value left empty.
        case Mode::BeforeValue:
            if (c == '"')
                m_mode = Mode::DoubleQuoted;
            else if (c == '\'')
                m_mode = Mode::SingleQuoted;
            else if (c == '>')
                EndTag();
            else if (!IsBlank(c))
                m_mode = Mode::Unquoted;
            break;
        // Only the matching quote ends the value; '>' and the other kind of quote are part of it.
        case Mode::DoubleQuoted:
            if (c == '"')
                m_mode = Mode::BeforeAttribute;
            break;
        case Mode::SingleQuoted:
            if (c == '\'')
                m_mode = Mode::BeforeAttribute;
            break;
        // '/' is not tested here because it belongs to an unquoted value, as in src=pics/a.gif.
        case Mode::Unquoted:
            if (IsBlank(c))
                m_mode = Mode::BeforeAttribute;
            else if (c == '>')
                EndTag();
            break;
        }
        ++i;
    }

    // Called where a value is about to be written; a value where an unquoted attribute
    // value may start begins one.
    Place PlaceForValue()
    {
        // This is more than a query: the inserted value is never passed to Step, so the mode must
        // be moved here to where the value's first character would have taken it. Without that,
        // text following the placeholder would be read as the start of a new value or name.
        switch (m_mode) {
        case Mode::Text:
        case Mode::RawText:
        case Mode::Comment:
        case Mode::BogusComment:
            return Place::Text;
        case Mode::DoubleQuoted:
        case Mode::SingleQuoted:
            return Place::QuotedValue;
        case Mode::BeforeValue:
            m_mode = Mode::Unquoted;
            return Place::UnquotedValue;
        case Mode::Unquoted:
            return Place::UnquotedValue;
        case Mode::BeforeAttribute:
        case Mode::AfterAttributeName:
            m_mode = Mode::AttributeName;
            // A value written here starts a new name, so the previous attribute's name must not
            // linger and make a later value look like an address.
            m_attribute.clear();
            return Place::InTag;
        case Mode::TagName:
        case Mode::AttributeName:
            break;
        }
        return Place::InTag;
    }

    // Whether the attribute being written holds an address.
    bool InAddressAttribute() const
    {
        // Entries must be lower case, since m_attribute is folded while it is read and the
        // comparison is exact.
        static constexpr std::array<std::string_view, 15> kAddressAttributes = {
            "href",     "src",      "data",   "poster",   "action", "formaction", "background", "cite",
            "longdesc", "codebase", "usemap", "manifest", "srcset", "style",      "xlink:href"};
        for (std::string_view name : kAddressAttributes)
            if (m_attribute == name)
                return true;
        // <param name="movie" value="..."> and its kin: the plug-in's file.
        return m_tag == "param" && m_attribute == "value";
    }

private:
    // The scanner's position in the HTML grammar; PlaceForValue folds these modes into the four
    // places that matter for spelling.
    enum class Mode
    {
        Text,
        RawText,
        Comment,
        BogusComment,
        TagName,
        BeforeAttribute,
        AttributeName,
        AfterAttributeName,
        BeforeValue,
        DoubleQuoted,
        SingleQuoted,
        Unquoted,
    };

    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void StepText(std::string_view text, size_t& i)
    {
        // A '<' that ends the text, or that is followed by none of the characters tested below, is
        // plain text, as in "a < b".
        if (text[i] != '<' || i + 1 >= text.size()) {
            ++i;
            return;
        }
        const char next = text[i + 1];
        // i stops on the first letter of the name, so that TagName collects the whole name into
        // m_tag.
        if (IsLetter(next)) {
            StartTag(false);
            i += 1;
        } else if (next == '/' && i + 2 < text.size() && IsLetter(text[i + 2])) {
            StartTag(true);
            i += 2;
        } else if (text.substr(i, 4) == "<!--") {
            m_mode = Mode::Comment;
            i += 4;
        } else if (next == '!' || next == '?' || next == '/') {
            // Covers "<!DOCTYPE html>", "<?xml ...>" and "</3>", all of which run to the next '>'.
            // The "<!--" test has to come first, because a real comment may contain '>'.
            m_mode = Mode::BogusComment;
            i += 2;
        } else {
            ++i;
        }
    }

    void StartTag(bool endTag)
    {
        m_mode = Mode::TagName;
        m_endTag = endTag;
        m_tag.clear();
        m_attribute.clear();
    }

    void StartAttribute(char c)
    {
        m_mode = Mode::AttributeName;
        m_attribute.assign(1, ToLowerAscii(c));
    }

    void EndTag()
    {
        // Markup is not recognised in the content of these elements. Only a start tag enters raw
        // text, and "<script/>" does so too, since HTML ignores the slash there.
        static constexpr std::array<std::string_view, 8> kRawTextElements = {"script", "style",  "title",   "textarea",
                                                                             "xmp",    "iframe", "noembed", "noframes"};
        m_mode = Mode::Text;
        if (m_endTag)
            return;
        for (std::string_view name : kRawTextElements)
            if (m_tag == name)
                m_mode = Mode::RawText;
    }

    // "</script" (any case) followed by a blank, '/' or '>' ends a script's text.
    bool ClosesRawText(std::string_view text, size_t i) const
    {
        // The index just after the name: for "</script>" at i it is i + 8. The character there
        // must exist and be a delimiter, so "</scripts>" does not close a script.
        const size_t end = i + 2 + m_tag.size();
        if (end >= text.size() || text[i + 1] != '/' ||
            !EqualsIgnoringAsciiCase(text.substr(i + 2, m_tag.size()), m_tag))
            return false;
        return IsBlank(text[end]) || text[end] == '/' || text[end] == '>';
    }

    Mode m_mode = Mode::Text;
    bool m_endTag = false;
    // Outlives its tag: in RawText it names the element whose end tag is awaited.
    std::string m_tag;       // lower case
    // Stays set while the value is read, which is what lets InAddressAttribute answer from inside
    // it.
    std::string m_attribute; // lower case
};

// Blanks, '=' and '`' end or bend an unquoted attribute value; as references they do not.
std::string EscapeUnquoted(const std::string& escaped)
{
    std::string out;
    for (const char c : escaped) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '=' || c == '`')
            out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
        else
            out += c;
    }
    return out;
}

// Asks the scanner for the place first, which also moves it on, and then picks the spelling. Call
// it exactly once per inserted value.
std::string SpellFor(PageScanner& scanner, const PageValue& value)
{
    switch (scanner.PlaceForValue()) {
    case PageScanner::Place::Text:
        // Line breaks become markup only here; in an attribute value Lines is escaped like
        // ordinary text.
        return value.kind == PageValue::Lines ? EscapeHtmlLines(value.value) : EscapeHtml(value.value);
    case PageScanner::Place::QuotedValue:
        if (value.kind == PageValue::FileName && scanner.InAddressAttribute())
            return FileNameUrl(value.value);
        return EscapeHtml(value.value);
    case PageScanner::Place::UnquotedValue:
        if (value.kind == PageValue::FileName && scanner.InAddressAttribute())
            return FileNameUrl(value.value);
        // EscapeHtml has to run first, or it would escape the '&' of the references added
        // afterwards. "My Clip" becomes "My&#32;Clip".
        return EscapeUnquoted(EscapeHtml(value.value));
    case PageScanner::Place::InTag:
        break;
    }
    // Percent-encoding leaves no blank, quote, '=' or '>' that could end the name or start another
    // attribute.
    return PercentEncode(value.value);
}

// ReplaceInPage from a scanner that has read the text before this one.
int ReplaceInPageFrom(PageScanner scanner, std::string& text, std::string_view placeholder, const PageValue& value)
{
    // Skips the character-by-character scan when there is nothing to replace.
    if (placeholder.empty() || text.find(placeholder) == std::string::npos)
        return 0;
    int count = 0;
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Tested before Step, so the scanner never reads the placeholder's own characters as page
        // text.
        if (text.compare(i, placeholder.size(), placeholder) == 0) {
            out += SpellFor(scanner, value);
            i += placeholder.size();
            ++count;
            continue;
        }
        const size_t from = i;
        scanner.Step(text, i);
        // Step may take several characters at once, such as "-->", so the whole stretch is copied.
        out.append(text, from, i - from);
    }
    text.swap(out);
    return count;
}

} // namespace

int ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value)
{
    if (placeholder.empty())
        return 0;
    int count = 0;
    size_t pos = text.find(placeholder);
    if (pos == std::string::npos)
        return 0;
    // Building a second string keeps text intact until the swap, and searching goes on in the old
    // text only: replacing "a" by "aa" in "aba" gives "aabaa" and a count of 2.
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        out.append(value);
        from = pos + placeholder.size();
        ++count;
        pos = text.find(placeholder, from);
    }
    out.append(text, from, std::string::npos);
    text.swap(out);
    return count;
}

int ReplaceInPage(std::string& text, std::string_view placeholder, const PageValue& value)
{
    return ReplaceInPageFrom(PageScanner(), text, placeholder, value);
}

void RemoveBlockMarkers(std::string& text, std::string_view beginMarker, std::string_view endMarker)
{
    // Markers are dropped without pairing them, so one that lacks its partner goes as well.
    ReplaceAll(text, beginMarker, {});
    ReplaceAll(text, endMarker, {});
}

bool RemoveFirstBlock(std::string& text, std::string_view beginMarker, std::string_view endMarker)
{
    size_t b = 0;
    size_t e = 0;
    if (!FindFirstBlock(text, beginMarker, endMarker, b, e))
        return false;
    // With b = 10, e = 30 and an end marker of 5 characters, 25 characters go, from 10 to 34.
    text.erase(b, e + endMarker.size() - b);
    return true;
}

bool ExpandFirstBlock(std::string& text, std::string_view beginMarker, std::string_view endMarker,
                      const std::vector<BlockItem>& items)
{
    size_t b = 0;
    size_t e = 0;
    if (!FindFirstBlock(text, beginMarker, endMarker, b, e))
        return false;
    const size_t bodyStart = b + beginMarker.size();
    const std::string body = text.substr(bodyStart, e - bodyStart);
    // The body's values are spelled for where the block stands in the page.
    PageScanner atBody;
    // The view stops at bodyStart, so the scanner's look-ahead cannot carry i into the body.
    for (size_t i = 0; i < bodyStart;)
        atBody.Step(std::string_view(text).substr(0, bodyStart), i);
    std::string filled;
    for (const BlockItem& item : items) {
        std::string copy = body;
        // The scanner is passed by value, so each pair starts again from the state at the body's
        // beginning.
        for (const auto& [placeholder, value] : item)
            ReplaceInPageFrom(atBody, copy, placeholder, value);
        filled += copy;
    }
    // The text is first changed here, so b and e still fit. With no items filled is empty and the
    // block is simply removed.
    text.replace(b, e + endMarker.size() - b, filled);
    return true;
}

bool ReadTemplateFile(const std::string& path, std::string& text, SiteReporter& reporter)
{
    // Cleared first, so a failed read leaves an empty text and not the caller's earlier content.
    text.clear();
    std::uint64_t size = 0;
    const FileDescriptor fd = OpenRegularFileForReading(path, &size);
    std::string bytes;
    // The whole file as its size said when opened; a file that shrank meanwhile is
    // as unreadable as one that cannot be opened.
    if (!fd.IsOpen() || size > SIZE_MAX || !ReadAll(fd.Get(), static_cast<size_t>(size), bytes) ||
        bytes.size() < size) {
        ShowFileError(reporter, res::IDS_FILE_READ_ERROR, path);
        return false;
    }
    // A template's text ends at its first zero byte.
    if (size_t zero = bytes.find('\0'); zero != std::string::npos)
        bytes.resize(zero);
    text.swap(bytes);
    return true;
}

bool WritePageFile(const std::string& path, std::string_view text, SiteReporter& reporter)
{
    // O_TRUNC empties an existing page at once, before the first byte is written. The process's
    // umask narrows the mode 0666.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    bool ok = fd.IsOpen() && WriteAll(fd.Get(), text);
    // Some file systems report a failed write only on close, so its result counts too. The close
    // is attempted even after a failed write.
    if (!fd.Close())
        ok = false;
    if (!ok)
        ShowFileError(reporter, res::IDS_FILE_WRITE_ERROR, path);
    return ok;
}

void ShowFileError(SiteReporter& reporter, res::StringId stringId, const std::string& path)
{
    // The header only forward-declares SiteReporter, so code holding just a reference can report
    // an error without including the class.
    reporter.ShowFileError(stringId, path);
}

} // namespace kestrune
