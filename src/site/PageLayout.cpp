/*
 * Builds the standalone pages of the page layout as strings, a home page and one page per video,
 * from one design template. ReadPageLayoutTemplate loads and checks the template; ComposeVideoPage
 * and ComposeHomePage then hand their own values to ComposePage, which works on a copy, settles
 * the blocks, expands the menu and fills the placeholders. The check has to come first, because
 * the composing code passes over missing blocks without a message. PlayerPart cuts the player out
 * of a filled embed page, ready to be passed to ComposeVideoPage.
 */
#include "site/PageLayout.h"

#include "base/WebText.h"
#include "project/Project.h"
#include "res/StringTable.h"
#include "site/SiteNames.h"
#include "site/SiteWriterParts.h"
#include "site/TemplateMarkers.h"
#include "site/TemplateText.h"

#include <utility>
#include <vector>

namespace kestrune {
namespace {

using sitewriter::kButtonBegin;
using sitewriter::kButtonEnd;
using sitewriter::kGetFlashBegin;
using sitewriter::kGetFlashEnd;
using sitewriter::kImageBegin;
using sitewriter::kImageEnd;

constexpr const char* kHomeBegin = "_HOME_BLOCK_BEGIN_";
constexpr const char* kHomeEnd = "_HOME_BLOCK_END_";
constexpr const char* kVideoBegin = "_VIDEO_BLOCK_BEGIN_";
constexpr const char* kVideoEnd = "_VIDEO_BLOCK_END_";
constexpr const char* kPlayerBegin = "_PLAYER_BEGIN_";
constexpr const char* kPlayerEnd = "_PLAYER_END_";
// Where the expanded menu goes; our own name, filled in the same pass as the rest.
constexpr const char* kMenuButtons = "_INSERT_MENU_BUTTONS_";
// The leading space lets the value stand directly behind another attribute in a tag; pages that
// are not current get an empty string there.
constexpr const char* kCurrentPage = " aria-current=\"page\"";

using Values = std::vector<std::pair<std::string, std::string>>;

// A block marker stands inside an HTML comment ("<!-- _HOME_BLOCK_BEGIN_ -->"); the
// comment around a removed block stays behind empty, which no browser shows.
bool KeepBlock(std::string& text, const char* begin, const char* end)
{
    if (text.find(begin) == std::string::npos || text.find(end) == std::string::npos)
        return false;
    RemoveBlockMarkers(text, begin, end);
    return true;
}

// The menu's body with its entries filled; the block replaced by kMenuButtons.
std::string ExpandMenu(std::string& text, const Project& project, int current)
{
    const size_t b = text.find(kButtonBegin);
    const size_t e = text.find(kButtonEnd);
    // An end marker before the begin marker would make e - b wrap round, as both are unsigned.
    if (b == std::string::npos || e == std::string::npos || e < b)
        return {};
    const std::string body = text.substr(b + std::char_traits<char>::length(kButtonBegin),
                                         e - b - std::char_traits<char>::length(kButtonBegin));
    // The filled entries are returned rather than put in here. They go in later as a single value,
    // so a video title that reads like a placeholder is not filled in turn.
    text.replace(b, e + std::char_traits<char>::length(kButtonEnd) - b, kMenuButtons);
    std::string buttons;
    // For the home page current is -1, which no index equals, so no video entry is marked.
    for (int i = 0; i < project.GetVideoCount(); ++i) {
        std::string item = body;
        sitewriter::FillPlaceholders(
            item, {{"_INSERT_VIDEO_PAGE_FILENAME_", FileNameUrl(MakeVideoPageName(project.GetVideoFile(i), i))},
                   {"_INSERT_VIDEO_CURRENT_", i == current ? kCurrentPage : ""},
                   {"_INSERT_VIDEO_TITLE_", EscapeHtml(project.GetVideoTitle(i))}});
        buttons += item;
    }
    return buttons;
}

// A description in one line for the page's meta description.
std::string OneLine(const std::string& text)
{
    // Each break or tab becomes one space and the ends are trimmed: "A\r\nB\n" gives "A  B", with
    // two spaces for the two characters of the first break.
    std::string out;
    for (char c : text)
        out += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The comments that held block markers, empty once the markers are gone, and the
// line each stood on when it stood alone.
void DropEmptyComments(std::string& text)
{
    // pos is the start of what has not been copied to out yet. An empty comment alone on its line
    // goes with the line: "<p>\n<!--  -->\n</p>" becomes "<p>\n</p>".
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("<!--", pos);
        if (open == std::string::npos)
            break;
        size_t inner = open + 4;
        while (inner < text.size() && (text[inner] == ' ' || text[inner] == '\t'))
            ++inner;
        // A comment with content stays. Copying up to inner moves pos past its opening, so the
        // next search cannot find the same comment again.
        if (text.compare(inner, 3, "-->") != 0) {
            out.append(text, pos, inner - pos);
            pos = inner;
            continue;
        }
        size_t after = inner + 3;
        // The line break goes only when the comment starts the line and '\n' follows directly;
        // otherwise dropping it would join neighbouring text.
        const bool lineStart = open == 0 || text[open - 1] == '\n';
        if (lineStart && after < text.size() && text[after] == '\n')
            ++after;
        out.append(text, pos, open - pos);
        pos = after;
    }
    out.append(text, std::min(pos, text.size()), std::string::npos);
    text = std::move(out);
}

// current is the video's index, or negative for the home page. The blocks are settled while the
// text still holds nothing but the template, so a title or description containing a marker's name
// cannot be taken for a marker.
std::string ComposePage(const PageLayoutTemplate& page, const Project& project, const SiteContext& ctx, int current,
                        Values values)
{
    SiteReporter& reporter = *ctx.reporter;
    std::string text = page.text;
    // The Get Flash Player markers go first: they hold the button markers in their names.
    if (ctx.insertGetFlashButton)
        RemoveBlockMarkers(text, kGetFlashBegin, kGetFlashEnd);
    else
        RemoveFirstBlock(text, kGetFlashBegin, kGetFlashEnd);
    const bool home = current < 0;
    // For video 0 the home block goes with its contents and the video block loses just its
    // markers; for -1 it is the other way round.
    RemoveFirstBlock(text, home ? kVideoBegin : kHomeBegin, home ? kVideoEnd : kHomeEnd);
    KeepBlock(text, home ? kHomeBegin : kVideoBegin, home ? kHomeEnd : kVideoEnd);
    const std::string buttons = ExpandMenu(text, project, current);

    // A blank description comes back empty, and the site title then takes its place in the page
    // description.
    const std::string description = OneLine(project.DescriptionText);
    values.insert(values.end(),
                  {{kMenuButtons, buttons},
                   {"_INSERT_HOME_CURRENT_", home ? kCurrentPage : ""},
                   {"_INSERT_HOME_BUTTON_TEXT_", EscapeHtml(reporter.StringText(res::IDS_HOME))},
                   {"_INSERT_GET_FLASH_PLAYER_TEXT_", EscapeHtml(reporter.StringText(res::IDS_GET_FLASH_PLAYER))},
                   {"_INSERT_SKIP_LINK_TEXT_", EscapeHtml(reporter.StringText(res::IDS_SKIP_TO_CONTENT))},
                   {"_INSERT_MENU_LABEL_", EscapeHtml(reporter.StringText(res::IDS_MENU_LABEL))},
                   {"_INSERT_TOP_TITLE_", EscapeHtml(project.TitleText)},
                   {"_INSERT_PAGE_DESCRIPTION_", EscapeHtml(description.empty() ? project.TitleText : description)}});
    sitewriter::FillPlaceholders(text, values);
    // Every value is escaped text or an address, so no value can hold a comment.
    DropEmptyComments(text);
    return text;
}

} // namespace

// out is filled before the blocks are checked, so its contents count only after true. The Get
// Flash Player and picture blocks are not required here.
bool ReadPageLayoutTemplate(const std::string& templates, const std::string& name, SiteReporter& reporter,
                            PageLayoutTemplate& out)
{
    if (!sitewriter::ReadFrameTemplate(templates, name, sitewriter::kPageTemplateSuffix, reporter, out.path, out.text))
        return false;
    for (const auto& [begin, end] :
         {std::pair{kButtonBegin, kButtonEnd}, std::pair{kHomeBegin, kHomeEnd}, std::pair{kVideoBegin, kVideoEnd}}) {
        const size_t b = out.text.find(begin);
        const size_t e = out.text.find(end);
        // The Get Flash Player markers hold the button markers: look past them.
        const size_t flash = out.text.find(kGetFlashBegin);
        // A button marker found behind the start of the Get Flash Player marker is taken as part
        // of that name, so the menu block must come first in the template. Comparing pointers
        // works because begin is a copy of this same constant.
        if (b == std::string::npos || e == std::string::npos || e < b ||
            (begin == kButtonBegin && flash != std::string::npos && b > flash)) {
            ShowFileError(reporter, res::IDS_FILE_READ_ERROR, out.path);
            return false;
        }
    }
    return true;
}

std::string PlayerPart(const std::string& embedPage)
{
    const size_t b = embedPage.find(kPlayerBegin);
    const size_t e = embedPage.find(kPlayerEnd);
    if (b == std::string::npos || e == std::string::npos || e < b)
        return embedPage;
    // From the end of the comment holding the begin marker to the start of the one
    // holding the end marker.
    size_t from = embedPage.find("-->", b);
    // If the begin marker is not inside a comment, the first "-->" found may lie beyond the end
    // marker; the cut then starts right behind the begin marker.
    from = from == std::string::npos || from > e ? b + std::char_traits<char>::length(kPlayerBegin) : from + 3;
    size_t to = embedPage.rfind("<!--", e);
    // Likewise, an end marker outside a comment can lead back to the begin marker's "<!--", which
    // lies before from; the cut then ends at the marker itself.
    to = to == std::string::npos || to < from ? e : to;
    return embedPage.substr(from, to - from);
}

// The result is plain text that callers must escape. The joining bytes are an en dash in UTF-8.
std::string PageTitleText(const std::string& videoTitle, const std::string& siteTitle)
{
    if (videoTitle.empty())
        return siteTitle;
    if (siteTitle.empty())
        return videoTitle;
    return videoTitle + " \xE2\x80\x93 " + siteTitle;
}

// index also serves as current, so it picks the marked menu entry and must not be negative. player
// goes in unescaped because it is already HTML.
std::string ComposeVideoPage(const PageLayoutTemplate& page, const Project& project, const SiteContext& ctx, int index,
                             const std::string& player)
{
    const std::string title = project.GetVideoTitle(index);
    return ComposePage(page, project, ctx, index,
                       {{"_INSERT_PAGE_TITLE_", EscapeHtml(PageTitleText(title, project.TitleText))},
                        {"_INSERT_PLAYER_TITLE_", EscapeHtml(title)},
                        {"_INSERT_PLAYER_", player}});
}

std::string ComposeHomePage(const PageLayoutTemplate& page, const Project& project, const SiteContext& ctx,
                            const std::string& pictureName)
{
    // The picture block is settled on a copy, so the caller's template stays whole for the next
    // page.
    PageLayoutTemplate withPicture = page;
    if (pictureName.empty())
        RemoveFirstBlock(withPicture.text, kImageBegin, kImageEnd);
    else
        RemoveBlockMarkers(withPicture.text, kImageBegin, kImageEnd);
    return ComposePage(withPicture, project, ctx, -1,
                       {{"_INSERT_PAGE_TITLE_", EscapeHtml(project.TitleText)},
                        {"_INSERT_TITLE_TEXT_", EscapeHtml(project.TitleText)},
                        {"_INSERT_IMAGE_FILE_NAME_", FileNameUrl(pictureName)},
                        {"_INSERT_DESCRIPTION_TEXT_", EscapeHtmlLines(project.DescriptionText)}});
}

} // namespace kestrune
