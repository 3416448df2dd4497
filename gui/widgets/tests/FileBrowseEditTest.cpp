// The text field with a button, and the file-path field: its dialog
// parameters, what a chosen or cancelled dialog leaves, and typed paths.
#include "gui/widgets/AbstractFileBrowseEdit.h"

#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileBrowseEditDropTarget.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"

#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Answers the dialog as the test says and remembers what it was opened with.
class AnsweredFileBrowseEdit : public AbstractFileBrowseEdit
{
public:
    using AbstractFileBrowseEdit::AbstractFileBrowseEdit;

    std::optional<DialogAnswer> answer;
    int shownWithFilter = -1;
    int dialogs = 0;
    int menus = 0;
    wxPoint menuAt;
    std::vector<String> labels;
    std::vector<std::function<void()>> handlers;

    // Runs the handler of item `index` of the menu shown last.
    void choose(std::size_t index)
    {
        ASSERT_TRUE(handlers.at(index));
        handlers.at(index)();
    }

protected:
    DialogAnswer runDialog(int filterIndex) override
    {
        ++dialogs;
        shownWithFilter = filterIndex;
        return answer.value_or(DialogAnswer{});
    }
    void showHistoryMenu(MenuPopup& shown, const wxPoint& at) override
    {
        ++menus;
        menuAt = at;
        labels.clear();
        handlers.clear();
        for (wxMenuItem* item : shown.GetMenuItems()) {
            labels.emplace_back(item->GetItemLabel());
            auto* made = dynamic_cast<MenuItem*>(item);
            handlers.push_back(made ? made->handler : std::function<void()>());
        }
    }
};

const String kWildcard = "Calibration files (*.cal)|*.cal|All files (*.*)|*.*";

class FileBrowseEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "browse");
        edit = new AnsweredFileBrowseEdit(frame, "&Browse...");
        edit->setWildcard(kWildcard);
        edit->changed.connect([this](const String& v) { changes.push_back(v); });
    }
    void TearDown() override { frame->Destroy(); }

    void clickBrowse()
    {
        wxCommandEvent click(wxEVT_BUTTON, edit->button()->GetId());
        click.SetEventObject(edit->button());
        edit->button()->ProcessWindowEvent(click);
    }

    wxFrame* frame = nullptr;
    AnsweredFileBrowseEdit* edit = nullptr;
    std::vector<String> changes;
};

} // namespace

TEST(FileBrowseFilters, IndexAndPatternOfTheWildcard)
{
    struct Case
    {
        String pattern;
        int index;
    };
    const Case indexes[] = {{"*.cal", 0}, {"*.*", 1}, {"*.bin", 0}, {"", 0}};
    for (const Case& c : indexes) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(AbstractFileBrowseEdit::filterIndexOf(kWildcard, c.pattern), c.index);
    }
    const Case patterns[] = {{"*.cal", 0}, {"*.*", 1}, {"", 2}, {"", -1}};
    for (const Case& c : patterns) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(AbstractFileBrowseEdit::filterPatternAt(kWildcard, c.index), c.pattern);
    }
    EXPECT_EQ(AbstractFileBrowseEdit::filterPatternAt("*.*", 0), "");
}

TEST_F(FileBrowseEditTest, ButtonKeepsItsLabelAndTheStandardHeight)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int h = dc.GetTextExtent("Tp").y;
    const int w = dc.GetTextExtent("&Browse...").x;
    EXPECT_EQ(edit->button()->GetMinSize(), wxSize(std::max(w, h) + 8, h + 8));
    EXPECT_EQ(edit->textEdit()->GetMinSize(), wxSize(2, h + 8));
    EXPECT_EQ(edit->textEdit()->insets(), (Insets{2, 2, 0, 0}));
    auto* narrow = new ButtonEdit(frame, "text", "x");
    EXPECT_EQ(narrow->button()->GetMinSize(), wxSize(h + 8, h + 8));
    EXPECT_EQ(narrow->text(), "text");

    // Tooltip and font reach the field (and the font the button).
    narrow->SetToolTip("the path");
    EXPECT_EQ(narrow->textEdit()->GetToolTipText(), "the path");
    narrow->UnsetToolTip();
    EXPECT_EQ(narrow->textEdit()->GetToolTipText(), "");
    wxFont big = narrow->GetFont();
    big.SetPointSize(big.GetPointSize() + 6);
    EXPECT_TRUE(narrow->SetFont(big));
    EXPECT_EQ(narrow->textEdit()->GetFont(), big);
    EXPECT_EQ(narrow->button()->GetFont(), big);
    EXPECT_FALSE(narrow->SetFont(big));
}

