/*
 * Checks a frame that shows an HTML page and prints, previews, saves and copies it. The fixture
 * installs a recording printing object and a ready answer for the file dialog through hooks, so
 * the tests can call the frame's methods, or send it events, without a user. What came of it is
 * then read from the recorded calls, the saved file, the clipboard or the recorded popups. The
 * printing object is shared between frames, so its parent window is followed through their lives
 * as well. Windows are deleted late, which is why pending calls are run before a test looks at
 * what a closed frame left.
 */
#include "gui/windows/HtmlPrintFrame.h"

#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HtmlView.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// One request as the printing object received it. `parent` is the parent window at that moment,
// and the two strings stay empty for the page setup.
struct Call
{
    std::string what;
    wxWindow* parent;
    String html;
    String basePath;
};

// Records what the frames ask of it; no print dialog opens.
class FakePrinting : public HtmlPrinting
{
public:
    // Keeps references to the caller's list and number, so both must outlive this object.
    explicit FakePrinting(std::vector<Call>& calls, int& margins) : calls_(calls), margins_(margins)
    {}
    // Only remembered here. The next request copies it into its record, which shows which frame
    // had made itself the parent by then.
    void setParentWindow(wxWindow* window) override { parent_ = window; }
    wxWindow* parentWindow() const override { return parent_; }
    void setMargins(int millimetres) override { margins_ = millimetres; }
    void pageSetup() override { calls_.push_back({"setup", parent_, String(), String()}); }
    void preview(const String& html, const String& basePath) override
    {
        calls_.push_back({"preview", parent_, html, basePath});
    }
    void print(const String& html, const String& basePath) override
    {
        calls_.push_back({"print", parent_, html, basePath});
    }

private:
    std::vector<Call>& calls_;
    int& margins_;
    wxWindow* parent_ = nullptr;
};

struct PrintFrames : ::testing::Test
{
    PrintFrames()
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(20, 20), wxSize(900, 700));
        owner->Show();
    }
    ~PrintFrames() override
    {
        // The answer captures `this`, so it is withdrawn first. The owner is then destroyed, with
        // the frames a test left under it, and the pending calls run while the fake printing is
        // still installed: members go only after this body.
        fileAnswer.reset();
        owner->Destroy();
        korr::testing::runPendingCalls(1);
    }
    // The dialog answers with `path` (OK) or, when it is empty, Cancel.
    void answerFileDialog(const std::string& path)
    {
        // The earlier answer is taken out before the new one goes in, so a test may call this as
        // often as it likes with one answer installed at a time.
        fileAnswer.reset();
        fileAnswer.emplace([this, path](wxWindow*, const String& title, const String& wildcard) {
            titles.push_back(title);
            wildcards.push_back(wildcard);
            return String::fromUtf8(path);
        });
    }

    // The order of the members matters. The list and the number come before the fake that refers
    // to them, and the fake before the scope that installs it; destruction runs the other way, so
    // the hook is released first.
    std::vector<Call> calls;
    int margins = 0;
    FakePrinting fakePrinting{calls, margins};
    HtmlPrintFrame::PrintingHook::Scope printingInstalled{&fakePrinting};
    wxFrame* owner = nullptr;
    std::vector<String> titles;
    std::vector<String> wildcards;
    std::optional<HtmlPrintFrame::SavePathChooserHook::Scope> fileAnswer;
    korr::testing::TempDir dir;
};

// Looks at direct children only and keeps their order, so a comparison checks the order of the
// buttons too. The labels still have their "&" marks.
std::vector<String> buttonLabels(wxWindow* frame)
{
    std::vector<String> labels;
    for (wxWindow* child : frame->GetChildren())
        if (auto* button = dynamic_cast<Button*>(child))
            labels.push_back(button->GetLabel());
    return labels;
}

std::vector<String> menuLabels(const wxMenu& menu)
{
    std::vector<String> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->GetItemLabel());
    return labels;
}

} // namespace

