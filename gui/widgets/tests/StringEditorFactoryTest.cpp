#include "gui/widgets/StringEditorFactory.h"

#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/TextEdit.h"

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

TEST(StringEditorFactoryTest, EditsTheCellTextAndClosesOnCommit)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cells");
    auto* model = new CellModel;
    model->addRef();
    StringEditorFactory factory;
    auto* edit =
        dynamic_cast<TextEdit*>(factory.createEditor(frame, *model, ModelIndex(3, 1), {}, nullptr));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetValue(), "start");
    EXPECT_TRUE(edit->HasFlag(wxBORDER_NONE));
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 5);

    edit->SetValue("next");
    ASSERT_EQ(model->writes.size(), 1u);
    EXPECT_EQ(model->writes[0].row, 3);
    EXPECT_EQ(model->writes[0].role, DisplayRole);
    EXPECT_EQ(model->writes[0].text, "next");

    int closes = 0;
    edit->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        ++closes;
        EXPECT_TRUE(e.CanVeto());
    });
    edit->commitOnEnter();
    EXPECT_EQ(closes, 1);
    // Typing and leaving the field ends the editing too.
    edit->SetInsertionPointEnd();
    edit->WriteText("!");
    ASSERT_EQ(model->writes.size(), 2u);
    EXPECT_EQ(model->writes[1].text, "next!");
    wxFocusEvent lost(wxEVT_KILL_FOCUS, edit->GetId());
    lost.SetEventObject(edit);
    edit->ProcessWindowEvent(lost);
    EXPECT_EQ(closes, 2);

    // A model gone meanwhile is no longer written.
    model->release();
    edit->SetValue("after");
    CellModel other;
    factory.destroyEditor(edit, other, ModelIndex(), {}, nullptr);
    frame->Destroy();
}

} // namespace
