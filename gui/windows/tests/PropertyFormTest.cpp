// The property form over small property models: which groups and rows a
// model gives, the empty message, the check box row, the grey looks of
// disabled, read-only and locked properties, the label column's width, the
// two guards, a failed build, and rebuilding only when the rows change.
#include "gui/windows/PropertyForm.h"

#include "core/foundation/base/Exception.h"
#include "core/models/properties/PropertyModel.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/SpinBox.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/widgets/testsupport/FilterApp.h"
#include "gui/windows/CategorySeparator.h"
#include "gui/windows/tests/FakeProperty.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;
using korr::testing::FakeProperty;

namespace {

// Reaches the two protected build steps.
class OpenForm : public PropertyForm
{
public:
    using PropertyForm::PropertyForm;
    // The re-entry test calls build() from a property's onDestroy hook and destroy() from an
    // onCreate hook, so that one step starts while the other is still on the stack.
    void build() { buildControls(); }
    void destroy() { destroyControls(); }
};

// Holds a form in a shown frame over a model that starts empty. Tests fill the model first and
// then call setModel(), which builds the groups they read. The members outlive TearDown(), so the
// model is still there while the frame and its form go.
class PropertyFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "form", wxDefaultPosition, wxSize(500, 600));
        // The form is a child of the frame, which deletes it; both pointers here are plain views
        // and must not be deleted.
        form = new OpenForm(frame);
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroy() on a top-level window defers the deletion, so a round of pending calls follows
        // while the app and the model still exist.
        korr::testing::runPendingCalls(1);
    }
    // Returns the pointer it was given, so that a test can change the property's state or hooks
    // after the model has it. Without a parent the property is at the top level.
    FakeProperty* add(FakeProperty* p, Property* parent = nullptr)
    {
        model.addProperty(p, parent);
        return p;
    }
    // Adds at the top level only; a nested category has to be made by hand and added with its
    // parent.
    PropertyCategory* category(const char* name)
    {
        auto* c = new PropertyCategory(String(name), String(name));
        model.addProperty(c);
        return c;
    }
    // Reads the built heading labels in the form's order, not the model, so a group the form left
    // out is missing here too.
    std::vector<std::string> headings() const
    {
        std::vector<std::string> out;
        for (const auto& group : form->groups())
            out.push_back(group->heading->GetLabel().ToStdString());
        return out;
    }
    std::vector<std::string> labelsOf(int group) const
    {
        std::vector<std::string> out;
        for (const auto& row : form->groups()[std::size_t(group)]->rows)
            out.push_back(row.label ? row.label->GetLabel().ToStdString() : "<none>");
        return out;
    }
    // Delivers the event directly to the form's handler, so its effects are there on return
    // without an event loop.
    void updateUI()
    {
        wxUpdateUIEvent event(form->GetId());
        event.SetEventObject(form);
        form->GetEventHandler()->ProcessEvent(event);
    }

    // Declared first, so that it is constructed before the model and destroyed after it.
    gui::wx::filtertest::ScopedFilterApp app{"propertyform"};
    PropertyModel model;
    wxFrame* frame = nullptr;
    OpenForm* form = nullptr;
};

