// The object view base over real object models: increments from the
// object's attributes at every bind, scaled increments, selection linking,
// keys to selection moves and one-step increments, copy without a model,
// stepping through the objects of a kind with a real session, and the
// notice of an object the definition lacks.
#include "app/editors/MetaModelView.h"

#include "app/calmodel/WeightGrid.h"
#include "app/editors/tests/EditorTestFixtures.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/settings/UserSettings.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/Table.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace korr;
using korr::editors_test::MapFixture;

namespace meta_model_view_test {

// A view whose display is its own site selection over the object model.
class TestObjectView : public MetaModelView
{
public:
    explicit TestObjectView(wxWindow* parent) : MetaModelView(parent, "TestObjectView") {}
    SiteSelection& siteSelection() override { return selection; }
    // Counts each takeover, so a test can tell whether a linked view was really handed a
    // selection, not just what it holds now.
    void setSiteSelection(const ModelSelection& other) override
    {
        selection.assign(other);
        ++selectionsTaken;
    }
    // Of the overrides that change the selection, this is the one that passes it on to linked
    // views, and it does so even when the move was refused. A linking test therefore has to move
    // through here; extending or jumping to an edge would reach no other view.
    bool moveSelectionBy(int dx, int dy) override
    {
        const bool moved = selection.moveBy(dx, dy);
        propagateSelection();
        return moved;
    }
    bool expandSelectionBy(int dx, int dy) override { return selection.extendBy(dx, dy); }
    void collapseSelection() override { selection.collapseToCursor(); }
    bool selectToEdge(int dx, int dy) override { return selection.jumpToEdge(dx, dy); }
    bool expandSelectionToEdge(int dx, int dy) override { return selection.extendToEdge(dx, dy); }
    // Binds first, then sizes the selection to the model. resize takes columns before rows, the
    // reverse of ModelIndex, which is row first. A null model leaves a selection of 0 by 0.
    void setModel(IMetaObjectModel* model) override
    {
        bindModel(model);
        selection.resize(model ? std::uint32_t(model->columnCount()) : 0,
                         model ? std::uint32_t(model->rowCount()) : 0);
    }
    // The display is the object model itself, so an index in the selection is also the index of
    // the object's cell.
    IMetaObjectModel* displayModel() override { return objectModel(); }
    void serialize(Archive&) override {}
    void setPageBackground(const wxColour&) override {}

    SiteSelection selection;
    int selectionsTaken = 0;
};

// Both views are children of the frame, so deleting it deletes them. The destructor body runs
// before the members are destroyed, so the views go while the models in f still exist.
struct ViewFixture : ::testing::Test
{
    ViewFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "views");
        view = new TestObjectView(frame);
        other = new TestObjectView(frame);
    }
    ~ViewFixture() override { delete frame; }
    // Reads the value from the model and not through the view, so a check sees what was stored.
    double cell(int row, int column)
    {
        return f.mapModel->getScaled(f.mapModel->makeIndex(row, column), nullptr).toDouble();
    }
    MapFixture f;
    wxFrame* frame;
    TestObjectView* view;
    TestObjectView* other;
};

TEST_F(ViewFixture, IncrementsComeFromTheObjectAtEveryBind)
{
    f.map->setAttribute("small_inc", "4");
    f.map->setAttribute("large_inc", "64");
    view->setModel(f.mapModel.get());
    EXPECT_EQ(view->keyboardController().step(), 4.0);
    EXPECT_EQ(view->keyboardController().largeStep(), 64.0);
    // A step set by hand lasts only until the next bind: binding the same model again takes 4 from
    // the attribute over this 2.
    view->keyboardController().setStep(2.0);
    view->setModel(f.mapModel.get());
    EXPECT_EQ(view->keyboardController().step(), 4.0);
    // Texts that are no integers leave the defaults.
    f.map->setAttribute("small_inc", "four");
    f.map->setAttribute("large_inc", "");
    view->setModel(f.mapModel.get());
    EXPECT_EQ(view->keyboardController().step(), 1.0);
    EXPECT_EQ(view->keyboardController().largeStep(), 16.0);
    // The view is attached to the model.
    const auto& views = f.mapModel->getViews();
    EXPECT_NE(std::find(views.begin(), views.end(), view), views.end());
}

