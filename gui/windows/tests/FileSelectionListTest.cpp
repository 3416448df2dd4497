// The file selection list: what it takes, drops on the main thread and none
// after the list has gone, the dialog's cancel, the row's browse field.
#include "gui/windows/FileSelectionList.h"

#include "core/models/model/ModelEditorHost.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/frame.h>

#include <string>
#include <vector>

namespace fileselectionlisttest {

using korr::String;
using txcore::FileSelectionList;

std::vector<String> texts(std::initializer_list<const char*> list)
{
    std::vector<String> out;
    for (const char* text : list)
        out.emplace_back(text);
    return out;
}

struct Fixture : ::testing::Test
{
    korr::gui::wx::ProgramGraphicsScope graphics;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "files", wxPoint(10, 10), wxSize(400, 300));

    ~Fixture() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    FileSelectionList* makeList(std::vector<String> patterns)
    {
        return new FileSelectionList(frame, String("/templates"),
                                     String("Conversion Templates (*.cvt)|*.cvt"), patterns);
    }
};

using FileSelectionListTest = Fixture;

TEST_F(FileSelectionListTest, TakesOnlyMatchingPathsAndNoPathTwice)
{
    struct Case
    {
        const char* what;
        std::vector<String> patterns;
        std::vector<String> added;
        std::vector<String> listed;
    };
    const Case cases[] = {
        {"no patterns take nothing", {}, texts({"/a/x.cvt", "/a/y"}), {}},
        {"letters in any case", texts({"*.cvt"}), texts({"/a/B.CVT", "/a/c.cvt", "/a/d.cvtx"}),
         texts({"/a/B.CVT", "/a/c.cvt"})},
        {"any of several patterns, '?' one character", texts({"*.bin", "/fw/v?.hex"}),
         texts({"/fw/a.bin", "/fw/v1.hex", "/fw/v10.hex"}), texts({"/fw/a.bin", "/fw/v1.hex"})},
        {"the same path once", texts({"*"}), texts({"/a/x.cvt", "/a/x.cvt", "/a/X.cvt"}),
         texts({"/a/x.cvt", "/a/X.cvt"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileSelectionList* list = makeList(c.patterns);
        std::vector<String> folders;
        int changes = 0;
        list->folderChosen.connect(list, [&](const String& folder) { folders.push_back(folder); });
        list->changed.connect(list, [&] { ++changes; });
        list->addFiles(c.added);
        EXPECT_EQ(list->paths(), c.listed);
        // The folder of the first path, even when nothing was taken.
        const std::string first = c.added.front().toUtf8();
        EXPECT_EQ(folders, texts({first.substr(0, first.rfind('/')).c_str()}));
        EXPECT_EQ(changes > 0, !c.listed.empty());
        // A second batch of the same adds nothing.
        list->addFiles(c.added);
        EXPECT_EQ(list->paths(), c.listed);
        list->addFiles(std::vector<String>());
        EXPECT_EQ(folders.size(), 2u);
        list->Destroy();
    }
}

TEST_F(FileSelectionListTest, DropsArriveOnTheMainThreadLaterAndNotAfterTheListHasGone)
{
    FileSelectionList* list = makeList(texts({"*.cvt"}));
    ASSERT_NE(list->dropTarget(), nullptr);
    EXPECT_EQ(list->GetName(), "FileSelectionList");
    EXPECT_EQ(list->dropTarget()->OnDragOver(0, 0, wxDragCopy), wxDragLink);
    wxArrayString names;
    names.Add("/t/a.cvt");
    names.Add("/t/b.txt");
    EXPECT_TRUE(list->dropTarget()->OnDropFiles(0, 0, names));
    // Not while the drag runs.
    EXPECT_TRUE(list->paths().empty());
    korr::testing::pumpEvents();
    EXPECT_EQ(list->paths(), texts({"/t/a.cvt"}));

    // Dropped, then the list goes before the main thread gets to it.
    int folders = 0;
    list->folderChosen.connect(frame, [&](const String&) { ++folders; });
    names.Clear();
    names.Add("/t/c.cvt");
    EXPECT_TRUE(list->dropTarget()->OnDropFiles(0, 0, names));
    list->Destroy();
    korr::testing::pumpEvents();
    EXPECT_EQ(folders, 0);
}

TEST_F(FileSelectionListTest, CancellingTheDialogAddsAndEmitsNothing)
{
    FileSelectionList* list = makeList(texts({"*"}));
    int emitted = 0;
    list->folderChosen.connect(list, [&](const String&) { ++emitted; });
    list->changed.connect(list, [&] { ++emitted; });
    std::vector<std::string> seen;
    const korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog& dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(&dialog);
        EXPECT_NE(files, nullptr);
        if (files) {
            seen.push_back(files->GetMessage().utf8_string());
            seen.push_back(files->GetDirectory().utf8_string());
            EXPECT_TRUE(files->HasFlag(wxFD_MULTIPLE));
        }
        return int(wxID_CANCEL);
    });
    list->addWithDialog();
    EXPECT_EQ(seen, (std::vector<std::string>{"Select File", "/templates"}));
    EXPECT_EQ(emitted, 0);
    EXPECT_TRUE(list->paths().empty());
}

TEST_F(FileSelectionListTest, ARowsBrowseFieldShowsItsPathAndTakesTheChosenOne)
{
    struct Host : korr::ModelEditorHost
    {
        int closed = 0;
        void closeEditor(korr::CloseEditorAction) override { ++closed; }
    } host;
    FileSelectionList* list = makeList(texts({"*.cvt"}));
    list->addFiles(texts({"/t/a.cvt"}));
    const korr::ModelIndex row = list->files().index(0, 0);
    wxWindow* editor =
        list->createEditor(list, list->files(), row, korr::ui::ModelEditorStyle(), &host);
    auto* edit = dynamic_cast<korr::gui::wx::AbstractFileBrowseEdit*>(editor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->value(), "/t/a.cvt");
    EXPECT_EQ(edit->options().wildcard, list->wildcard());
    edit->changed.emit(String("/t/other.cvt"));
    EXPECT_EQ(list->paths(), texts({"/t/other.cvt"}));
    EXPECT_EQ(host.closed, 1);
    editor->Destroy();
}

} // namespace fileselectionlisttest
