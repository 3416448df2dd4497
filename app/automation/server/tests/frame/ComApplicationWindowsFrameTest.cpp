// The application object's window members on the real main frame, by name
// through Invoke: the window tree and help catalogue into the result or a
// file, screenshots of a window and of an open pop-up menu (PNG by an upper
// case ending, failures before and after the capture), closing a dialog
// with a code and the open menu, bringing a window forward and moving it,
// and the properties of a view and of single controls (a grid's cells and
// rows, a text field, the preferences' pages, the frame's settings).
#include "app/automation/server/tests/frame/FrameClient.h"

#include "app/automation/AutomationCall.h"
#include "app/automation/ComOptionsMap.h"
#include "app/automation/server/ComApplication.h"
#include "app/calibration_tools/CalBrowser.h"
#include "app/file_browser/FileBrowserPanel.h"
#include "app/frame/UiDescriptionWriter.h"
#include "app/preferences/PreferencesDialog.h"
#include "app/settings/windows/SimplePropertyPanel.h"
#include "app/views/testsupport/ViewTestSupport.h"
#include "core/foundation/paths/Paths.h"
#include "core/models/model/StandardItemModel.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/NativeWidgets.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileListModel.h"
#include "platform/cursor/CursorImage.h"

#include <wx/app.h>
#include <wx/caret.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace korr {
namespace {

using namespace frameclient;

AVariant optionsOf(std::vector<std::pair<const wchar_t*, AVariant>> values)
{
    ComOptionsMap* map = new ComOptionsMap;
    for (const auto& [name, value] : values)
        map->SetProperty(String(name), value);
    AVariant options = AVariant::ofDispatch(map);
    map->Release();
    return options;
}

AVariant named(const char* name)
{
    return optionsOf({{L"name", text(name)}});
}

std::string fileStart(const std::string& path, std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), std::streamsize(count));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

class ComApplicationWindowsFrameTest : public FrameClientTest
{
protected:
    void SetUp() override
    {
        FrameClientTest::SetUp();
        application = new ComApplication;
        probe = new wxFrame(frame, wxID_ANY, "probe", wxPoint(60, 60), wxSize(360, 240));
        edit = new wxTextCtrl(probe, wxID_ANY, "", wxPoint(0, 0), wxSize(200, 30), 0,
                              wxDefaultValidator, "probeText");
        model = makeRC<StandardItemModel>();
        for (const char* word : {"alpha", "beta", "2.5", "gamma"})
            model->append(makeRC<StandardModelItem>(String(word), 7));
        grid = new gui::wx::ModelGrid(probe, 0);
        grid->SetName("probeGrid");
        grid->setModel(model.get());
        grid->SetSize(0, 40, 300, 150);
        probe->Show();
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        if (probe)
            probe->Destroy();
        korr::testing::pumpEvents();
        application->Release();
        FrameClientTest::TearDown();
    }
    int selectedRow() const
    {
        const ModelSelection& selection = grid->selection();
        return selection.isEmpty() ? -1 : selection.first().row();
    }

    ComApplication* application = nullptr;
    wxFrame* probe = nullptr;
    wxTextCtrl* edit = nullptr;
    gui::wx::ModelGrid* grid = nullptr;
    RCPtr<StandardItemModel> model;
};

TEST_F(ComApplicationWindowsFrameTest, DescriptionsGoToTheResultOrToTheFileNamed)
{
    Answer windows = call(application, L"EnumerateWindows", {AVariant()});
    ASSERT_EQ(windows.hr, S_OK);
    ASSERT_EQ(windows.result.vt, automation::VT_BSTR);
    const std::string tree = windows.result.bstrVal.utf8_string();
    EXPECT_EQ(tree.rfind("{\n    \"windows\": [", 0), 0u) << tree.substr(0, 80);
    EXPECT_NE(tree.find("\"type\": \"" + txcore::UiDescriptionWriter::typeName(*frame) + "\""),
              std::string::npos);
    EXPECT_NE(tree.find("\"name\": \"probeGrid\""), std::string::npos);

    Answer help = call(application, L"GenerateHelpInfo", {AVariant()});
    ASSERT_EQ(help.hr, S_OK);
    EXPECT_NE(help.result.bstrVal.utf8_string().find("\"helpIds\""), std::string::npos);

    // Into a file: the result is not written.
    const std::string file = path("windows.json");
    Answer written =
        call(application, L"EnumerateWindows", {optionsOf({{L"outputFile", text(file)}})});
    ASSERT_EQ(written.hr, S_OK);
    EXPECT_EQ(written.result.vt, automation::VT_EMPTY);
    EXPECT_EQ(fileStart(file, 12), "{\n    \"windo");
    // Neither a file nor a place for the text.
    EXPECT_EQ(application->EnumerateWindows(AVariant(), nullptr), E_INVALIDARG);
    EXPECT_EQ(application->GenerateHelpInfo(AVariant(), nullptr), E_INVALIDARG);
}