// An increment of 0.3 would be less than one raw count here, so it is raised to 1 and keeps its
// sign, while 5.0 is already large enough and passes unchanged. A view without a model answers
// NaN, which a caller has to test with isnan because it compares equal to nothing.
TEST_F(ViewFixture, ScaledIncrementsStoreAtLeastOneRawCount)
{
    view->setModel(f.mapModel.get());
    EXPECT_EQ(view->incrementFromScaled(0.3), 1.0);
    EXPECT_EQ(view->incrementFromScaled(-0.3), -1.0);
    EXPECT_EQ(view->incrementFromScaled(5.0), 5.0);
    EXPECT_EQ(view->scaledIncrement(3.0), 3.0);
    TestObjectView none(frame);
    EXPECT_TRUE(std::isnan(none.incrementFromScaled(0.3)));
}

TEST_F(ViewFixture, KeysMoveAndStepOneUndoStepAtATime)
{
    view->setModel(f.mapModel.get());
    view->selection.select(ModelIndex(0, 0));
    view->selection.setCursor(ModelIndex(0, 0));
    view->selection.updateWeights();
    GridKeyDispatcher& keys = view->keyboardController();
    EXPECT_TRUE(keys.dispatch(WXK_RIGHT, 0, 0, false));
    EXPECT_EQ(view->selection.at(0), ModelIndex(0, 1));
    // Counted after the cursor move, so the difference at the end covers the two value changes
    // alone.
    const int steps = f.history.rowCount();
    // Shift takes the large default step and Ctrl the small one: the cell goes from 0 to 16, then
    // to 17, and each key adds one history row of its own.
    EXPECT_TRUE(keys.dispatch('+', GridKeyDispatcher::kShift, 0, false));
    EXPECT_EQ(cell(0, 1), 16.0);
    EXPECT_TRUE(keys.dispatch('+', GridKeyDispatcher::kCtrl, 0, false));
    EXPECT_EQ(cell(0, 1), 17.0);
    EXPECT_EQ(f.history.rowCount(), steps + 2);
    EXPECT_TRUE(keys.dispatch(WXK_ESCAPE, 0, 0, false));
    EXPECT_TRUE(view->selection.isEmpty());
    // Without a model nothing is written and copy does nothing.
    TestObjectView none(frame);
    none.copy();
    // This key goes through the window's event handling instead of straight to the dispatcher. A
    // skipped event shows that the view left the key for others to handle.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = '+';
    none.GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(key.GetSkipped());
}

TEST_F(ViewFixture, LinkedViewsShareTheSelection)
{
    // The settings are shared by the whole process, so the preference is kept and put back at the
    // end. The checks are EXPECTs, which do not leave the test, so the last line is reached even
    // after a failure.
    const bool preference = UserSettings::instance().options().enableLinkSelection;
    view->setModel(f.mapModel.get());
    other->setModel(f.mapModel.get());
    view->setLinkMode(SelectionLinkMode::Enabled);
    other->setLinkMode(SelectionLinkMode::Disabled);
    view->selection.select(ModelIndex(1, 1));
    // The first argument is the column step: (1, 1) becomes (1, 2). The other view has linking
    // disabled and must take nothing.
    view->moveSelectionBy(1, 0);
    EXPECT_EQ(other->selectionsTaken, 0);
    // Linked now: it takes the other's selection at once and follows it.
    other->setLinkMode(SelectionLinkMode::Enabled);
    EXPECT_EQ(other->selectionsTaken, 1);
    EXPECT_EQ(other->selection.at(0), ModelIndex(1, 2));
    view->moveSelectionBy(0, 1);
    EXPECT_EQ(other->selection.at(0), ModelIndex(2, 2));
    // Default follows the preference.
    other->setLinkMode(SelectionLinkMode::Default);
    UserSettings::instance().options().enableLinkSelection = false;
    // The mode stays Default while the preference changes, so the answer has to follow the setting
    // as it is now, not as it was when the mode was set.
    EXPECT_FALSE(other->isSelectionLinked());
    UserSettings::instance().options().enableLinkSelection = true;
    EXPECT_TRUE(other->isSelectionLinked());
    UserSettings::instance().options().enableLinkSelection = preference;
}

