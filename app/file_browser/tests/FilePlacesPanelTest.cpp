// The places beside the file browser: the icon a place's path is given, the
// folder shown until a place's own icon arrives from the worker, the texts of
// a place, its choice, the row under the mouse drawn hot, and the list's
// best size.
#include "app/file_browser/FilePlacesPanel.h"

#include "core/runtime/shell/ShellPath.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/FileListModelIcons.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <vector>

namespace fileplacestest {

using korr::String;
using txcore::FilePlacesPanel;
namespace gw = korr::gui::wx;

// A theme that has only the icons it was told of.
class NamedOnlyTheme : public gw::FileTypeIconTheme
{
public:
    explicit NamedOnlyTheme(std::vector<String> names) : names_(std::move(names)) {}
    gw::Icon fileTypeIcon(const String&) override { return {}; }
    gw::Icon namedIcon(const String& name) override
    {
        asked.push_back(name);
        if (std::find(names_.begin(), names_.end(), name) == names_.end())
            return {};
        return gw::Icon::fromBitmap(wxBitmap(16, 16));
    }
    std::vector<String> asked;

private:
    std::vector<String> names_;
};

TEST(FilePlaces, IconNamesFollowTheDesktopFolders)
{
    txcore::PlaceFolders folders;
    folders.home = String("/home/ann");
    folders.documents = String("/home/ann/Documents");
    folders.downloads = String("/home/ann/Downloads/");
    struct Case
    {
        const char* path;
        const char* icon;
    };
    for (const Case& c : std::vector<Case>{{"/", "drive-harddisk"},
                                           {"/home/ann", "user-home"},
                                           {"/home/ann/", "user-home"},
                                           {"/home/ann/Documents", "folder-documents"},
                                           {"/home/ann/Downloads", "folder-download"},
                                           {"/home/ann/documents", "folder"},
                                           {"/tmp", "folder"},
                                           {"", "folder"}})
        EXPECT_EQ(txcore::placeIconName(String(c.path), folders), String(c.icon)) << c.path;
    // A folder the user has not (an empty entry) matches nothing.
    EXPECT_EQ(txcore::placeIconName(String(""), txcore::PlaceFolders{}), String("folder"));
}

TEST(FilePlaces, EmptyListIsTwoHundredWideAndFiveHigh)
{
    EXPECT_EQ(FilePlacesPanel::fittedSize(0, 0, 20), wxSize(200, 5));
    EXPECT_EQ(FilePlacesPanel::fittedSize(100, 2, 20), wxSize(200, 45));
    EXPECT_EQ(FilePlacesPanel::fittedSize(300, 3, 18), wxSize(315, 59));
    gw::ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "places", wxPoint(10, 10), wxSize(300, 300));
    auto* panel = new FilePlacesPanel(frame);
    EXPECT_EQ(panel->contentsSize(), wxSize(200, 5));
    delete frame;
}

TEST(FilePlaces, PlacesShowTheFolderUntilTheirOwnIconArrives)
{
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "places", wxPoint(10, 10), wxSize(300, 300));
    auto* panel = new FilePlacesPanel(frame);
    auto theme = std::make_shared<NamedOnlyTheme>(std::vector<String>{String("folder")});
    panel->setIconTheme(theme);
    frame->Show();
    const korr::ShellPath folder = korr::ShellPath::fromPath(korr::testing::pathText(dir.path()));
    const korr::ShellPath root = korr::ShellPath::fromPath(String("/"));
    panel->addPlace(folder, String("Work"));
    panel->addPlace(root, std::nullopt);
    // A place that brings its icon asks for none.
    panel->addPlace(folder, String("Own"), gw::Icon::fromBitmap(wxBitmap(16, 16)));

    txcore::FilePlacesModel& places = panel->places();
    ASSERT_EQ(places.count(), 3);
    EXPECT_EQ(places.at(0)->icon().name(), String("folder.png"));
    EXPECT_EQ(places.at(1)->icon().name(), String("folder.png"));
    EXPECT_FALSE(places.at(2)->awaitingIcon);
    ASSERT_TRUE(korr::testing::pumpUntil(
        [&] { return !places.at(0)->awaitingIcon && !places.at(1)->awaitingIcon; }));
    // The temporary folder's own icon is the theme's folder; the theme has
    // no disk icon, so the root keeps the folder.
    EXPECT_NE(places.at(0)->icon().name(), String("folder.png"));
    EXPECT_EQ(places.at(1)->icon().name(), String("folder.png"));
    EXPECT_EQ(theme->asked, (std::vector<String>{String("folder"), String("drive-harddisk")}));

    // The texts: the place's own name or its path's, and the path.
    EXPECT_EQ(places.text(places.index(0, 0), korr::DisplayRole), String("Work"));
    EXPECT_EQ(places.text(places.index(1, 0), korr::DisplayRole), root.displayName());
    EXPECT_EQ(places.text(places.index(0, 0), korr::SecondTextRole), folder.fileSystemPath());
    EXPECT_EQ(places.text(places.index(0, 0), korr::HintRole), String());

    std::vector<String> chosen;
    panel->placeSelected.connect(
        [&](const korr::ShellPath& path) { chosen.push_back(path.fileSystemPath()); });
    panel->activated.emit(places.index(1, 0));
    EXPECT_EQ(chosen, std::vector<String>{String("/")});
    EXPECT_GE(panel->contentsSize().x, 200);
    delete frame;
}

