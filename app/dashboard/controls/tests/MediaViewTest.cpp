// The media view: what it refuses (missing files, URLs) and keeps, its
// layouts (no element before a file loaded; a layout's path kept when its
// file does not load), its context menu and its player's name.
#include "app/dashboard/controls/MediaView.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/AppMessageBox.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/mediactrl.h>

namespace media_view_test {

using korr::String;
using txcore::MediaView;
namespace gw = korr::gui::wx;

class MediaViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "media", wxPoint(20, 20), wxSize(420, 300));
        view = new MediaView(frame);
        frame->Show();
    }
    void TearDown() override
    {
        delete frame;
        korr::testing::pumpEvents();
    }
    static String save(MediaView& media)
    {
        korr::ArchiveXml out(korr::ArchiveWrite);
        {
            korr::ArchiveElement root(L"view", out);
            media.serialize(out);
        }
        String xml;
        out.writeToString(xml, false);
        return xml;
    }
    MediaView* load(const String& xml)
    {
        auto* copy = new MediaView(frame);
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(xml);
        korr::ArchiveElement root(L"view", in);
        copy->serialize(in);
        return copy;
    }

    const gw::ProgramGraphicsScope images;
    korr::testing::TempDir dir;
    wxFrame* frame = nullptr;
    MediaView* view = nullptr;
};

// Nothing that is not an existing local file reaches the player: each is
// reported with its path and leaves the source as it was.
TEST_F(MediaViewTest, ALoadThatFailsIsReportedAndKeepsTheSource)
{
    korr::testing::writeFile(dir / "notes.txt", "no media");
    const String missing = korr::testing::pathText(dir / "missing.mpg");
    const String cases[] = {
        missing,
        String("http://example.invalid/clip.mpg"),
        String("file:///etc/hostname"),
        korr::testing::pathText(dir.path()),
    };
    for (const String& path : cases) {
        SCOPED_TRACE(path.toUtf8());
        gw::SilentModeScope silent;
        EXPECT_FALSE(view->loadMedia(path));
        EXPECT_EQ(korr::lastMessage(), String("Failed to load media \"") + path + String("\""));
        EXPECT_TRUE(view->source().empty());
    }
    // An empty path clears without a word.
    gw::SilentModeScope silent;
    EXPECT_TRUE(view->loadMedia(String()));
    EXPECT_TRUE(korr::lastMessage().empty());
}

TEST_F(MediaViewTest, ANeverLoadedViewWritesNoMediaAndReadsBackEmpty)
{
    const String xml = save(*view);
    EXPECT_FALSE(xml.Contains("<media")) << xml;
    gw::SilentModeScope silent;
    EXPECT_TRUE(load(xml)->source().empty());
    EXPECT_TRUE(korr::lastMessage().empty());
}

// A layout's file that does not load is reported, and its path survives the
// next save.
TEST_F(MediaViewTest, ALayoutsMissingFileKeepsItsPath)
{
    const String path = korr::testing::pathText(dir / "run.mpg");
    const String xml = String("<view><media src=\"") + path + String("\"/></view>");
    gw::SilentModeScope silent;
    MediaView* copy = load(xml);
    EXPECT_EQ(korr::lastMessage(), String("Failed to load media \"") + path + String("\""));
    EXPECT_EQ(copy->source(), path);
    EXPECT_TRUE(save(*copy).Contains(String("src=\"") + path + String("\"")));
}

TEST_F(MediaViewTest, TheMenuOffersOpenPlayPauseAndStop)
{
    gw::MenuPopup menu;
    view->addContextMenuItems(menu, txcore::MenuStyle::View, nullptr);
    for (const char* label : {"Open &Media", "Play", "Pause", "Stop"}) {
        SCOPED_TRACE(label);
        EXPECT_NE(menu.FindItem(label), wxNOT_FOUND);
    }
    if (view->hasPlayer()) {
        EXPECT_EQ(view->mediaControl()->GetName(), "mediaCtrl");
    }
    EXPECT_EQ(view->GetName(), "MediaView");
}

} // namespace media_view_test