TEST_F(ComApplicationWindowsFrameTest, ScreenshotsOfAWindowAreSavedByTheirEnding)
{
    const std::string shot = path("probe.PNG");
    ASSERT_EQ(call(application, L"TakeScreenShot",
                   {optionsOf({{L"name", text("probe")}, {L"outputFile", text(shot)}})})
                  .hr,
              S_OK)
        << lastMessage();
    EXPECT_EQ(fileStart(shot, 8), kPngSignature) << "an upper-case ending is a PNG";
    wxImage image;
    ASSERT_TRUE(image.LoadFile(String::fromUtf8(shot), wxBITMAP_TYPE_PNG));
    EXPECT_EQ(image.GetSize(), probe->GetScreenRect().GetSize());

    // Grown on every side, over the matte: what lies around the window is
    // the white matte, opaque (no translucent shadow on this display), and
    // no matte is left behind.
    const std::string grown = path("grown.png");
    ASSERT_EQ(call(application, L"TakeScreenShot",
                   {optionsOf({{L"name", text("probe")},
                               {L"expand", AVariant::ofI4(4)},
                               {L"outputFile", text(grown)}})})
                  .hr,
              S_OK);
    wxImage around;
    ASSERT_TRUE(around.LoadFile(String::fromUtf8(grown), wxBITMAP_TYPE_PNG));
    const int grow = 4 * gui::wx::dpiPercent(probe) / 100;
    EXPECT_EQ(around.GetSize(), probe->GetScreenRect().GetSize() + wxSize(2 * grow, 2 * grow));
    EXPECT_EQ(int(around.GetRed(0, 0)), 255);
    EXPECT_EQ(int(around.GetBlue(0, 0)), 255);
    if (around.HasAlpha())
        EXPECT_EQ(int(around.GetAlpha(0, 0)), 255);
    EXPECT_TRUE(korr::testing::pumpUntil([] {
        wxTheApp->ProcessIdle();
        return wxWindow::FindWindowByName("matte") == nullptr;
    }));

    // A client's expansion beyond any display is held to the largest one;
    // a caret hidden for the capture shows again after it.
    auto* caret = new wxCaret(probe, 2, 12);
    probe->SetCaret(caret);
    caret->Show();
    const std::string huge = path("huge.png");
    ASSERT_EQ(call(application, L"TakeScreenShot",
                   {optionsOf({{L"name", text("probe")},
                               {L"expand", AVariant::ofI4(2000000000)},
                               {L"outputFile", text(huge)}})})
                  .hr,
              S_OK);
    EXPECT_TRUE(caret->IsVisible());
    wxImage bounded;
    ASSERT_TRUE(bounded.LoadFile(String::fromUtf8(huge), wxBITMAP_TYPE_PNG));
    const wxSize screen = wxGetDisplaySize();
    const int side = std::max(screen.x, screen.y);
    EXPECT_LE(bounded.GetWidth(), probe->GetScreenRect().width + 2 * side);
    EXPECT_LE(bounded.GetHeight(), probe->GetScreenRect().height + 2 * side);
    probe->SetCaret(nullptr);
    EXPECT_TRUE(korr::testing::pumpUntil([] {
        wxTheApp->ProcessIdle();
        return wxWindow::FindWindowByName("matte") == nullptr;
    }));

    // The window by its id as a text; a text that is no number finds nothing.
    const std::string byId = path("grid.bmp");
    ASSERT_EQ(call(application, L"TakeScreenShot",
                   {optionsOf({{L"id", text(std::to_string(grid->GetId()))},
                               {L"outputFile", text(byId)}})})
                  .hr,
              S_OK);
    EXPECT_EQ(fileStart(byId, 2), "BM");

    struct Case
    {
        const char* what;
        AVariant options;
        HRESULT hr;
    };
    const Case cases[] = {
        {"no window of that name",
         optionsOf({{L"name", text("nowhere")}, {L"outputFile", text(shot)}}), E_INVALIDARG},
        {"an id that is no number", optionsOf({{L"id", text("12x")}, {L"outputFile", text(shot)}}),
         E_INVALIDARG},
        {"no menu open",
         optionsOf({{L"menu", AVariant::ofBool(true)}, {L"outputFile", text(shot)}}), E_INVALIDARG},
        {"nowhere to put it", named("probe"), E_INVALIDARG},
        {"a folder that is not there",
         optionsOf({{L"name", text("probe")}, {L"outputFile", text(path("none/x.png"))}}), S_FALSE},
        {"an ending no format has",
         optionsOf({{L"name", text("probe")}, {L"outputFile", text(path("x.nothing"))}}), S_FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(call(application, L"TakeScreenShot", {c.options}).hr, c.hr) << c.what;
    EXPECT_FALSE(wxFileExists(String::fromUtf8(path("x.nothing"))));
}

TEST_F(ComApplicationWindowsFrameTest, TheOpenMenuIsCapturedAndClosed)
{
    wxMenu menu;
    menu.Append(wxID_ANY, "First entry");
    menu.Append(wxID_ANY, "Second entry");
    const std::string shot = path("menu.png");
    HRESULT captured = E_FAIL;
    HRESULT closed = E_FAIL;
    bool seenOpen = false;
    // The pop-up menu's own loop runs the timer.
    wxTimer act;
    act.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        seenOpen = !gui::wx::shownNativeMenus().empty();
        if (!seenOpen)
            return;
        act.Stop();
        captured =
            call(application, L"TakeScreenShot",
                 {optionsOf({{L"menu", AVariant::ofBool(true)}, {L"outputFile", text(shot)}})})
                .hr;
        closed =
            call(application, L"CloseWindow", {optionsOf({{L"menu", AVariant::ofBool(true)}})}).hr;
    });
    act.Start(50);
    wxTimer fallback;
    fallback.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { gui::wx::popDownNativeMenu(); });
    fallback.StartOnce(10000);
    probe->PopupMenu(&menu, wxPoint(20, 20));
    act.Stop();
    fallback.Stop();
    ASSERT_TRUE(seenOpen);
    EXPECT_EQ(captured, S_OK);
    EXPECT_EQ(closed, S_OK);
    wxImage image;
    ASSERT_TRUE(image.LoadFile(String::fromUtf8(shot), wxBITMAP_TYPE_PNG));
    EXPECT_GT(image.GetWidth(), 20);
    korr::testing::pumpEvents();
    EXPECT_TRUE(gui::wx::shownNativeMenus().empty());
    EXPECT_EQ(
        call(application, L"CloseWindow", {optionsOf({{L"menu", AVariant::ofBool(true)}})}).hr,
        E_INVALIDARG);
}

