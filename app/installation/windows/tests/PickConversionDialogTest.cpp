// The conversion template picker: its texts, names and OK state, accepting
// by a double click, and the prompts' choice through the modal loop.
#include "app/installation/windows/PickConversionDialog.h"
#include "app/installation/windows/WxConversionPrompts.h"

#include "app/conversion/ConversionTemplateModel.h"
#include "core/models/model/ModelSelection.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/ModalLoop.h"

#include "gui/widgets/Button.h"
#include <gtest/gtest.h>
#include <wx/stattext.h>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;

ConversionTemplateList pickerCandidates()
{
    return {{"A to B", "/one/ab.cvt", {}, {}}, {"A to B", "/two/other.cvt", {}, {}}};
}

class PickConversionDialogTest : public ::testing::Test
{
protected:
    gw::ProgramGraphicsScope graphics;
};

TEST_F(PickConversionDialogTest, ShowsTheCandidatesAndEnablesOkOnlyWithARow)
{
    auto* dialog = new PickConversionDialog(nullptr, pickerCandidates());
    EXPECT_EQ(dialog->GetTitle(), "Pick Conversion Template");
    EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog->GetMinSize(), wxSize(250, 250));
    EXPECT_EQ(korr::helpIdOf(dialog->grid()), "PickConversionDialog/grid");
    EXPECT_EQ(korr::helpIdOf(dialog->okButton()), "PickConversionDialog/okButton");
    bool label = false, cancel = false;
    for (wxWindow* child : dialog->GetChildren()) {
        label |= korr::helpIdOf(child) == "PickConversionDialog/label";
        cancel |= korr::helpIdOf(child) == "PickConversionDialog/cancelButton";
    }
    EXPECT_TRUE(label);
    EXPECT_TRUE(cancel);

    // Two templates of one name, told apart by their files.
    ASSERT_EQ(dialog->model().rowCount(), 2);
    EXPECT_EQ(dialog->model().text(korr::ModelIndex(0, 0), korr::DisplayRole), "A to B (ab.cvt)");
    EXPECT_EQ(dialog->model().text(korr::ModelIndex(1, 0), korr::DisplayRole),
              "A to B (other.cvt)");

    EXPECT_FALSE(dialog->okButton()->IsEnabled());
    EXPECT_FALSE(dialog->selection());
    dialog->grid()->selectRow(1);
    EXPECT_TRUE(dialog->okButton()->IsEnabled());
    ASSERT_TRUE(dialog->selection());
    EXPECT_EQ(dialog->selection()->path, "/two/other.cvt");
    dialog->grid()->selectRow(-1);
    EXPECT_FALSE(dialog->okButton()->IsEnabled());
    dialog->Destroy();
}

TEST_F(PickConversionDialogTest, DoubleClickAcceptsWithTheRowSelected)
{
    auto* dialog = new PickConversionDialog(nullptr, pickerCandidates());
    int accepted = 0;
    dialog->accepted.connect(dialog, [&] { ++accepted; });
    dialog->grid()->selectRow(0);
    dialog->grid()->doubleClicked.emit(korr::ModelIndex(0, 0));
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(dialog->GetReturnCode(), wxID_OK);
    ASSERT_TRUE(dialog->selection());
    EXPECT_EQ(dialog->selection()->path, "/one/ab.cvt");
    dialog->Destroy();
}

TEST_F(PickConversionDialogTest, PromptsAnswerTheChosenRowOrNone)
{
    struct Case
    {
        const char* what;
        int row;
        int button;
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"OK on the second row", 1, wxID_OK, 1},
        {"Cancel", 1, wxID_CANCEL, std::nullopt},
        {"OK without a row", -1, wxID_OK, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        const gw::ModalRunnerHook::Scope runner([&](wxDialog& d) {
            auto* picker = dynamic_cast<PickConversionDialog*>(&d);
            shown = picker != nullptr;
            if (picker)
                picker->grid()->selectRow(c.row);
            return c.button;
        });
        WxConversionPrompts prompts;
        EXPECT_EQ(prompts.pickTemplate(pickerCandidates()), c.expected);
        EXPECT_TRUE(shown);
    }
}

} // namespace
} // namespace txcore
