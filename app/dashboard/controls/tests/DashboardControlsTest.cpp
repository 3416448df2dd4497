// The controls' registration: layouts make each control by its kind name,
// whatever its letter case, and a live control saves under that name.
#include "app/dashboard/controls/ButtonView.h"
#include "app/dashboard/controls/CheckableViews.h"
#include "app/dashboard/controls/ComboBoxView.h"
#include "app/dashboard/controls/DashboardControls.h"
#include "app/dashboard/controls/LabelView.h"
#include "app/dashboard/controls/MediaView.h"
#include "app/dashboard/controls/NumberEditView.h"
#include "app/dashboard/controls/OptionEditorView.h"
#include "app/dashboard/controls/PotView.h"
#include "app/views/ViewRegistry.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace {

using korr::String;

// Makes each dashboard control by its kind name through the shared view registry and checks the
// class and the name that come back. The table pairs a name with an instance of isA, whose
// function pointer lets one loop test another class in each row. The fixture registers the
// controls before the lookups and supplies the frame that parents them.
template <class T>
bool isA(wxWindow* window)
{
    return dynamic_cast<T*>(window) != nullptr;
}

class DashboardControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        txcore::registerDashboardControls();
        frame = new wxFrame(nullptr, wxID_ANY, "controls");
    }
    // Destroy only queues a top-level window for deletion, so the events are pumped to let it go
    // while the images still live.
    void TearDown() override
    {
        frame->Destroy();
        korr::testing::pumpEvents();
    }
    const korr::gui::wx::ProgramGraphicsScope images;
    wxFrame* frame = nullptr;
};

TEST_F(DashboardControlsTest, EachKindNameMakesItsControlInAnyCase)
{
    struct Row
    {
        const char* kind;
        bool (*made)(wxWindow*);
    };
    // The controls of this library, in the order they register.
    const Row rows[] = {
        {"PotView", &isA<txcore::PotView>},
        {"ButtonView", &isA<txcore::ButtonView>},
        {"ComboBoxView", &isA<txcore::ComboBoxView>},
        {"NumberEditView", &isA<txcore::NumberEditView>},
        {"OptionEditorView", &isA<txcore::OptionEditorView>},
        {"LabelView", &isA<txcore::LabelView>},
        {"CheckBoxView", &isA<txcore::CheckBoxView>},
        {"RadioButtonView", &isA<txcore::RadioButtonView>},
        {"ToggleButtonView", &isA<txcore::ToggleButtonView>},
        {"MediaView", &isA<txcore::MediaView>},
    };
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    for (const Row& row : rows) {
        const String kind(row.kind);
        // For the first row the names asked for are "PotView", "potview" and "POTVIEW", and all
        // must give the same class.
        for (const String& asked : {kind, String(kind.Lower()), String(kind.Upper())}) {
            SCOPED_TRACE(asked.ToStdString());
            wxWindow* made = registry.makeView(asked, frame);
            // An assertion that ends the test, since the lines below use the window.
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(row.made(made));
            // The comparison is with the table's spelling, not the one asked for: a control made
            // as "POTVIEW" still saves as "PotView".
            EXPECT_EQ(registry.nameOf(made), kind) << "saved under its kind name";
            // Destroyed at once, or the ten rows with three spellings each would leave thirty
            // controls on the frame.
            made->Destroy();
        }
    }
    EXPECT_EQ(registry.makeView(String("DialView"), frame), nullptr)
        << "the dial's window name is no kind name";
}

} // namespace
