#pragma once
// The page layout: a home page ("index.htm", also "default.htm") and one page per
// video (its player page name), each a standalone page made from the design's
// T + "_page.htm": the design's header, a menu of every video with the page's own
// entry marked, and the page's main part (the title page's content, or the video's
// title and its player).

#include <string>

namespace kestrune {

class Project;
class SiteReporter;
struct SiteContext;

struct PageLayoutTemplate
{
    std::string path;
    std::string text;
};

// Reads T + "_page.htm". Message 120 naming it when it is missing, unreadable, or
// lacks the button block or the home and video blocks; then false.
bool ReadPageLayoutTemplate(const std::string& templates, const std::string& name, SiteReporter& reporter,
                            PageLayoutTemplate& out);

// The player part of a filled embed page: the text between its player markers, or
// the whole page when it has none (an embed template of the first release).
std::string PlayerPart(const std::string& embedPage);

// The page of video index, with player (the player part) in its main part.
std::string ComposeVideoPage(const PageLayoutTemplate& page, const Project& project, const SiteContext& ctx, int index,
                             const std::string& player);

// The home page; pictureName is the title picture's name in the site (empty: none).
std::string ComposeHomePage(const PageLayoutTemplate& page, const Project& project, const SiteContext& ctx,
                            const std::string& pictureName);

// "video title – site title"; either alone when the other is empty.
std::string PageTitleText(const std::string& videoTitle, const std::string& siteTitle);

} // namespace kestrune