// Lists direct children only, in order, and passes over nodes that hold no property.
std::vector<std::string> childIds(const PropertyNode* node)
{
    std::vector<std::string> ids;
    for (const auto& child : node->children)
        if (Property* property = child->property.get())
            ids.push_back(property->id().toUtf8());
    return ids;
}

TEST_F(ViewFixture, PropertiesInTheirOrderAndKeys)
{
    view->setModel(f.mapModel.get());
    const auto model = view->propertyModel();
    const PropertyNode* root = model->root();
    const std::vector<std::string> top = childIds(root);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "object");
    const PropertyNode* selection = model->findNode("Selection");
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(childIds(selection), (std::vector<std::string>{"link_selection", "selected"}));
    const PropertyNode* control = model->findNode("Control");
    ASSERT_NE(control, nullptr);
    std::vector<std::string> expected{"increment_small", "increment_large"};
    // The real increments depend on the view; where offered, they stand between the raw increments
    // and increment_real, which stays last.
    if (view->offersRealIncrements()) {
        expected.push_back("increment_small_real");
        expected.push_back("increment_large_real");
    }
    expected.push_back("increment_real");
    EXPECT_EQ(childIds(control), expected);
    // The selection text both ways.
    view->selection.select(ModelIndex(1, 2));
    const String text = view->selectedText();
    // Cleared first, so that the one selected cell found afterwards can only come from the text.
    view->selection.clear();
    view->setSelectedText(text);
    ASSERT_EQ(view->selection.count(), 1);
    EXPECT_EQ(view->selection.at(0), ModelIndex(1, 2));
}

class ObjectSteppingTest : public sessiontest::SessionTest
{};

TEST_F(ObjectSteppingTest, StepsWrapBothWaysThroughTheObjectsOfAKind)
{
    // T0, T1 and T2 are put in the definition before the session is made from it, at offsets 0x20,
    // 0x28 and 0x30.
    std::vector<vellora::Table*> tables;
    for (int i = 0; i < 3; ++i) {
        vellora::Table* t = vdf->createTable();
        t->setName(String("T" + std::to_string(i)));
        t->setDataType(11);
        t->setAddress(sessiontest::kCalStart + 0x20 + std::uint32_t(i) * 8, 1);
        t->xAxis().setCount(4);
        tables.push_back(t);
    }
    session = makeSession();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "step");
    auto* view = new TestObjectView(frame);
    // With neither session nor model there is nothing to step through.
    EXPECT_FALSE(view->canStepObject());
    view->setSession(session.get());
    view->setModel(session->metaObjectModel(tables[2]));
    ASSERT_TRUE(view->canStepObject());
    // Starts at T2, the last of three: one step on wraps to T0, one back wraps to T2 again, and
    // two back from there reach T0 without wrapping.
    view->stepObject(1);
    EXPECT_EQ(view->metaObject(), tables[0]);
    view->stepObject(-1);
    EXPECT_EQ(view->metaObject(), tables[2]);
    view->stepObject(-2);
    EXPECT_EQ(view->metaObject(), tables[0]);
    EXPECT_EQ(view->unavailableText(), String("T0 is not available for ") + vdf->name());
    view->setObjectAvailable(false);
    EXPECT_TRUE(view->unavailableNoticeShown());
    view->setObjectAvailable(true);
    EXPECT_FALSE(view->unavailableNoticeShown());
    delete frame;
}

} // namespace meta_model_view_test
