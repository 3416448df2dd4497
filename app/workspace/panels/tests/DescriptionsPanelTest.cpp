#include "app/workspace/panels/DescriptionsPanel.h"

#include "app/session/testsupport/SessionFixture.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/panels/WorkspacePanels.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/HtmlView.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ParserScriptDialog.h"

#include <gtest/gtest.h>
#include <optional>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>

namespace {

using txcore::DescriptionsPanel;
namespace gw = korr::gui::wx;

struct EditorStart
{
    korr::String path;
    int line;
};

// The session's definition with a fuel map and the engine speed channel;
// the panel under a frame of its own, showing the session.
class DescriptionsPanelTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        settingsAccessor.emplace([this] { return &memory; });
        SessionTest::SetUp();
        fuel = addMap("Fuel", sessiontest::kCalStart + 0x20, 4, 4);
        speed = vdf->createParameter();
        speed->setName(korr::String("Engine Speed"));
        speed->setAddress(sessiontest::kCalStart + 0x80, 2);
        trim = vdf->parameterAt(0);
        session = makeSession();
        window = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(500, 400));
        window->Show();
        panel = new DescriptionsPanel(window);
        panel->startCodeEditor = [this](const korr::String& path, int line) {
            starts.push_back({path, line});
            return editorStarts;
        };
        panel->chooseFolder = [this](const korr::String&) {
            ++folderQuestions;
            return folderAnswer;
        };
    }
    void TearDown() override
    {
        if (gw::ParserScriptDialog* viewer = gw::ParserScriptDialog::viewerFor(source))
            viewer->Destroy();
        delete window;
        korr::testing::pumpEvents();
        SessionTest::TearDown();
        settingsAccessor.reset();
    }

    bool back() { return panel->backAction().isEnabled(); }
    bool forward() { return panel->forwardAction().isEnabled(); }
    vellora::MetaObject* current() { return session->currentObject(); }

    const gw::ProgramGraphicsScope graphics;
    korr::MemorySettings memory;
    std::optional<korr::UserSettingsAccessorHook::Scope> settingsAccessor;
    vellora::Map* fuel = nullptr;
    vellora::Parameter* speed = nullptr;
    vellora::Parameter* trim = nullptr;
    wxFrame* window = nullptr;
    DescriptionsPanel* panel = nullptr;
    std::vector<EditorStart> starts;
    bool editorStarts = true;
    int folderQuestions = 0;
    korr::String folderAnswer;
    korr::String source;
};

TEST_F(DescriptionsPanelTest, HistoryRecordsTheCurrentObjectsAndStepsBackAndForward)
{
    EXPECT_FALSE(back());
    EXPECT_FALSE(forward());
    EXPECT_NE(panel->pageText().find("No object selected."), wxString::npos);

    panel->setSession(session.get());
    session->setCurrentObject(trim);
    EXPECT_FALSE(back());
    session->setCurrentObject(fuel);
    EXPECT_TRUE(back());
    EXPECT_FALSE(forward());
    EXPECT_NE(panel->pageText().find("<h2>Fuel&nbsp;"), wxString::npos);

    panel->goBack();
    EXPECT_EQ(current(), trim);
    EXPECT_NE(panel->pageText().find("<h2>trim&nbsp;"), wxString::npos);
    EXPECT_FALSE(back());
    EXPECT_TRUE(forward());
    // One entry before the position: Back does nothing.
    panel->goBack();
    EXPECT_EQ(current(), trim);
    EXPECT_EQ(panel->historyPosition(), 1u);

    panel->goForward();
    EXPECT_EQ(current(), fuel);
    EXPECT_FALSE(forward());

    // A new object after going back drops what was ahead.
    panel->goBack();
    session->setCurrentObject(speed);
    EXPECT_EQ(panel->historySize(), 2u);
    EXPECT_FALSE(forward());
    panel->goBack();
    EXPECT_EQ(current(), trim);

    // A session set anew starts its history with the object it shows, so
    // that Back leads back to it from the first link; none shows no object.
    panel->setSession(session.get());
    EXPECT_EQ(panel->historySize(), 1u);
    EXPECT_FALSE(back());
    panel->onLinkClicked("zmap://Fuel");
    ASSERT_TRUE(back());
    panel->goBack();
    EXPECT_EQ(current(), trim);
    panel->setSession(nullptr);
    EXPECT_NE(panel->pageText().find("No object selected."), wxString::npos);
    session->setCurrentObject(fuel);
    EXPECT_EQ(panel->pageText().find("Fuel"), wxString::npos);
}