TEST_F(PrintFrames, LayoutButtonsMenusAndMargins)
{
    auto* frame = new HtmlPrintFrame(owner, "Report");
    // The fixture starts this at 0, so 10 can only come from the frame setting it when made.
    EXPECT_EQ(margins, 10);
    EXPECT_EQ(frame->GetTitle(), "Report");
    // Masked, so every bit of kStyle must be set while further bits may be.
    EXPECT_EQ(frame->GetWindowStyleFlag() & HtmlPrintFrame::kStyle, HtmlPrintFrame::kStyle);
    EXPECT_EQ(frame->GetParent(), owner);
    // The size is given in units independent of the display: at a scale of 150 % it is 1200 x 900
    // pixels.
    EXPECT_EQ(frame->GetSize(), frame->FromDIP(wxSize(800, 600)));
    ASSERT_NE(frame->htmlView(), nullptr);
    EXPECT_EQ(frame->htmlView()->GetName(), "htmlWindow");
    EXPECT_EQ(frame->contentSizer()->GetItem(frame->htmlView())->GetProportion(), 1);
    EXPECT_EQ(buttonLabels(frame),
              (std::vector<String>{"Page &Setup...", "Print Pre&view...", "&Print...", "&Close"}));
    EXPECT_EQ(menuLabels(*frame->frameMenu()), (std::vector<String>{"Copy"}));
    EXPECT_EQ(menuLabels(*frame->viewMenu()),
              (std::vector<String>{"Copy", "Copy HTML", "Save HTML"}));

    // Close destroys the frame.
    wxWeakRef<wxWindow> alive(frame);
    // The weak reference turns null when the window is deleted. That happens after Close has
    // returned, hence the pending calls before the check.
    frame->Close();
    korr::testing::runPendingCalls(1);
    EXPECT_FALSE(alive);
}

TEST_F(PrintFrames, ThePrintPageOrTheShownOneIsPrintedPreviewedAndSaved)
{
    // An empty `print` stands for a page without a print version; `printed` is what must then
    // reach the printer and the file.
    struct Case
    {
        const char* display;
        const char* print;
        const char* printed;
    };
    const Case cases[] = {
        {"<p>screen only</p>", "", "<p>screen only</p>"},
        // Saved second over the same file: shorter, so the file is truncated.
        {"<p>screen</p>", "<p>paper</p>", "<p>paper</p>"},
    };
    auto* frame = new HtmlPrintFrame(owner, "Report");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        // Each case counts its requests from zero, so [0] is the print and [1] the preview.
        calls.clear();
        frame->setPage(c.display, c.print);
        EXPECT_EQ(frame->displayHtml(), c.display);
        EXPECT_EQ(frame->printHtml(), c.printed);
        EXPECT_TRUE(frame->basePath().empty());
        // Cuts the tags off the expected text: "<p>screen</p>" becomes "screen</p>" after the
        // first ">", then "screen" before the last "<".
        EXPECT_EQ(frame->htmlView()->ToText().Strip(wxString::both),
                  wxString(c.display).AfterFirst('>').BeforeLast('<'));
        frame->print();
        frame->printPreview();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].what, "print");
        EXPECT_EQ(calls[0].html, c.printed);
        EXPECT_EQ(calls[1].what, "preview");
        EXPECT_EQ(calls[1].html, c.printed);

        const auto target = dir / "saved.html";
        answerFileDialog(target.string());
        EXPECT_TRUE(frame->saveHtml());
        // The first case writes 18 bytes and the second 12 to the same file. Without truncation
        // the last 6 bytes of the first page would still be there.
        EXPECT_EQ(korr::testing::readFile(target), c.printed);
    }
    EXPECT_EQ(titles.front(), "Save HTML");
    EXPECT_EQ(wildcards.front(), "*.html|*.html");
}

TEST_F(PrintFrames, SavingWritesUtf8AndCancelWritesNothing)
{
    auto* frame = new HtmlPrintFrame(owner, "Report");
    // The literal is split before the "C" because a hex escape takes in every hex digit that
    // follows: "\xB0C" would be read as one escape.
    const String page = String::fromUtf8("<p>Drehzahl \xC3\xBC \xC2\xB0"
                                         "C \xE2\x82\xAC</p>");
    frame->setPage(page);

    const auto named = dir / "report.html";
    answerFileDialog(named.string());
    ASSERT_TRUE(frame->saveHtml());
    // Compared byte by byte with the UTF-8 form, so another encoding or an added byte order mark
    // would show.
    EXPECT_EQ(korr::testing::readFile(named), page.toUtf8());

    // A name without an extension gets ".html".
    answerFileDialog((dir / "bare").string());
    ASSERT_TRUE(frame->saveHtml());
    EXPECT_EQ(korr::testing::readFile(dir / "bare.html"), page.toUtf8());

    // Cancel leaves an existing file as it was and makes no new one.
    korr::testing::writeFile(named, "before");
    // An empty path is the fixture's way to say Cancel.
    answerFileDialog("");
    EXPECT_FALSE(frame->saveHtml());
    EXPECT_EQ(korr::testing::readFile(named), "before");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // These are report.html and bare.html from the saves above; the cancelled one must add no
    // third.
    EXPECT_EQ(files, 2u);
}

