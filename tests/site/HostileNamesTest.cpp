// File names, titles and a description written to break out of the page: every page
// of a site built from them, with every shipped design, is parsed as a browser's
// parser would (libxml2's HTML parser) and must have the shape of the same site built
// from plain names, no address that a browser could read as a scheme, every address
// made from a name leading to that file in the site, and the texts shown as typed.

#include "site/SiteWriter.h"

#include "FakeMaker.h"
#include "SiteTestSupport.h"
#include "base/AsciiText.h"
#include "base/WebText.h"
#include "project/Project.h"
#include "site/TemplateCatalogue.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <set>

namespace kestrune::test {
namespace {

struct Attribute
{
    std::string name;
    std::string value;
};

struct Element
{
    std::string name;
    std::vector<Attribute> attributes;
};

struct ParsedPage
{
    std::vector<Element> elements; // document order
    std::string text;              // all text and script content, entities decoded
};

void Walk(xmlNode* node, ParsedPage& page)
{
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            Element e{reinterpret_cast<const char*>(n->name), {}};
            for (xmlAttr* a = n->properties; a; a = a->next) {
                xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
                e.attributes.push_back(
                    {reinterpret_cast<const char*>(a->name), value ? reinterpret_cast<const char*>(value) : ""});
                xmlFree(value);
            }
            page.elements.push_back(std::move(e));
        } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            page.text += reinterpret_cast<const char*>(n->content);
        }
        Walk(n->children, page);
    }
}

ParsedPage Parse(const std::string& html)
{
    ParsedPage page;
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (doc) {
        Walk(xmlDocGetRootElement(doc), page);
        xmlFreeDoc(doc);
    }
    return page;
}

// Element names with their attribute names: what a name could change by breaking out.
std::vector<std::string> Shape(const ParsedPage& page)
{
    std::vector<std::string> shape;
    for (const Element& e : page.elements) {
        std::string s = e.name + "(";
        for (const Attribute& a : e.attributes)
            s += a.name + " ";
        shape.push_back(s + ")");
    }
    return shape;
}

bool IsAddress(const Element& e, const Attribute& a)
{
    static const std::set<std::string> kAddressAttributes = {"href", "src", "data", "poster", "action", "background"};
    return kAddressAttributes.contains(a.name) || (e.name == "param" && a.name == "value");
}

// The scheme a browser reads at the start of an address ("" for a relative one).
std::string SchemeOf(const std::string& address)
{
    std::string trimmed = address;
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n\f"));
    const size_t colon = trimmed.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(trimmed[0])))
        return {};
    for (size_t i = 0; i < colon; ++i) {
        const char c = trimmed[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return ToLowerAscii(trimmed.substr(0, colon));
}

struct Video
{
    std::string file;
    std::string title;
};

const std::vector<Video> kHostileVideos = {
    {"javascript:alert(document.domain);x.avi", "GIF </a><a href=x>"},
    {"\"><img src=x onerror=alert(2)>.gif", "<script>alert(5)</script>"},
    {"file:z.avi", "' onmouseover='alert(6)"},
    {"concat:x|y.avi", "\" onmouseover=\"alert(7)"},
    {"it's <b>&amp; \"q\".swf", "&lt;b&gt; stays text"},
    {"a#b?c%41 d.avi", "a#b?c%41 d"},
    {"\xc3\x89t\xc3\xa9 \xe2\x82\xac.gif", "\xc3\x89t\xc3\xa9"},
    {"-rf.avi", "-rf"},
};
const std::string kHostilePicture = "\"onerror=\"alert(4).gif";
const std::string kHostileTitle = "Best <of> Summer";
const std::string kHostileDescription = "</p><script>alert(3)</script>\r\nline2 & 'more'";

class HostileNamesTest : public ::testing::Test
{
protected:
    // Builds the site of these videos into folder; AVI files get playable copies (from
    // the fake maker) so that both player blocks are written.
    void Build(const std::string& folder, const std::vector<Video>& videos, const std::string& picture,
               const std::string& title, const std::string& description)
    {
        const std::string sources = dir / (folder + "-sources/");
        Project project;
        project.SetPageWidth(design.ends_with("_1024") ? 1024 : 800);
        project.TemplateName = design;
        project.Layout = layout;
        project.TitleText = title;
        project.DescriptionText = description;
        fs::create_directories(sources);
        project.PictureFilePath = sources + picture;
        WriteGif(sources + picture, 4, 4);
        for (const Video& v : videos) {
            if (v.file.ends_with(".gif"))
                WriteGif(sources + v.file, 8, 6);
            else
                WriteFile(sources + v.file, v.file.ends_with(".swf") ? "FWS" : "RIFF");
            project.AddVideo(sources + v.file, v.title);
        }
        FakeMaker maker;
        RecordingReporter reporter;
        SiteContext ctx;
        ctx.reporter = &reporter;
        ctx.playable = &maker;
        ASSERT_TRUE(BuildSite(project, dir / folder, ctx)) << ::testing::PrintToString(reporter.errors());
    }

    // The pages of a site and their counterparts in the plain site.
    std::vector<std::pair<std::string, std::string>> PagePairs() const
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        if (layout == SiteLayout::Frames)
            for (const char* frame : {"_sideframe.htm", "_topframe.htm", "_videoframe.htm"})
                pairs.emplace_back(design + frame, design + frame);
        pairs.emplace_back("index.htm", "index.htm");
        for (size_t i = 0; i < kHostileVideos.size(); ++i)
            pairs.emplace_back(MakeVideoPageName(kHostileVideos[i].file, static_cast<int>(i)),
                               MakeVideoPageName(PlainVideos()[i].file, static_cast<int>(i)));
        return pairs;
    }

    static std::vector<Video> PlainVideos()
    {
        std::vector<Video> plain;
        for (size_t i = 0; i < kHostileVideos.size(); ++i) {
            const std::string& f = kHostileVideos[i].file;
            plain.push_back({"v" + std::to_string(i) + f.substr(f.rfind('.')), "t"});
        }
        return plain;
    }

    void CheckDesign();

    TempDir dir;
    std::string design;
    SiteLayout layout = SiteLayout::Frames;
};