TEST_F(ComApplicationWindowsFrameTest, CloseWindowEndsADialogWithTheCodeGiven)
{
    auto* dialog = new gui::wx::Dialog(frame, String("Probe dialog"));
    dialog->SetName("probeDialog");
    int rejected = 0;
    dialog->rejected.connect([&] { ++rejected; });
    dialog->Show();
    korr::testing::pumpEvents();
    Answer closed = call(application, L"CloseWindow",
                         {optionsOf({{L"name", text("probeDialog")}, {L"code", text("5101")}})});
    ASSERT_EQ(closed.hr, S_OK);
    ASSERT_EQ(closed.result.vt, automation::VT_BOOL);
    EXPECT_TRUE(closed.result.boolVal);
    EXPECT_EQ(rejected, 1) << "5101 is Cancel";
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    dialog->Destroy();

    // A child that is none of the kinds closes nothing; no target is an error.
    Answer child = call(application, L"CloseWindow", {named("probeText")});
    ASSERT_EQ(child.hr, S_OK);
    EXPECT_FALSE(child.result.boolVal);
    EXPECT_EQ(call(application, L"CloseWindow", {AVariant()}).hr, E_INVALIDARG);
    // A top-level window is asked to close.
    Answer top = call(application, L"CloseWindow", {named("probe")});
    EXPECT_EQ(top.hr, S_OK);
    EXPECT_TRUE(top.result.boolVal);
    probe = nullptr;
}