TEST_F(FileBrowseEditTest, HistoryButtonSitsBetweenTheFieldAndTheBrowseButtonOnce)
{
    EXPECT_EQ(edit->historyButton(), nullptr);
    edit->setHistory({"/a/one.cal"});
    Button* history = edit->historyButton();
    ASSERT_NE(history, nullptr);
    edit->setHistory({"/b/two.cal", "/b/three.cal"});
    EXPECT_EQ(edit->historyButton(), history);
    EXPECT_EQ(edit->history(), (std::vector<String>{"/b/two.cal", "/b/three.cal"}));
    edit->setHistory(edit->history());
    EXPECT_EQ(edit->history().size(), 2u);

    const std::vector<wxWindow*> order = {edit->textEdit(), history, edit->button()};
    const wxSizerItemList& items = edit->GetSizer()->GetChildren();
    ASSERT_EQ(items.size(), order.size());
    std::size_t i = 0;
    for (const wxSizerItem* item : items) {
        SCOPED_TRACE(i);
        EXPECT_EQ(item->GetWindow(), order[i]);
        if (i > 0) {
            EXPECT_EQ(item->GetProportion(), 0);
            EXPECT_TRUE(item->GetFlag() & wxEXPAND);
        }
        ++i;
    }
    EXPECT_EQ(String(history->GetLabel()), "");

    // Its click opens the menu below the field; the browse button still browses.
    wxCommandEvent click(wxEVT_BUTTON, history->GetId());
    click.SetEventObject(history);
    history->ProcessWindowEvent(click);
    EXPECT_EQ(edit->menus, 1);
    const wxPoint field = edit->textEdit()->GetPosition();
    EXPECT_EQ(edit->menuAt, wxPoint(field.x, field.y + edit->textEdit()->GetSize().y - 1));
    EXPECT_EQ(edit->dialogs, 0);
    clickBrowse();
    EXPECT_EQ(edit->dialogs, 1);
    EXPECT_EQ(edit->menus, 1);
}

TEST_F(FileBrowseEditTest, HistoryMenuOffersTheEntriesOrSaysThereAreNone)
{
    // Empty: one item that does nothing.
    edit->setFileName("/keep.cal");
    edit->onHistoryClicked();
    EXPECT_EQ(edit->labels, (std::vector<String>{"No file history"}));
    edit->choose(0);
    EXPECT_EQ(edit->value(), "/keep.cal");
    EXPECT_TRUE(changes.empty());

    // Wide enough: the entries in order, unshortened; choosing one takes it.
    edit->setHistory({"/d/first.cal", "/d/second.cal"});
    edit->textEdit()->SetSize(600, edit->textEdit()->GetSize().y);
    edit->onHistoryClicked();
    EXPECT_EQ(edit->labels, (std::vector<String>{"/d/first.cal", "/d/second.cal"}));
    edit->choose(1);
    EXPECT_EQ(edit->value(), "/d/second.cal");
    EXPECT_EQ(edit->text(), "/d/second.cal");
    EXPECT_EQ(changes, (std::vector<String>{"/d/second.cal"}));

    // A long path is shortened to the field, keeping the file name's end.
    const String longPath = "/data/" + String(wxString('x', 300)) + "/calibration.cal";
    edit->setHistory({longPath});
    edit->onHistoryClicked();
    ASSERT_EQ(edit->labels.size(), 1u);
    EXPECT_LT(edit->labels[0].length(), longPath.length());
    EXPECT_TRUE(edit->labels[0].StartsWith("/data/")) << edit->labels[0].toUtf8();
    EXPECT_TRUE(edit->labels[0].endsWith("/calibration.cal"));
    EXPECT_TRUE(edit->labels[0].Contains(wxString(wxUniChar(0x2026))));
}