std::vector<std::string> ShippedDesigns()
{
    std::vector<std::string> designs;
    for (int width : {800, 1024})
        for (const std::string& thumbnail : ListTemplateThumbnails(GetTemplatesFolder(), width))
            designs.push_back(TemplateNameFromThumbnail(thumbnail));
    return designs;
}

TEST_F(HostileNamesTest, EveryPageKeepsItsShapeAndEveryNameStaysAName)
{
    const std::vector<std::string> designs = ShippedDesigns();
    ASSERT_FALSE(designs.empty());
    for (const SiteLayout chosen : {SiteLayout::Frames, SiteLayout::Pages}) {
        for (const std::string& name : designs) {
            SCOPED_TRACE(name + (chosen == SiteLayout::Frames ? " frames" : " pages"));
            design = name;
            layout = chosen;
            CheckDesign();
        }
    }
}

void HostileNamesTest::CheckDesign()
{
    const std::string tag = layout == SiteLayout::Frames ? "-frames" : "-pages";
    Build(design + tag + "-plain", PlainVideos(), "p.gif", "T", "D\r\nE");
    Build(design + tag + "-hostile", kHostileVideos, kHostilePicture, kHostileTitle, kHostileDescription);
    const std::string site = dir / (design + tag + "-hostile/");

    for (const auto& [hostileName, plainName] : PagePairs()) {
        SCOPED_TRACE(hostileName);
        ASSERT_TRUE(Exists(site + hostileName));
        const ParsedPage hostile = Parse(ReadFile(site + hostileName));
        const ParsedPage plain = Parse(ReadFile(dir / (design + tag + "-plain/") + plainName));
        ASSERT_FALSE(plain.elements.empty());
        // No attribute ended early, no element or attribute added.
        ASSERT_EQ(Shape(hostile), Shape(plain));

        for (size_t i = 0; i < hostile.elements.size(); ++i) {
            const Element& e = hostile.elements[i];
            for (size_t k = 0; k < e.attributes.size(); ++k) {
                const Attribute& a = e.attributes[k];
                if (!IsAddress(e, a))
                    continue;
                const std::string scheme = SchemeOf(a.value);
                EXPECT_TRUE(scheme.empty() || scheme == "http" || scheme == "https")
                    << e.name << " " << a.name << "=" << a.value;
                if (a.value == plain.elements[i].attributes[k].value)
                    continue;
                // An address made from a name leads to that file of the site.
                std::string relative = a.value.starts_with("./") ? a.value.substr(2) : a.value;
                const std::optional<std::string> file = PercentDecode(relative);
                ASSERT_TRUE(file) << a.value;
                EXPECT_EQ(file->find('/'), std::string::npos) << a.value;
                EXPECT_TRUE(Exists(site + *file)) << e.name << " " << a.name << "=" << a.value;
            }
        }
    }

    // The texts show as typed: the title in the header, the title page's text, each
    // video's title on every menu and on its own page.
    const bool frames = layout == SiteLayout::Frames;
    EXPECT_NE(Parse(ReadFile(site + (frames ? design + "_topframe.htm" : "index.htm"))).text.find(kHostileTitle),
              std::string::npos);
    const std::string home = Parse(ReadFile(site + (frames ? design + "_videoframe.htm" : "index.htm"))).text;
    EXPECT_NE(home.find(kHostileTitle), std::string::npos);
    EXPECT_NE(home.find("</p><script>alert(3)</script>"), std::string::npos);
    EXPECT_NE(home.find("line2 & 'more'"), std::string::npos);
    const std::string menu = Parse(ReadFile(site + (frames ? design + "_sideframe.htm" : "index.htm"))).text;
    for (size_t i = 0; i < kHostileVideos.size(); ++i) {
        EXPECT_NE(menu.find(kHostileVideos[i].title), std::string::npos) << kHostileVideos[i].title;
        const std::string page = MakeVideoPageName(kHostileVideos[i].file, static_cast<int>(i));
        EXPECT_NE(Parse(ReadFile(site + page)).text.find(kHostileVideos[i].title), std::string::npos) << page;
    }
}

} // namespace
} // namespace kestrune::test
