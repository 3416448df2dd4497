#include "gui/widgets/StringEditorFactory.h"

#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/TextEdit.h"
#include "testing/KeyEvents.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/frame.h>

using namespace korr;
using korr::gui::wx::StringEditorFactory;
using korr::gui::wx::TextEdit;

namespace {

class CellModel : public Model
{
public:
    String text(const ModelIndex&, int role) const override
    {
        return role == DisplayRole ? String(L"start") : String();
    }
    bool setData(const ModelIndex& index, const Variant& value, int role) override
    {
        writes.push_back({index.row(), role, value.toString()});
        return true;
    }

    struct Write
    {
        int row;
        int role;
        String text;
    };
    std::vector<Write> writes;
};

struct EditorFixture
{
    EditorFixture() { model->addRef(); }
    ~EditorFixture()
    {
        model->release();
        frame->Destroy();
    }
    TextEdit* open()
    {
        auto* edit = dynamic_cast<TextEdit*>(
            factory.createEditor(frame, *model, ModelIndex(3, 1), {}, nullptr));
        if (edit)
            edit->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
                ++closes;
                EXPECT_TRUE(e.CanVeto());
            });
        return edit;
    }
    static void type(TextEdit* edit, const char* text)
    {
        edit->SetInsertionPointEnd();
        for (const char* c = text; *c; ++c)
            edit->WriteText(wxString(*c));
    }
    static void loseFocus(TextEdit* edit)
    {
        wxFocusEvent lost(wxEVT_KILL_FOCUS, edit->GetId());
        lost.SetEventObject(edit);
        edit->ProcessWindowEvent(lost);
    }

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "cells");
    CellModel* model = new CellModel;
    StringEditorFactory factory;
    int closes = 0;
};

TEST(StringEditorFactoryTest, StartsWithTheCellTextSelected)
{
    EditorFixture f;
    TextEdit* edit = f.open();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "start");
    EXPECT_TRUE(edit->HasFlag(wxBORDER_NONE));
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 5);
    f.factory.destroyEditor(edit, *f.model, ModelIndex(), {}, nullptr);
}

// Typing writes nothing; the end of the editing writes the text once (Enter,
// or leaving a changed field) and closes the edit.
TEST(StringEditorFactoryTest, WritesTheCellOnceWhenTheEditingEnds)
{
    EditorFixture f;
    TextEdit* edit = f.open();
    ASSERT_NE(edit, nullptr);
    f.type(edit, "12");
    EXPECT_EQ(edit->GetValue(), "start12");
    EXPECT_TRUE(f.model->writes.empty());

    edit->commitOnEnter();
    ASSERT_EQ(f.model->writes.size(), 1u);
    EXPECT_EQ(f.model->writes[0].row, 3);
    EXPECT_EQ(f.model->writes[0].role, DisplayRole);
    EXPECT_EQ(f.model->writes[0].text, "start12");
    EXPECT_EQ(f.closes, 1);

    // Leaving a changed field commits it; leaving it again changes nothing.
    f.type(edit, "!");
    f.loseFocus(edit);
    ASSERT_EQ(f.model->writes.size(), 2u);
    EXPECT_EQ(f.model->writes[1].text, "start12!");
    EXPECT_EQ(f.closes, 2);
    f.loseFocus(edit);
    EXPECT_EQ(f.model->writes.size(), 2u);
    f.factory.destroyEditor(edit, *f.model, ModelIndex(), {}, nullptr);

    // Enter on the text the edit started with closes it without a write.
    TextEdit* unchanged = f.open();
    ASSERT_NE(unchanged, nullptr);
    unchanged->commitOnEnter();
    EXPECT_EQ(f.model->writes.size(), 2u);
    EXPECT_EQ(f.closes, 3);
    f.factory.destroyEditor(unchanged, *f.model, ModelIndex(), {}, nullptr);
}

// Escape puts the starting text back before anyone takes the focus from the
// edit, and an edit the grid releases writes nothing more.
TEST(StringEditorFactoryTest, EscapeAndReleaseWriteNothing)
{
    EditorFixture f;
    TextEdit* edit = f.open();
    ASSERT_NE(edit, nullptr);
    f.type(edit, "99");
    wxKeyEvent escape = korr::testing::keyEvent(wxEVT_CHAR_HOOK);
    escape.m_keyCode = WXK_ESCAPE;
    escape.SetEventObject(edit);
    edit->ProcessWindowEvent(escape);
    EXPECT_EQ(edit->GetValue(), "start");
    f.loseFocus(edit);
    EXPECT_TRUE(f.model->writes.empty());
    f.factory.destroyEditor(edit, *f.model, ModelIndex(), {}, nullptr);

    TextEdit* released = f.open();
    ASSERT_NE(released, nullptr);
    f.type(released, "7");
    f.factory.destroyEditor(released, *f.model, ModelIndex(), {}, nullptr);
    EXPECT_TRUE(f.model->writes.empty());
}

TEST(StringEditorFactoryTest, AModelGoneMeanwhileIsNotWritten)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cells");
    auto* model = new CellModel;
    model->addRef();
    StringEditorFactory factory;
    auto* edit =
        dynamic_cast<TextEdit*>(factory.createEditor(frame, *model, ModelIndex(3, 1), {}, nullptr));
    ASSERT_NE(edit, nullptr);
    model->release();
    EditorFixture::type(edit, "after");
    edit->commitOnEnter();
    CellModel other;
    factory.destroyEditor(edit, other, ModelIndex(), {}, nullptr);
    EXPECT_TRUE(other.writes.empty());
    frame->Destroy();
}

} // namespace