TEST_F(PrintFrames, EachFrameParentsThePrintingToItself)
{
    auto* first = new HtmlPrintFrame(owner, "one");
    auto* second = new HtmlPrintFrame(owner, "two");
    // The requests alternate on purpose. Had the frames set the parent only when they were made,
    // the first and third would carry `second`.
    first->print();
    second->pageSetup();
    first->printPreview();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].parent, first);
    EXPECT_EQ(calls[1].parent, second);
    EXPECT_EQ(calls[2].parent, first);

    // The printing object outlives the frames and keeps no parent that went.
    first->Destroy();
    // `first` was the last to print, so it is the parent until it is deleted, and its end must
    // clear that pointer.
    korr::testing::runPendingCalls(1);
    EXPECT_EQ(HtmlPrintFrame::printing().parentWindow(), nullptr);
    second->print();
    EXPECT_EQ(HtmlPrintFrame::printing().parentWindow(), second);
}

// No fixture here, so no fake is installed and printing() gives the real object.
TEST(HtmlPrintFrame, TheRealPrintingObjectIsOneAndKeepsItsParent)
{
    HtmlPrinting& printing = HtmlPrintFrame::printing();
    EXPECT_EQ(&printing, &HtmlPrintFrame::printing());
    EXPECT_EQ(printing.parentWindow(), nullptr);
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner");
    printing.setParentWindow(owner);
    EXPECT_EQ(HtmlPrintFrame::printing().parentWindow(), owner);
    // The object lives on after this test, so the parent is cleared before the owner is destroyed;
    // otherwise it would keep a pointer to a deleted window.
    printing.setParentWindow(nullptr);
    owner->Destroy();
    korr::testing::runPendingCalls(1);
}

TEST_F(PrintFrames, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    auto* frame = new HtmlPrintFrame(owner, "Report");
    frame->setPage("<p>x</p>");
    std::vector<String> reports;
    // Answers the report in place of a modal loop, which would wait for a user, and keeps its
    // title so that the reports can be counted.
    const ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        reports.push_back(dialog.GetTitle());
        return int(wxID_OK);
    });
    // The folder in this path does not exist, so the file cannot be created. The check below also
    // shows that the folder was not made.
    answerFileDialog((dir / "no such folder" / "report.html").string());
    EXPECT_FALSE(frame->saveHtml());
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(PrintFrames, CopyHtmlPutsThePrintPageOnTheClipboard)
{
    auto* frame = new HtmlPrintFrame(owner, "Report");
    // An empty print page copies the shown one.
    for (const char* print : {"<p>printed</p>", ""}) {
        SCOPED_TRACE(print);
        frame->setPage("<p>shown</p>", print);
        frame->copyHtml();
        ASSERT_TRUE(wxTheClipboard->Open());
        wxCustomDataObject data(wxDF_HTML);
        // The result is kept and the clipboard closed before anything is asserted: a failed ASSERT
        // returns at once and would leave it open.
        const bool read = wxTheClipboard->IsSupported(wxDF_HTML) && wxTheClipboard->GetData(data);
        wxTheClipboard->Close();
        ASSERT_TRUE(read);
        // Built from pointer and size, so the data needs no terminator, and a stray byte at its
        // end would fail the comparison.
        EXPECT_EQ(std::string(static_cast<const char*>(data.GetData()), data.GetSize()),
                  *print ? "<p>printed</p>" : "<p>shown</p>");
    }
}

TEST_F(PrintFrames, CopyTakesTheViewsSelection)
{
    auto* frame = new HtmlPrintFrame(owner, "Report");
    frame->setPage("<p>shown words</p>");
    frame->Show();
    korr::testing::runPendingCalls(1);
    // The view holds the selection, while the command below is sent to the frame, which has to
    // pass it on.
    frame->htmlView()->SelectAll();
    // As the menu sends it to the frame.
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    copy.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(copy);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject text;
    const bool read = wxTheClipboard->GetData(text);
    wxTheClipboard->Close();
    ASSERT_TRUE(read);
    // White space round the text is not part of the check.
    EXPECT_EQ(text.GetText().Strip(wxString::both), "shown words");
}