TEST_F(PropertyFormTest, GroupsComeFromTopLevelPropertiesAndCategoriesWithChildren)
{
    // Alpha and Beta are apart in the model, with two categories between them, yet share the one
    // General group at the front. Engine shows only its direct property: the nested Deep gives
    // neither heading nor row, and Hidden goes with it. Empty has no children and gives no group.
    add(new FakeProperty("a", "Alpha"));
    PropertyCategory* engine = category("Engine");
    add(new FakeProperty("rpm", "Speed"), engine);
    auto* nested = new PropertyCategory("deep", "Deep");
    model.addProperty(nested, engine);
    add(new FakeProperty("hidden", "Hidden"), nested);
    category("Empty");
    add(new FakeProperty("b", "Beta"));
    form->setModel(&model);

    EXPECT_EQ(headings(), (std::vector<std::string>{"General", "Engine"}));
    EXPECT_EQ(labelsOf(0), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(labelsOf(1), (std::vector<std::string>{"Speed"}));
    EXPECT_FALSE(form->emptyMessage()->IsShown());
    EXPECT_EQ(form->groups()[0]->heading->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(form->groups()[1]->heading->GetToolTipText(), "Engine");
    // The rule under each group is one pixel high.
    EXPECT_EQ(form->groups()[1]->separator->GetSize().GetHeight(), 1);
}

TEST_F(PropertyFormTest, OnlyCategoriesGiveNoGeneralGroup)
{
    PropertyCategory* fuel = category("Fuel");
    add(new FakeProperty("inj", "Injector"), fuel);
    form->setModel(&model);
    EXPECT_EQ(headings(), (std::vector<std::string>{"Fuel"}));
}

TEST_F(PropertyFormTest, NothingToShowShowsTheMessage)
{
    category("Empty");
    // The cast gives both list elements the same type, without which the list's type could not be
    // deduced.
    for (PropertyModel* shown : {&model, static_cast<PropertyModel*>(nullptr)}) {
        SCOPED_TRACE(shown ? "model without properties" : "no model");
        form->setModel(shown);
        EXPECT_TRUE(form->groups().empty());
        if (shown) {
            EXPECT_TRUE(form->emptyMessage()->IsShown());
            EXPECT_EQ(form->emptyMessage()->label()->GetLabel(), "No properties");
        }
    }
}

TEST_F(PropertyFormTest, CheckBoxRowHasABlankLabelAndTheBoxInTheEditorColumn)
{
    add(new FakeProperty("on", "Enabled", FakeProperty::Flag, "Switches it on."));
    add(new FakeProperty("name", "Name", FakeProperty::Text, "The name."));
    form->setModel(&model);
    ASSERT_EQ(form->groups().size(), 1u);
    const auto& rows = form->groups()[0]->rows;
    // A row's label and editor can each be null, so they are checked before use.
    ASSERT_TRUE(rows[0].label);
    EXPECT_EQ(rows[0].label->GetLabel(), " ");
    auto* sizer = dynamic_cast<wxGridBagSizer*>(form->GetSizer());
    ASSERT_NE(sizer, nullptr);
    EXPECT_EQ(sizer->GetItemPosition(rows[0].editor.get()).GetCol(), 1);
    EXPECT_EQ(sizer->GetItemPosition(rows[1].label.get()).GetCol(), 0);
    EXPECT_EQ(rows[1].label->GetToolTipText(), "The name.");
    EXPECT_EQ(rows[1].editor->GetToolTipText(), "The name.");
    EXPECT_GE(rows[1].editor->GetMinSize().GetWidth(), 100);
}

TEST_F(PropertyFormTest, ARowWithoutEditorKeepsItsLabel)
{
    // The row stays, with a null editor; code that walks the rows has to test the editor before
    // using it.
    add(new FakeProperty("x", "Shown only", FakeProperty::NoEditor));
    form->setModel(&model);
    const auto& row = form->groups()[0]->rows[0];
    EXPECT_TRUE(row.label);
    EXPECT_FALSE(row.editor);
}

TEST_F(PropertyFormTest, DraggingANumberLabelChangesItsEditor)
{
    add(new FakeProperty("n", "Count", FakeProperty::Number));
    form->setModel(&model);
    const auto& row = form->groups()[0]->rows[0];
    auto* spin = dynamic_cast<SpinBox*>(row.editor.get());
    ASSERT_NE(spin, nullptr);
    Label* label = row.label.get();
    // Events go to the label and not to the spin box, since it is the label that turns the drag
    // into a value change.
    const auto send = [label](wxEventType type, int y) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(2, y));
        event.SetEventObject(label);
        label->GetEventHandler()->ProcessEvent(event);
    };
    // The press sets the drag's start at y 5, the motion goes three pixels up to y 2, and the
    // release at the same y must add nothing: the value ends at 53.
    send(wxEVT_LEFT_DOWN, 5);
    send(wxEVT_MOTION, 2);
    send(wxEVT_LEFT_UP, 2);
    EXPECT_EQ(spin->value(), 53);
}