TEST_F(DescriptionsPanelTest, OnlyTheObjectSchemesAndCodeLinksAct)
{
    panel->onLinkClicked("zmap://Fuel");
    EXPECT_EQ(current(), nullptr) << "no session: nothing";

    panel->setSession(session.get());
    const struct
    {
        const char* target;
        vellora::MetaObject* selected; // null: unchanged
    } cases[] = {
        {"zmap://Fuel", fuel},          {"zparam://Engine Speed", speed},
        {"ztable://Fuel", nullptr}, // no table of that name
        {"zmap://Nothing", nullptr},    {"http://example.com/zmap://Fuel", nullptr},
        {"javascript://zmap", nullptr}, {"Fuel", nullptr},
    };
    for (const auto& c : cases) {
        session->setCurrentObject(trim);
        panel->onLinkClicked(korr::String(c.target));
        EXPECT_EQ(current(), c.selected ? c.selected : trim) << c.target;
    }
    EXPECT_TRUE(starts.empty());
}

TEST_F(DescriptionsPanelTest, CodeLinksOpenTheirFileAtTheLine)
{
    panel->setSession(session.get());
    source = korr::testing::pathText(dir / "ecu.a2l");
    korr::testing::writeFile(source.toUtf8(), "a\nb\nc\nd\n");

    // An existing path opens without asking for the code path.
    panel->onLinkClicked("code:///" + source + "?line=3");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].path, source);
    EXPECT_EQ(starts[0].line, 3);
    EXPECT_EQ(folderQuestions, 0);

    // A relative path that does not exist asks once for the code path and
    // resolves against it.
    folderAnswer = korr::testing::pathText(dir.path());
    panel->onLinkClicked("code:///ecu.a2l?x=1&line = 2");
    panel->onLinkClicked("code:///ecu.a2l");
    EXPECT_EQ(folderQuestions, 1);
    EXPECT_EQ(memory.value(DescriptionsPanel::kCodePathKey).toString(), folderAnswer);
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1].path, korr::combinePath(folderAnswer, "ecu.a2l"));
    EXPECT_EQ(starts[1].line, 2);
    EXPECT_EQ(starts[2].line, 0);

    // Without an editor the source viewer opens at the line.
    editorStarts = false;
    panel->onLinkClicked("code:///" + source + "?line=3");
    gw::ParserScriptDialog* viewer = gw::ParserScriptDialog::viewerFor(source);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->editor()->GetCurrentLine(), 2);
}

TEST_F(DescriptionsPanelTest, AFileThatIsNotThereIsReportedOnce)
{
    panel->setSession(session.get());
    std::vector<wxString> shown;
    const gw::ModalRunnerHook::Scope answer([&](wxDialog& dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            shown.push_back(box->GetMessage());
        else
            shown.push_back(dialog.GetTitle());
        return int(wxID_OK);
    });
    // Cancelled code path: the relative path stays missing.
    panel->onLinkClicked("code:///missing.a2l?line=1");
    EXPECT_EQ(folderQuestions, 1);
    EXPECT_TRUE(panel->codePath().empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "File not found");
    EXPECT_TRUE(starts.empty());
}

TEST_F(DescriptionsPanelTest, CopyWithoutSelectionCopiesThePageAndSelectsNothing)
{
    panel->setSession(session.get());
    session->setCurrentObject(fuel);
    panel->copy();
    korr::testing::pumpEvents();
    wxString copied;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            copied = data.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_TRUE(copied.Contains("Fuel")) << copied;
    EXPECT_TRUE(copied.Contains("Super-user Information")) << copied;
    EXPECT_TRUE(panel->htmlView()->SelectionToText().empty());
}

// Whatever a description's markup names (an image of a file, a web
// address) is not loaded: the view refuses every resource.
TEST_F(DescriptionsPanelTest, TheViewLoadsNoResourceAndFollowsNoWebLink)
{
    gw::HtmlView* view = panel->htmlView();
    wxString redirect;
    for (const char* url : {"http://example.com/a.png", "file:///etc/hostname", "a.png"})
        EXPECT_EQ(view->OnOpeningURL(wxHTML_URL_IMAGE, url, &redirect), wxHTML_BLOCK) << url;
    int launches = 0;
    const gw::HtmlView::LauncherHook::Scope launcher(
        [&](const std::vector<std::string>&) { return ++launches, true; });
    panel->setSession(session.get());
    view->OnLinkClicked(wxHtmlLinkInfo("http://example.com"));
    EXPECT_EQ(launches, 0);
}

TEST_F(DescriptionsPanelTest, TheRegistryHandsOutTheOnePanel)
{
    txcore::registerWorkspacePanels();
    auto& views = korr::ViewRegistry::instance();
    wxWindow* kept = views.makeView("descriptionspanel", window);
    ASSERT_NE(dynamic_cast<DescriptionsPanel*>(kept), nullptr);
    EXPECT_EQ(views.makeView("DescriptionsPanel", window), kept);
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    EXPECT_EQ(views.makeView("DESCRIPTIONSPANEL", other), kept);
    EXPECT_EQ(kept->GetParent(), other);
    delete other;
    // Gone with its window: the next request makes a new one.
    wxWindow* next = views.makeView("DescriptionsPanel", window);
    ASSERT_NE(dynamic_cast<DescriptionsPanel*>(next), nullptr);
    EXPECT_EQ(next->GetParent(), window);
}

} // namespace