TEST_F(ComApplicationWindowsFrameTest, FocusWindowMovesWhatItNamesAndNothingElse)
{
    const wxPoint before = probe->GetPosition();
    ASSERT_EQ(
        call(application, L"FocusWindow",
             {optionsOf({{L"name", text("probe")}, {L"movex", AVariant::ofI4(before.x + 30)}})})
            .hr,
        S_OK);
    EXPECT_EQ(probe->GetPosition(), wxPoint(before.x + 30, before.y)) << "y kept";
    // A name that matches nothing is no window, not the main frame.
    const wxPoint framePosition = frame->GetPosition();
    EXPECT_EQ(call(application, L"FocusWindow",
                   {optionsOf({{L"name", text("nowhere")}, {L"movey", AVariant::ofI4(5)}})})
                  .hr,
              E_INVALIDARG);
    EXPECT_EQ(frame->GetPosition(), framePosition);
}

TEST_F(ComApplicationWindowsFrameTest, PropertiesOfTheFrameAndOfAGrid)
{
    Answer title = call(application, L"GetProperty", {AVariant(), text("applicationTitle")});
    ASSERT_EQ(title.hr, S_OK);
    EXPECT_EQ(title.result.bstrVal, String(frame->GetTitle()));
    Answer dpi = call(application, L"GetProperty", {AVariant(), text("applicationDpiPercent")});
    ASSERT_EQ(dpi.result.vt, automation::VT_I8);
    EXPECT_GE(dpi.result.llVal, 100);

    // Cells of a grid, by row and column.
    const wxRect cell = grid->cellRect(1, 0);
    Answer width = call(
        application, L"GetProperty",
        {optionsOf({{L"name", text("probeGrid")}, {L"row", AVariant::ofI4(1)}}), text("cell_w")});
    ASSERT_EQ(width.hr, S_OK);
    EXPECT_EQ(width.result.llVal, cell.width);
    Answer found = call(
        application, L"GetProperty",
        {optionsOf({{L"name", text("probeGrid")}, {L"text", text("GA")}}), text("gridFindText")});
    EXPECT_EQ(found.result.bstrVal, String("gamma"));

    struct Case
    {
        const char* what;
        AVariant options;
        const char* name;
    };
    const Case refused[] = {
        {"a cell of a window that is no grid", named("probeText"), "cell_w"},
        {"a name of nothing", named("probeGrid"), "no_such_property"},
        {"no target", AVariant(), "cell_x"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(call(application, L"GetProperty", {c.options, text(c.name)}).hr, E_INVALIDARG)
            << c.what;

    // A whole number selects that row; a double is searched for as text.
    ASSERT_EQ(call(application, L"SetProperty",
                   {named("probeGrid"), text("selection"), AVariant::ofI4(3)})
                  .hr,
              S_OK);
    EXPECT_EQ(selectedRow(), 3);
    ASSERT_EQ(call(application, L"SetProperty",
                   {named("probeGrid"), text("selection"), AVariant::ofR8(2.5)})
                  .hr,
              S_OK);
    EXPECT_EQ(selectedRow(), 2) << "the row showing \"2.5\", not row 2 by chance";
    ASSERT_EQ(call(application, L"SetProperty",
                   {named("probeGrid"), text("selection"), AVariant::ofR8(1.0)})
                  .hr,
              E_INVALIDARG)
        << "no row shows \"1\"";

    // A text field takes its text; what does not apply is refused.
    ASSERT_EQ(
        call(application, L"SetProperty", {named("probeText"), text("text"), text("typed")}).hr,
        S_OK);
    EXPECT_EQ(edit->GetValue(), "typed");
    EXPECT_EQ(call(application, L"SetProperty",
                   {named("probeText"), text("checked"), AVariant::ofBool(true)})
                  .hr,
              E_INVALIDARG);
    EXPECT_EQ(call(application, L"SetProperty",
                   {named("probeText"), text("selection"), AVariant::ofI4(1)})
                  .hr,
              E_INVALIDARG);

    // A calibration browser's file name field.
    {
        txcore::CalBrowser browser(frame, String("Save"), txcore::CalBrowser::Calibration, true,
                                   korr::testing::pathText(dir.path()), &user);
        const AVariant byId = optionsOf({{L"id", AVariant::ofI4(browser.GetId())}});
        ASSERT_EQ(call(application, L"SetProperty", {byId, text("file_name"), text("typed")}).hr,
                  S_OK);
        EXPECT_EQ(browser.panel()->nameEdit()->GetValue(), "typed");
    }

    // The frame's user settings, on any target (the frame by default).
    const bool popup = frame->userSettings().suppressStatusPopup();
    ASSERT_EQ(call(application, L"SetProperty",
                   {AVariant(), text("suppress_status_popup"), AVariant::ofBool(!popup)})
                  .hr,
              S_OK);
    EXPECT_EQ(frame->userSettings().suppressStatusPopup(), !popup);
    // The mediator's switch for the reset prompt, on and off again.
    ASSERT_NE(frame->mediator(), nullptr);
    for (const bool on : {true, false}) {
        ASSERT_EQ(call(application, L"SetProperty",
                       {AVariant(), text("ecu_reset_supress_popup"), AVariant::ofBool(on)})
                      .hr,
                  S_OK);
        EXPECT_EQ(frame->mediator()->suppressesResetPrompt(), on);
    }
    EXPECT_EQ(
        call(application, L"SetProperty", {AVariant(), text("no_such_name"), AVariant::ofI4(1)}).hr,
        E_INVALIDARG);
}

TEST_F(ComApplicationWindowsFrameTest, AViewsPropertiesOneByOneAndAsOneObject)
{
    auto* view = new txcore::testing::TestView(probe);
    view->SetName("probeView");
    view->setTitle(String("First title"));
    korr::testing::pumpEvents();

    Answer all = call(application, L"GetProperties", {named("probeView")});
    ASSERT_EQ(all.hr, S_OK);
    ASSERT_EQ(all.result.vt, automation::VT_BSTR);
    const std::string json = all.result.bstrVal.utf8_string();
    EXPECT_EQ(json, "{\"title\":\"First title\",\"id\":\"\",\"tooltip\":\"\"}");
    EXPECT_EQ(call(application, L"GetProperties", {named("probeText")}).hr, E_INVALIDARG);

    ASSERT_EQ(
        call(application, L"SetProperty", {named("probeView"), text("title"), text("Second")}).hr,
        S_OK);
    EXPECT_EQ(view->title(), String("Second"));
    EXPECT_EQ(call(application, L"GetProperty", {named("probeView"), text("title")}).result.bstrVal,
              String("Second"));
    // The last view made, when asked for.
    EXPECT_EQ(call(application, L"GetProperty",
                   {optionsOf({{L"lastCreatedView", AVariant::ofBool(true)}}), text("title")})
                  .result.bstrVal,
              String("Second"));
    // A child of the view lies inside it.
    Answer parent = call(application, L"GetProperty", {named("probeView"), text("parentViewID")});
    EXPECT_EQ(parent.result.llVal, view->GetId());

    // Every property props names; the others keep their values.
    ASSERT_EQ(call(application, L"SetProperties",
                   {named("probeView"), optionsOf({{L"id", text("probe_id")}})})
                  .hr,
              S_OK);
    EXPECT_EQ(view->scriptId(), "probe_id");
    EXPECT_EQ(view->title(), String("Second"));
}

TEST_F(ComApplicationWindowsFrameTest, TheCursorIsDrawnWhereThePointerIsOnlyWhenAsked)
{
    // The arrow a desktop shows (the bare test display's own is a cross).
    probe->SetCursor(wxCursor(wxCURSOR_ARROW));
    const wxRect screen = grid->GetScreenRect();
    const wxPoint pointer = screen.GetPosition() + wxPoint(40, 30);
    wxUIActionSimulator().MouseMove(pointer);
    std::optional<platform::CursorImage> cursor;
    const bool arrived = korr::testing::pumpUntil([&] {
        cursor = platform::currentCursorImage();
        return cursor && wxPoint(cursor->pointerX, cursor->pointerY) == pointer;
    });
    if (!cursor)
        GTEST_SKIP() << "the display tells no cursor";
    ASSERT_TRUE(arrived);

    const auto shot = [&](bool withCursor) {
        const std::string file = path(withCursor ? "with.png" : "without.png");
        EXPECT_EQ(call(application, L"TakeScreenShot",
                       {optionsOf({{L"name", text("probeGrid")},
                                   {L"cursor", AVariant::ofBool(withCursor)},
                                   {L"outputFile", text(file)}})})
                      .hr,
                  S_OK);
        wxImage image;
        EXPECT_TRUE(image.LoadFile(String::fromUtf8(file), wxBITMAP_TYPE_PNG));
        return image;
    };
    const wxImage without = shot(false);
    const wxImage with = shot(true);
    ASSERT_TRUE(without.IsOk() && with.IsOk());
    ASSERT_EQ(with.GetSize(), screen.GetSize());
    with.SaveFile(
        String(korr::testing::screenshotPath("automation-screenshot-cursor.png").wstring()),
        wxBITMAP_TYPE_PNG);

    // The cursor's picture, its hot spot on the pointer, in the capture's
    // coordinates: the only place the two pictures differ.
    const wxRect drawn(pointer - screen.GetPosition() - wxPoint(cursor->hotX, cursor->hotY),
                       wxSize(cursor->width, cursor->height));
    int differing = 0;
    for (int y = 0; y < with.GetHeight(); ++y)
        for (int x = 0; x < with.GetWidth(); ++x) {
            const bool same = with.GetRed(x, y) == without.GetRed(x, y) &&
                              with.GetGreen(x, y) == without.GetGreen(x, y) &&
                              with.GetBlue(x, y) == without.GetBlue(x, y);
            if (same)
                continue;
            ++differing;
            EXPECT_TRUE(drawn.Contains(x, y)) << x << "," << y << " lies outside the cursor";
        }
    EXPECT_GT(differing, 0) << "the cursor was drawn";
}

TEST_F(ComApplicationWindowsFrameTest, TheCalibrationBrowserGoesToTheFolderNamedWhenItExists)
{
    const std::filesystem::path start = dir / "start";
    const std::filesystem::path chosen = dir / "chosen";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(chosen / "inner");
    korr::testing::writeFile(chosen / "tune.cal", "x");
    txcore::CalBrowser browser(frame, String("Open"), txcore::CalBrowser::Calibration, false,
                               korr::testing::pathText(start), &user);
    const AVariant byId = optionsOf({{L"id", AVariant::ofI4(browser.GetId())}});
    const String file = korr::testing::pathText(chosen / "tune.cal");
    gui::wx::FileListGrid& list = *browser.panel()->fileList();
    const auto listed = [&] {
        for (int at = 0; at < list.fileModel()->rowCount(); ++at)
            if (list.fileModel()->pathAt(at).fileSystemPath() == file)
                return true;
        return false;
    };

    ASSERT_EQ(call(application, L"SetProperty",
                   {byId, text("path"), text(korr::testing::pathText(chosen).utf8_string())})
                  .hr,
              S_OK);
    EXPECT_EQ(browser.folder(), korr::testing::pathText(chosen));
    EXPECT_TRUE(korr::testing::pumpUntil(listed, std::chrono::seconds(10)))
        << "the list shows the folder's files";
    // Below the folder shown, as typed into the browser.
    ASSERT_EQ(call(application, L"SetProperty", {byId, text("path"), text("inner")}).hr, S_OK);
    EXPECT_EQ(browser.folder(), korr::testing::pathText(chosen / "inner"));

    // What names no folder changes nothing and says why.
    const std::string missing = korr::testing::pathText(dir / "missing").utf8_string();
    struct Case
    {
        const char* what;
        std::string path;
    };
    const Case refused[] = {
        {"a missing folder", missing},
        {"a file", file.utf8_string()},
        {"nothing", ""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        korr::clearLastMessage();
        EXPECT_EQ(call(application, L"SetProperty", {byId, text("path"), text(c.path)}).hr,
                  E_INVALIDARG);
        EXPECT_EQ(browser.folder(), korr::testing::pathText(chosen / "inner"));
        EXPECT_NE(automation::lastErrorText().utf8_string().find("does not exist"),
                  std::string::npos);
        EXPECT_NE(automation::lastErrorText().utf8_string().find(c.path), std::string::npos);
    }
}

TEST_F(ComApplicationWindowsFrameTest, TheUserSettingsMoveToTheStandardFileOrTheUsersDataFolder)
{
    const korr::RoamingDataOverrideScope roaming(korr::testing::pathText(dir / "appdata"));
    const UserSettings::MachineFolderScope machine(korr::testing::pathText(dir / "machine"));
    const std::filesystem::path standard = dir / "standard" / "user_settings.xml";
    std::filesystem::create_directories(standard.parent_path());
    std::ofstream(standard, std::ios::binary)
        << "<?xml version=\"1.0\"?><user_settings><options suppress_status_popup=\"1\"/>"
           "</user_settings>";
    const korr::Settings::DefaultPathScope standardPath(korr::testing::pathText(standard));
    const String own = combinePath(programFolder(1, false), L"user_settings.xml");
    UserSettings& settings = frame->userSettings();
    settings.setSuppressStatusPopup(false);

    struct Step
    {
        bool useDefault;
        String file;
        bool popup; // as the file read gives it
    };
    const Step steps[] = {
        // Not there yet: made with the values held.
        {false, own, false},
        {true, korr::testing::pathText(standard), true},
        // Read back: what the first step wrote, not what the store held.
        {false, own, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file.utf8_string());
        ASSERT_EQ(call(application, L"SetProperty",
                       {AVariant(), text("useDefaultSettings"), AVariant::ofBool(step.useDefault)})
                      .hr,
                  S_OK);
        EXPECT_EQ(settings.filePath(), step.file);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(step.file.ToStdWstring())));
        EXPECT_EQ(settings.suppressStatusPopup(), step.popup);
    }
}

TEST_F(ComApplicationWindowsFrameTest, ThePreferencesTurnToThePageOfAWindowId)
{
    const std::shared_ptr<void> registered = txcore::registerPreferencesWindow();
    auto* preferences = dynamic_cast<txcore::PreferencesDialog*>(frame->showPreferences(0));
    ASSERT_NE(preferences, nullptr);
    korr::testing::pumpEvents();
    ASSERT_EQ(preferences->currentPage(), int(txcore::PreferencesDialog::kPortPage));
    const AVariant byId = optionsOf({{L"id", AVariant::ofI4(preferences->GetId())}});
    ASSERT_EQ(call(application, L"SetProperty",
                   {byId, text("preferences_page_id"),
                    AVariant::ofI4(preferences->folderPage()->GetId())})
                  .hr,
              S_OK);
    EXPECT_EQ(preferences->currentPage(), int(txcore::PreferencesDialog::kFoldersPage));
    EXPECT_EQ(call(application, L"SetProperty",
                   {byId, text("preferences_page_id"), AVariant::ofI4(wxID_HIGHEST + 4242)})
                  .hr,
              E_INVALIDARG)
        << "no window has that id";
    EXPECT_EQ(call(application, L"SetProperty",
                   {named("probeText"), text("preferences_page_id"), AVariant::ofI4(1)})
                  .hr,
              E_INVALIDARG);
    preferences->Destroy();
    korr::testing::pumpEvents();
}

} // namespace
} // namespace korr
