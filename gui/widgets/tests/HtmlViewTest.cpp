/*
 * Clicks links in an HtmlView and checks where they go: web and mail addresses to an outside
 * program, relative ones to the view itself. A launcher hook records the command instead of
 * starting it, and two small pages in a temporary folder give the view something to load. The last
 * test checks how the theme mode changes border styles.
 */
#include "gui/widgets/HtmlView.h"

#include "gui/graphics/AppGraphics.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <wx/filename.h>
#include <wx/frame.h>

using korr::gui::wx::HtmlView;

namespace {

class HtmlViewLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launcher.emplace([this](const std::vector<std::string>& argv) {
            // Keeps the arguments as separate strings, so the test can tell one argument from a
            // joined command line.
            launched.push_back(argv);
            return true;
        });
        frame = new wxFrame(nullptr, wxID_ANY, "html");
        view = new HtmlView(frame);
        // The process id in the name keeps test processes running at the same time out of each
        // other's pages.
        folder =
            std::filesystem::temp_directory_path() / ("htmlview-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "first.html") << "<p>first</p>";
        std::ofstream(folder / "second.html") << "<p>second</p>";
        // A relative link is resolved against the open page, so without this one the tests have no
        // base to start from.
        ASSERT_TRUE(view->LoadPage(wxFileName((folder / "first.html").string()).GetFullPath()));
    }
    void TearDown() override
    {
        frame->Destroy();
        // The hook's function captures the fixture, so it is taken out before the fixture ends.
        launcher.reset();
        std::filesystem::remove_all(folder);
    }

    std::vector<std::vector<std::string>> launched;
    std::optional<HtmlView::LauncherHook::Scope> launcher;
    wxFrame* frame = nullptr;
    HtmlView* view = nullptr;
    std::filesystem::path folder;
};

TEST_F(HtmlViewLinkTest, WebAndMailLinksLeaveTheView)
{
    // These hold characters a shell would act on, such as ; and $( ), and must arrive unchanged.
    const std::string targets[] = {"https://example.org/a?b=1;c", "mailto:someone@example.org",
                                   "http://host/$(x)"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        launched.clear();
        view->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(target)));
        ASSERT_EQ(launched.size(), 1u);
        // The link is one argument of its own, never part of a command line.
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", target}));
        EXPECT_TRUE(view->GetOpenedPage().EndsWith("first.html"));
    }
}

TEST_F(HtmlViewLinkTest, RelativeLinkLoadsInTheView)
{
    view->OnLinkClicked(wxHtmlLinkInfo("second.html"));
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(view->GetOpenedPage().EndsWith("second.html"));
    // The text form may carry white space around the paragraph; both ends are trimmed before
    // comparing.
    EXPECT_EQ(wxString(view->ToText()).Trim(false).Trim(true), "second");
}

TEST(HtmlViewStyleTest, CustomThemeTurnsDefaultAndThemeBordersSimple)
{
    using korr::gui::wx::themeBorderStyle;
    korr::gui::wx::ProgramGraphicsScope graphics;
    struct Case
    {
        long style;
        long themed;
    };
    // A style without a border flag counts as the default border and gains the simple one, and the
    // theme border is replaced by it. An explicit none or sunken border stays, and scrollbar flags
    // pass through.
    const Case cases[] = {
        {wxHW_SCROLLBAR_AUTO, wxHW_SCROLLBAR_AUTO | wxBORDER_SIMPLE},
        {wxBORDER_THEME | wxHW_SCROLLBAR_NEVER, wxBORDER_SIMPLE | wxHW_SCROLLBAR_NEVER},
        {wxBORDER_NONE, wxBORDER_NONE},
        {wxBORDER_SUNKEN, wxBORDER_SUNKEN},
    };
    for (const Case& c : cases) {
        // Mode 0 must return the style as given, which shows that the change below comes from the
        // mode.
        graphics.graphics().themeMode = 0;
        EXPECT_EQ(themeBorderStyle(c.style), c.style);
        graphics.graphics().themeMode = 2;
        EXPECT_EQ(themeBorderStyle(c.style), c.themed);
    }
}

} // namespace