// The first three flags are set on the property, the last three are the looks expected from them.
// Only a disabled property greys its label and disables its editor; a read-only or locked one
// greys the editor but leaves it enabled.
struct StateCase
{
    const char* name;
    bool enabled, readOnly, locked;
    bool labelGrey, editorGrey, editorEnabled;
};

// The order matters, as one property and one form run through all the cases. The last repeats the
// flags of the first to show that the grey of the locked state is taken back.
const StateCase kStateCases[] = {
    {"plain", true, false, false, false, false, true},
    {"disabled", false, false, false, true, true, false},
    {"read-only", true, true, false, false, true, true},
    {"locked", true, false, true, false, true, true},
    {"enabled again", true, false, false, false, false, true},
};

TEST_F(PropertyFormTest, StatesGreyLabelAndEditorAtTheNextUpdate)
{
    FakeProperty* p = add(new FakeProperty("v", "Value"));
    form->setModel(&model);
    const wxColour grey = systemColour(wxSYS_COLOUR_GRAYTEXT);
    auto& row = form->groups()[0]->rows[0];
    // The normal colours are copied before any state changes, as they are what the labels and
    // editors must return to.
    const wxColour labelColour = row.labelColour;
    const wxColour editorColour = row.editorColour;
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.name);
        p->setEnabled(c.enabled);
        p->readOnly = c.readOnly;
        p->locked = c.locked;
        updateUI();
        EXPECT_EQ(row.label->GetForegroundColour(), c.labelGrey ? grey : labelColour);
        EXPECT_EQ(row.editor->GetForegroundColour(), c.editorGrey ? grey : editorColour);
        // IsThisEnabled() asks for the editor's own flag, so a disabled parent would not affect
        // the answer.
        EXPECT_EQ(row.editor->IsThisEnabled(), c.editorEnabled);
    }
}

// The same states reach the shown form from the idle time alone under the
// program's update-UI mode, where only windows that ask get the events.
TEST_F(PropertyFormTest, StatesFollowThePropertyFromTheIdleTimeUnderTheProgramsMode)
{
    // In force before the form is built and until the test ends.
    const UiUpdateModeScope programMode;
    FakeProperty* p = add(new FakeProperty("v", "Value"));
    form->setModel(&model);
    const wxColour grey = systemColour(wxSYS_COLOUR_GRAYTEXT);
    auto& row = form->groups()[0]->rows[0];
    const wxColour labelColour = row.labelColour;
    const wxColour editorColour = row.editorColour;
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.name);
        p->setEnabled(c.enabled);
        p->readOnly = c.readOnly;
        p->locked = c.locked;
        EXPECT_TRUE(korr::testing::settleUntil(
            [&] {
                // All three looks must hold in the same round. Nothing here calls updateUI(), so a
                // form that does not ask for the events would never meet the condition.
                return row.editor->IsThisEnabled() == c.editorEnabled &&
                       row.label->GetForegroundColour() == (c.labelGrey ? grey : labelColour) &&
                       row.editor->GetForegroundColour() == (c.editorGrey ? grey : editorColour);
            },
            korr::testing::kEventWait, korr::testing::Round::YieldPendingIdle));
    }
}