TEST_F(FileBrowseEditTest, ChosenFileBecomesThePathWithItsFolderAndFilter)
{
    edit->setFilterPattern("*.*");
    edit->setMessage("Select calibration file");
    edit->answer = {{true, {"/data/cals/one.cal"}, "/data/cals", 0}};
    clickBrowse();
    EXPECT_EQ(edit->dialogs, 1);
    EXPECT_EQ(edit->shownWithFilter, 1);
    EXPECT_EQ(edit->value(), "/data/cals/one.cal");
    EXPECT_EQ(edit->text(), "/data/cals/one.cal");
    EXPECT_EQ(String(edit->textEdit()->GetToolTipText()), "/data/cals/one.cal");
    EXPECT_EQ(edit->paths(), (std::vector<String>{"/data/cals/one.cal"}));
    EXPECT_EQ(edit->options().directory, "/data/cals");
    EXPECT_EQ(edit->options().filterPattern, "*.cal");
    EXPECT_EQ(edit->options().message, "Select calibration file");
    EXPECT_EQ(changes, (std::vector<String>{"/data/cals/one.cal"}));
}

TEST_F(FileBrowseEditTest, CancelledDialogChangesNothing)
{
    edit->setFileName("/keep/this.cal");
    edit->setDirectory("/keep");
    edit->setFilterPattern("*.*");
    EXPECT_FALSE(edit->browse());
    EXPECT_EQ(edit->value(), "/keep/this.cal");
    EXPECT_EQ(edit->text(), "/keep/this.cal");
    EXPECT_EQ(edit->options().directory, "/keep");
    EXPECT_EQ(edit->options().filterPattern, "*.*");
    EXPECT_TRUE(edit->paths().empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(FileBrowseEditTest, SeveralChosenFilesLeaveThePathEmpty)
{
    edit->setStyle(wxFD_OPEN | wxFD_MULTIPLE);
    edit->setFileName("/old.cal");
    edit->answer = {{true, {"/d/a.cal", "/d/b.cal"}, "/d", 1}};
    EXPECT_TRUE(edit->browse());
    EXPECT_EQ(edit->value(), "");
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->paths(), (std::vector<String>{"/d/a.cal", "/d/b.cal"}));
    EXPECT_EQ(edit->options().filterPattern, "*.*");
    EXPECT_EQ(changes, (std::vector<String>{""}));
}

TEST_F(FileBrowseEditTest, CommittedTextBecomesThePathAndItsFolderTheDialogs)
{
    korr::testing::TempDir dir;
    std::filesystem::create_directories(dir / "cals");
    const String folder = korr::testing::pathText(dir / "cals");
    struct Case
    {
        String typed;
        String directory;
    };
    // An existing folder is its own; a file (existing or not) is in its parent.
    const Case cases[] = {{folder, folder}, {folder + "/new.cal", folder}};
    // Committed by Enter, or by leaving the field.
    const std::function<void(TextEdit*)> commits[] = {
        [](TextEdit* field) {
            wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
            enter.SetEventObject(field);
            field->ProcessWindowEvent(enter);
        },
        [](TextEdit* field) {
            wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
            leave.SetEventObject(field);
            field->ProcessWindowEvent(leave);
        },
    };
    for (const auto& commit : commits) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            changes.clear();
            edit->setDirectory("/elsewhere");
            // Typed by the user (a value set by code is no edit to commit).
            edit->textEdit()->ChangeValue(String());
            edit->textEdit()->WriteText(c.typed);
            commit(edit->textEdit());
            EXPECT_EQ(edit->value(), c.typed);
            EXPECT_EQ(edit->options().directory, c.directory);
            EXPECT_EQ(changes, (std::vector<String>{c.typed}));
        }
    }
    // Setting the path from code emits nothing; clearing it does.
    changes.clear();
    edit->setFileName("/x.cal");
    EXPECT_TRUE(changes.empty());
    edit->clear();
    EXPECT_EQ(changes, (std::vector<String>{""}));
}