// Icons still on their way when the browser closes arrive at nothing: the
// posted results find no signal and change no place.
TEST(FilePlaces, IconsAfterThePanelClosedDoNothing)
{
    gw::ProgramGraphicsScope graphics;
    korr::testing::TempDir dir;
    korr::RCPtr<txcore::FilePlaceItem> kept;
    for (int round = 0; round < 5; ++round) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "places", wxPoint(10, 10), wxSize(300, 300));
        auto* panel = new FilePlacesPanel(frame);
        for (int i = 0; i < 20; ++i)
            panel->addPlace(korr::ShellPath::fromPath(korr::testing::pathText(dir.path())),
                            String("Place"));
        kept = panel->places().at(0);
        delete frame;
        korr::testing::pumpEvents();
        EXPECT_EQ(kept->icon().name(), String("folder.png"));
    }
}

// Moves the mouse over the middle of the row (-1: out of the list).
void hover(FilePlacesPanel& panel, int row)
{
    const wxRect rect = panel.rowRectInViewport(std::max(row, 0));
    wxMouseEvent event(row < 0 ? wxEVT_LEAVE_WINDOW : wxEVT_MOTION);
    event.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    event.SetEventObject(panel.viewport());
    panel.viewport()->ProcessWindowEvent(event);
}

// The row under the mouse is hot across its whole width, and only while the
// mouse is over it.
TEST(FilePlaces, TheRowUnderTheMouseIsHot)
{
    gw::ProgramGraphicsScope graphics;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "places", wxPoint(10, 10), wxSize(300, 300));
    auto* panel = new FilePlacesPanel(frame);
    panel->setIconTheme(nullptr);
    frame->Show();
    for (const char* name : {"One", "Two", "Three"})
        panel->addPlace(korr::ShellPath::fromPath(String("/")), String(name));
    panel->SetSize(frame->GetClientSize());
    korr::testing::pumpEvents();
    constexpr int kHot = gw::AbstractGrid::kStateHover;
    hover(*panel, 1);
    EXPECT_EQ(panel->hoverRow(), 1);
    for (int column = 0; column < panel->columnCount(); ++column)
        EXPECT_EQ(panel->cellState(1, column) & kHot, kHot) << column;
    EXPECT_EQ(panel->cellState(0, 0) & kHot, 0);
    hover(*panel, 2);
    EXPECT_EQ(panel->cellState(1, 0) & kHot, 0);
    EXPECT_EQ(panel->cellState(2, 0) & kHot, kHot);
    hover(*panel, -1);
    EXPECT_EQ(panel->cellState(2, 0) & kHot, 0);
    delete frame;
}

// The places as the browser shows them, light and dark, 100 % and 150 %,
// the mouse over the second.
TEST(FilePlaces, PicturesOfThePlaces)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    korr::testing::TempDir dir;
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    };
    for (const Shot& shot :
         {Shot{"file-places-light-100", 0, 100}, Shot{"file-places-dark-100", 1, 100},
          Shot{"file-places-light-150", 0, 150}, Shot{"file-places-dark-150", 1, 150}}) {
        SCOPED_TRACE(shot.name);
        gw::ProgramGraphicsScope graphics;
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "places", wxPoint(0, 0),
                                  wxSize(300 * shot.scale / 100, 160 * shot.scale / 100));
        auto* panel = new FilePlacesPanel(frame);
        // Only the folder: the pictures do not depend on the desktop's theme.
        panel->setIconTheme(nullptr);
        const korr::ShellPath folder =
            korr::ShellPath::fromPath(korr::testing::pathText(dir.path()));
        panel->addPlace(folder, String("Calibrations"));
        panel->addPlace(folder, String("Layouts"));
        panel->addPlace(korr::ShellPath::fromPath(String("/")), String("File System"));
        frame->Show();
        panel->SetSize(frame->GetClientSize());
        korr::testing::pumpUntil([&] {
            for (const auto& item : panel->places().items())
                if (item->awaitingIcon)
                    return false;
            return true;
        });
        korr::testing::settle();
        hover(*panel, 1);
        korr::testing::settle();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(panel, bitmap, 24);
        ASSERT_TRUE(bitmap.IsOk());
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(std::string(shot.name) + ".png").string(),
            wxBITMAP_TYPE_PNG));
        delete frame;
        korr::testing::pumpEvents();
    }
}

} // namespace fileplacestest