TEST_F(PropertyFormTest, LabelColumnIsNeverNarrowerThanTheMeasureText)
{
    add(new FakeProperty("a", "A"));
    form->setModel(&model);
    auto* sizer = dynamic_cast<wxGridBagSizer*>(form->GetSizer());
    ASSERT_NE(sizer, nullptr);
    // The sizer's column widths are known only after a layout.
    frame->Layout();
    wxScreenDC dc;
    // Measured in the form's own label font, as another font would give a different least width.
    // The only label is "A", so the measure text decides the column's width.
    dc.SetFont(form->labelFont());
    const int measure = dc.GetTextExtent(PropertyForm::kLabelWidthText).GetWidth();
    ASSERT_FALSE(sizer->GetColWidths().empty());
    EXPECT_GE(sizer->GetColWidths()[0], measure);
    EXPECT_GE(form->GetMinSize().GetWidth(), 264);
}

TEST_F(PropertyFormTest, ReentryThrowsTheGuards)
{
    FakeProperty* p = add(new FakeProperty("a", "A"));
    form->setModel(&model);
    // Building from inside a teardown.
    p->onDestroy = [this] { form->build(); };
    // rebuild() tears down the old row, which runs the hook; build() then throws inside the
    // teardown, and the exception comes out of rebuild().
    try {
        form->rebuild();
        FAIL() << "no guard";
    } catch (const InternalException& e) {
        EXPECT_STREQ(e.what(), "PropertyForm::buildControls() guard");
    }
    // The hook has to go first, because the next rebuild tears down again. That this rebuild
    // passes shows the guard was released when the exception left.
    p->onDestroy = nullptr;
    form->rebuild();

    // Tearing down from inside a build: the build fails and leaves the form
    // empty.
    std::string message;
    add(new FakeProperty("b", "B"))->onCreate = [this, &message] {
        try {
            form->destroy();
        } catch (const InternalException& e) {
            message = e.what();
            // Thrown on so that the build itself fails; swallowed here, it would carry on. The
            // rebuild() below has no handler, so the form must keep this exception to itself.
            throw;
        }
    };
    form->rebuild();
    EXPECT_EQ(message, "PropertyForm::destroyControls() guard");
    // The row of "a" does not survive either: a failed build leaves no partial form.
    EXPECT_TRUE(form->groups().empty());
    EXPECT_EQ(form->GetSizer(), nullptr);
}

TEST_F(PropertyFormTest, RebuildsOnlyWhenTheShownRowsChange)
{
    FakeProperty* p = add(new FakeProperty("a", "A"));
    form->setModel(&model);
    // Kept for its address alone: the same pointer after the value change means that the editor
    // was not replaced.
    wxWindow* editor = form->groups()[0]->rows[0].editor.get();

    // A value change resets the model's views; the editor stays.
    p->setValueText("12");
    EXPECT_EQ(form->groups()[0]->rows[0].editor.get(), editor);
    EXPECT_EQ(p->handedBack, 0);

    add(new FakeProperty("b", "B"));
    // Sent by hand so that the form compares its rows with the model, now two against one. The
    // rebuild gives the old editor of "a" back once, hence the count of 1.
    model.emitReset();
    ASSERT_EQ(form->groups()[0]->rows.size(), 2u);
    EXPECT_EQ(p->handedBack, 1);

    // Here no emitReset() follows: clearing the model is enough for the form to empty itself and
    // show the message.
    model.clear();
    EXPECT_TRUE(form->groups().empty());
    EXPECT_TRUE(form->emptyMessage()->IsShown());
}

TEST_F(PropertyFormTest, ADeadModelLeavesTheFormAlone)
{
    // On the heap and held by a counted pointer, unlike the fixture's model, so that the test can
    // end its life while the form still shows it.
    auto* gone = new PropertyModel;
    RCPtr<PropertyModel> hold(gone);
    gone->addProperty(new FakeProperty("a", "A"));
    form->setModel(gone);
    EXPECT_EQ(form->groups().size(), 1u);
    // Drops the last reference. The form does not keep the model alive and reports null
    // afterwards; `gone` must not be used from here on.
    hold = RCPtr<PropertyModel>();
    EXPECT_EQ(form->model(), nullptr);
    form->rebuild();
    EXPECT_TRUE(form->groups().empty());
}

} // namespace