TEST_F(FileBrowseEditTest, PathAndFolderRoundTripThroughTheirSettings)
{
    const auto file = edit->fileNameSetting("Dialog/file");
    const auto folder = edit->directorySetting("Dialog/folder");
    EXPECT_EQ(file->key(), "Dialog/file");
    file->apply(Variant(String("/stored/one.cal")));
    folder->apply(Variant(String("/stored")));
    EXPECT_EQ(edit->value(), "/stored/one.cal");
    EXPECT_EQ(edit->text(), "/stored/one.cal");
    EXPECT_EQ(edit->options().directory, "/stored");
    EXPECT_TRUE(changes.empty());
    edit->setDirectory("/other");
    EXPECT_EQ(file->current().toString(), "/stored/one.cal");
    EXPECT_EQ(folder->current().toString(), "/other");
    // Once the edit is gone the properties do nothing.
    edit->Destroy();
    EXPECT_TRUE(file->current().isNull());
    folder->apply(Variant(String("/late")));
}

TEST_F(FileBrowseEditTest, DroppedFileBecomesThePath)
{
    FileBrowseEditDropTarget* target = edit->dropTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(edit->GetDropTarget(), target);
    EXPECT_EQ(target->OnDragOver(1, 1, wxDragCopy), wxDragLink);
    // No names: accepted, nothing changes.
    EXPECT_TRUE(target->OnDropFiles(1, 1, wxArrayString()));
    EXPECT_TRUE(changes.empty());
    wxArrayString names;
    names.Add("/drop/first.cal");
    names.Add("/drop/second.bin");
    EXPECT_TRUE(target->OnDropFiles(1, 1, names));
    EXPECT_EQ(edit->value(), "/drop/first.cal");
    EXPECT_EQ(edit->text(), "/drop/first.cal");
    EXPECT_EQ(changes, (std::vector<String>{"/drop/first.cal"}));
}

TEST(Screenshots, FileBrowseEditWithHistoryInBothThemes)
{
    wxInitAllImageHandlers();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it; the field is made in it.
        korr::testing::ThemeScope theme(mode);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "browse");
        auto* edit = new FileBrowseEdit(frame, "&Browse...");
        edit->setHistory({"/data/cals/one.cal", "/data/cals/two.cal"});
        edit->setFileName("/data/cals/one.cal");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(edit, 0, wxEXPAND | wxALL, 8);
        frame->SetSizer(sizer);
        frame->SetClientSize(360, edit->GetBestSize().y + 16);
        frame->Move(20, 20);
        frame->Show();
        wxImage shot;
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                if (!frame->IsShownOnScreen())
                    return false;
                shot = captureScreen(frame->GetScreenRect());
                return shot.IsOk();
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(
            korr::testing::screenshotPath("file-browse-edit-history-" + look + ".png").string(),
            wxBITMAP_TYPE_PNG);
        // The path and the button's caption read on their grounds; the path
        // is selected in GTK's own entry, in GTK's selection pair (3.8 : 1 in
        // its light variant).
        for (wxWindow* part : edit->GetChildren()) {
            if (!part->IsShown())
                continue;
            const bool native = dynamic_cast<wxTextCtrl*>(part) != nullptr;
            const wxPoint origin = part->GetScreenPosition() - frame->GetScreenPosition();
            EXPECT_TRUE(korr::testing::readsOnItsGround(
                shot, wxRect(origin, part->GetSize()).Deflate(3), native ? 3.0 : 4.5))
                << part->GetClassInfo()->GetClassName();
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}