TEST_F(PrintFrames, ARightClickOnTheViewOpensTheViewsMenuOnlyAndItsItemsWork)
{
    auto* frame = new HtmlPrintFrame(owner, "Report");
    frame->setPage("<p>shown</p>", "<p>printed</p>");
    frame->Show();
    HtmlView* view = frame->htmlView();
    // What the menu hook saw: the window the menu opened on, its items and the position asked for.
    struct Popup
    {
        wxWindow* window;
        std::vector<String> labels;
        wxPoint position;
    };
    std::vector<Popup> popups;
    // With wxID_NONE the popups are only recorded, as if the user had dismissed the menu. The last
    // part of the test sets a real id.
    int choose = wxID_NONE;
    // As the menu does: the chosen item's command goes to the window the
    // menu opened on.
    const HtmlPrintFrame::MenuPopupHook::Scope menuPopup(
        [&](wxWindow& window, wxMenu& menu, const wxPoint& position) {
            popups.push_back({&window, menuLabels(menu), position});
            if (choose == wxID_NONE)
                return;
            wxCommandEvent command(wxEVT_MENU, choose);
            command.SetEventObject(&menu);
            // A command event that the view does not handle goes up to its parents, and so reaches
            // the frame.
            window.GetEventHandler()->ProcessEvent(command);
        });
    // The position of a context menu event is in screen coordinates; wxDefaultPosition means that
    // it came from the keyboard.
    const auto contextMenu = [](wxWindow* window, wxPoint position) {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, window->GetId(), position);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    };
    // Here the position is in the view's own coordinates, and the popup must get the same (30,
    // 40).
    const auto rightUp = [&] {
        wxMouseEvent up(wxEVT_RIGHT_UP);
        up.SetEventObject(view);
        up.SetPosition(wxPoint(30, 40));
        view->GetEventHandler()->ProcessEvent(up);
    };
    const std::vector<String> frameItems{"Copy"};
    const std::vector<String> viewItems{"Copy", "Copy HTML", "Save HTML"};
    struct Case
    {
        const char* what;
        std::function<void()> send;
        wxWindow* window; // null: no menu
        std::vector<String> labels;
        wxPoint position;
    };
    // The mouse's context menu event on the view must open nothing, because the release opens the
    // view's menu: answering both would give two menus for one click. From the keyboard there is
    // no release, so that event opens the frame's menu.
    const Case cases[] = {
        // GTK's context menu event of the right press on the view goes up
        // to the frame.
        {"right press on the view",
         [&] { contextMenu(view, view->ClientToScreen(wxPoint(30, 40))); },
         nullptr,
         {},
         wxDefaultPosition},
        {"right release on the view", rightUp, view, viewItems, wxPoint(30, 40)},
        {"context menu of the frame", [&] { contextMenu(frame, wxPoint(100, 100)); }, frame,
         frameItems, wxDefaultPosition},
        {"menu key on the view", [&] { contextMenu(view, wxDefaultPosition); }, frame, frameItems,
         wxDefaultPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popups.clear();
        c.send();
        if (!c.window) {
            EXPECT_TRUE(popups.empty());
            continue;
        }
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].window, c.window);
        EXPECT_EQ(popups[0].labels, c.labels);
        EXPECT_EQ(popups[0].position, c.position);
    }

    // "Save HTML" chosen in the view's menu reaches the frame.
    const auto target = dir / "from menu.html";
    answerFileDialog(target.string());
    choose = wxID_NONE;
    popups.clear();
    rightUp();
    ASSERT_EQ(popups.size(), 1u);
    // The third item of the view's menu.
    const std::unique_ptr<wxMenu> menu = frame->viewMenu();
    // Positions count from 0, so 2 is "Save HTML". The id is read from a second menu made for
    // this, and fits the one that pops up because the items have the same ids in each.
    choose = menu->FindItemByPosition(2)->GetId();
    rightUp();
    // Saving from the menu also takes the print page, not the shown one.
    EXPECT_EQ(korr::testing::readFile(target), "<p>printed</p>");
}

// The pointer's own right click, as the window system delivers it.
TEST_F(PrintFrames, ARealRightClickOnTheViewOpensOneMenu)
{
    auto* frame = new HtmlPrintFrame(owner, "Report");
    frame->setPage("<p>shown</p>");
    frame->Show();
    // The simulated click goes to whatever window lies under the pointer, so the frame must be in
    // front.
    frame->Raise();
    korr::testing::runPendingCalls(1);
    std::vector<std::vector<String>> popups;
    const HtmlPrintFrame::MenuPopupHook::Scope menuPopup(
        [&](wxWindow&, wxMenu& menu, const wxPoint&) { popups.push_back(menuLabels(menu)); });
    HtmlView* view = frame->htmlView();
    bool released = false;
    // Notes that the release arrived. Skip lets the event go on to the frame's own handling;
    // without it no menu would open.
    view->Bind(wxEVT_RIGHT_UP, [&](wxMouseEvent& event) {
        released = true;
        event.Skip();
    });
    wxUIActionSimulator pointer;
    const wxRect area = view->GetScreenRect();
    // The middle of the view in screen coordinates: from x = 100 with a width of 800 it is 500.
    pointer.MouseMove(area.x + area.width / 2, area.y + area.height / 2);
    korr::testing::runPendingCalls(1);
    pointer.MouseClick(wxMOUSE_BTN_RIGHT);
    // Without a release the click never got through, which says nothing about the frame, so the
    // test is skipped, not failed.
    if (!korr::testing::settleUntil([&] { return released; }, korr::testing::kDisplayWait,
                                    korr::testing::Round::Yield))
        GTEST_SKIP() << "the display delivers no pointer clicks";
    // One more round after the release gives a second menu the chance to open before they are
    // counted.
    korr::testing::runPendingCalls(1);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], (std::vector<String>{"Copy", "Copy HTML", "Save HTML"}));
}
