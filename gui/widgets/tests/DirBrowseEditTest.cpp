// The folder field: what the selector and drops leave in the text in single
// and multiple mode, and the commit they cause.
#include "gui/widgets/DirBrowseEdit.h"

#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

class AnsweredDirBrowseEdit : public DirBrowseEdit
{
public:
    using DirBrowseEdit::DirBrowseEdit;

    String answer;
    std::vector<String> askedAt;

protected:
    String selectFolder(const String& start) override
    {
        askedAt.push_back(start);
        return answer;
    }
};

class DirBrowseEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "folders");
        edit = new AnsweredDirBrowseEdit(frame, "...");
        edit->textEdit()->editingFinished.connect([this](const String& t) { commits.push_back(t); });
    }
    void TearDown() override { frame->Destroy(); }

    static wxArrayString names(std::initializer_list<const char*> list)
    {
        wxArrayString out;
        for (const char* n : list)
            out.Add(n);
        return out;
    }

    wxFrame* frame = nullptr;
    AnsweredDirBrowseEdit* edit = nullptr;
    std::vector<String> commits;
};

} // namespace

TEST_F(DirBrowseEditTest, AddedPathsInSingleAndMultipleMode)
{
    struct Case
    {
        bool multiple;
        String before;
        std::vector<String> added;
        String after;
    };
    const Case cases[] = {
        {true, "C:\\a;", {"C:\\b", "C:\\c"}, "C:\\a;C:\\b;C:\\c"},
        {true, "", {"C:\\b"}, "C:\\b"},
        {true, "  /a;;; ", {"/b"}, "/a;/b"},
        {true, "/a", {}, "/a;"},
        {false, "/a", {"/b", "/c"}, "/b"},
        {false, "/a", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " + " + String(std::to_string(c.added.size())));
        commits.clear();
        edit->setMultiple(c.multiple);
        edit->textEdit()->ChangeValue(c.before);
        edit->addPaths(c.added);
        EXPECT_EQ(edit->text(), c.after);
        EXPECT_EQ(commits, (std::vector<String>{c.after}));
    }
}

TEST_F(DirBrowseEditTest, PathsAreTheTextsFoldersWithoutEmptyParts)
{
    edit->textEdit()->ChangeValue(";/a;;/b;");
    EXPECT_EQ(edit->paths(), (std::vector<String>{"/a", "/b"}));
    EXPECT_EQ(edit->path(), "/a");
    edit->textEdit()->ChangeValue("");
    EXPECT_TRUE(edit->paths().empty());
    EXPECT_EQ(edit->path(), "");
}

TEST_F(DirBrowseEditTest, SelectorStartsAtTheTextOrTheDefaultAndCancelChangesNothing)
{
    edit->setDefaultPath("/home");
    EXPECT_FALSE(edit->browse());
    edit->textEdit()->ChangeValue("/data");
    EXPECT_FALSE(edit->browse());
    EXPECT_EQ(edit->askedAt, (std::vector<String>{"/home", "/data"}));
    EXPECT_EQ(edit->text(), "/data");
    EXPECT_TRUE(commits.empty());

    // Chosen: replaces the text, or is appended in multiple mode; committed.
    edit->answer = "/chosen";
    wxCommandEvent click(wxEVT_BUTTON, edit->button()->GetId());
    click.SetEventObject(edit->button());
    edit->button()->ProcessWindowEvent(click);
    EXPECT_EQ(edit->text(), "/chosen");
    edit->setMultiple(true);
    edit->answer = "/more";
    EXPECT_TRUE(edit->browse());
    EXPECT_EQ(edit->text(), "/chosen;/more");
    EXPECT_EQ(commits, (std::vector<String>{"/chosen", "/chosen;/more"}));
}

TEST_F(DirBrowseEditTest, DropsAddEveryNameWhileTheEditLives)
{
    edit->setMultiple(true);
    DirBrowseEditDropTarget* target = edit->dropTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(edit->GetDropTarget(), target);
    EXPECT_EQ(target->OnDragOver(1, 1, wxDragCopy), wxDragLink);
    EXPECT_TRUE(target->OnDropFiles(1, 1, wxArrayString()));
    EXPECT_TRUE(commits.empty());
    EXPECT_TRUE(target->OnDropFiles(1, 1, names({"/x", "/y"})));
    EXPECT_EQ(edit->text(), "/x;/y");

    // A target that outlives its edit accepts and ignores the drop.
    auto* orphan = new DirBrowseEditDropTarget(edit);
    edit->Destroy();
    EXPECT_TRUE(orphan->OnDropFiles(1, 1, names({"/late"})));
    delete orphan;
}
