// The object view base over real object models: increments from the
// object's attributes at every bind, scaled increments, selection linking,
// keys to selection moves and one-step increments, copy without a model,
// stepping through the objects of a kind with a real session, the notice of
// an object the definition lacks, the colour overlay and the tool bar hook,
// the caption's button, the focus hook and interpolation on a transposed
// view.
#include "app/object_views/MetaModelView.h"

#include "app/calmodel/WeightGrid.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/docking/DockButton.h"
#include "app/docking/DockCaption.h"
#include "app/docking/model/DockedWindowInfo.h"
#include "app/session/testsupport/SessionFixture.h"
#include "app/settings/UserSettings.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Table.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using namespace korr;
using korr::editors_test::MapFixture;

namespace meta_model_view_test {

// A view whose display is its own site selection over the object model.
class TestObjectView : public MetaModelView
{
public:
    explicit TestObjectView(wxWindow* parent) : MetaModelView(parent, "TestObjectView") {}
    SiteSelection& siteSelection() override { return selection; }
    void setSiteSelection(const ModelSelection& other) override
    {
        // Takes the selection without propagating it, so linked views do not send it back and
        // forth. The counter shows how often a view was given one.
        selection.assign(other);
        ++selectionsTaken;
    }
    bool moveSelectionBy(int dx, int dy) override
    {
        // The linked views are told even if the move failed. The other selection overrides here do
        // not propagate, so tests of linking have to go through this one.
        const bool moved = selection.moveBy(dx, dy);
        propagateSelection();
        return moved;
    }
    bool expandSelectionBy(int dx, int dy) override { return selection.extendBy(dx, dy); }
    void collapseSelection() override { selection.collapseToCursor(); }
    bool selectToEdge(int dx, int dy) override { return selection.jumpToEdge(dx, dy); }
    bool expandSelectionToEdge(int dx, int dy) override { return selection.extendToEdge(dx, dy); }
    void setModel(IMetaObjectModel* model) override
    {
        // The selection takes the size of the new model, and without a model it becomes 0 by 0.
        bindModel(model);
        selection.resize(model ? std::uint32_t(model->columnCount()) : 0,
                         model ? std::uint32_t(model->rowCount()) : 0);
    }
    // The object model itself, whatever the orientation says. Setting the flags changes what the
    // base class computes but does not turn the cells here.
    IMetaObjectModel* displayModel() override { return objectModel(); }
    void serialize(Archive&) override {}
    void setPageBackground(const wxColour&) override {}
    int orientation() const override { return flags; }
    void chooseObject() override { ++choices; }
    bool isTableView() const override { return table; }
    void attachOverlay(IMetaObjectModel* proxyOrNull) override { overlayShown = proxyOrNull; }
    String selectedAxisText(int axis) const override { return String("axis %0").arg(axis); }

    SiteSelection selection;
    int selectionsTaken = 0;
    int flags = 0;
    int choices = 0;
    bool table = false;
    IMetaObjectModel* overlayShown = nullptr;
};

// A tool bar that counts what the view tells it.
class CountingToolBar : public wxWindow, public IMetaModelViewToolBar
{
public:
    explicit CountingToolBar(wxWindow* parent) : wxWindow(parent, wxID_ANY) {}
    // The counters only grow, so the tests compare running totals and not single calls.
    void refreshTools() override { ++tools; }
    void refreshValueModes() override { ++valueModes; }
    void setSession(txcore::IViewSession* given) override { session = given; }
    int tools = 0;
    int valueModes = 0;
    txcore::IViewSession* session = nullptr;
};

struct ViewFixture : ::testing::Test
{
    ViewFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "views");
        // The frame is the parent of both views and deletes them, so the fixture never deletes a
        // view itself.
        view = new TestObjectView(frame);
        other = new TestObjectView(frame);
    }
    // Runs before the members are destroyed: the views are gone while the models in the map
    // fixture still exist.
    ~ViewFixture() override { delete frame; }
    double cell(int row, int column)
    {
        // Reads from the model and not through the view, so a test sees what was really stored.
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
    // A step set by hand lasts only until the next bind, even if the model is the same one: 2 goes
    // back to the attribute's 4.
    view->keyboardController().setStep(2.0);
    view->setModel(f.mapModel.get());
    EXPECT_EQ(view->keyboardController().step(), 4.0);
    // Texts that are no integers leave the defaults.
    f.map->setAttribute("small_inc", "four");
    f.map->setAttribute("large_inc", "");
    view->setModel(f.mapModel.get());
    // The result is 1 and 16, not the 4 and 64 of the bind before: a bad text does not keep the
    // old increment.
    EXPECT_EQ(view->keyboardController().step(), 1.0);
    EXPECT_EQ(view->keyboardController().largeStep(), 16.0);
    // The view is attached to the model.
    const auto& views = f.mapModel->getViews();
    EXPECT_NE(std::find(views.begin(), views.end(), view), views.end());
}

TEST_F(ViewFixture, ScaledIncrementsStoreAtLeastOneRawCount)
{
    view->setModel(f.mapModel.get());
    // An increment of 0.3 would be less than one raw count and change nothing, so it is raised to
    // 1 with its sign kept. 5.0 is large enough and passes unchanged.
    EXPECT_EQ(view->incrementFromScaled(0.3), 1.0);
    EXPECT_EQ(view->incrementFromScaled(-0.3), -1.0);
    EXPECT_EQ(view->incrementFromScaled(5.0), 5.0);
    EXPECT_EQ(view->scaledIncrement(3.0), 3.0);
    TestObjectView none(frame);
    // NaN marks that there is no model to scale with. A caller must test for it before using the
    // number.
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
    // Counted after the move, so that only the two edits below are in the difference.
    const int steps = f.history.rowCount();
    // Shift takes the large step and Ctrl the small one, here the defaults: 0 + 16 = 16, then 16 +
    // 1 = 17. Each press is its own entry in the history.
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
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = '+';
    none.GetEventHandler()->ProcessEvent(key);
    // The event stays skipped, so a key the view cannot use goes on to other handlers.
    EXPECT_TRUE(key.GetSkipped());
}

TEST_F(ViewFixture, LinkedViewsShareTheSelection)
{
    // The settings are one instance shared by the whole program. The value is kept here and put
    // back at the end, so that later tests do not depend on this one.
    const bool preference = UserSettings::instance().options().enableLinkSelection;
    view->setModel(f.mapModel.get());
    other->setModel(f.mapModel.get());
    view->setLinkMode(SelectionLinkMode::Enabled);
    other->setLinkMode(SelectionLinkMode::Disabled);
    view->selection.select(ModelIndex(1, 1));
    // dx counts columns and dy rows: from (1, 1) this goes to (1, 2), and the dy move further down
    // goes to (2, 2).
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
    // Changed without telling the view. The answer must follow at once, so the preference is read
    // at the call and not stored when the mode is set.
    UserSettings::instance().options().enableLinkSelection = false;
    EXPECT_FALSE(other->isSelectionLinked());
    UserSettings::instance().options().enableLinkSelection = true;
    EXPECT_TRUE(other->isSelectionLinked());
    UserSettings::instance().options().enableLinkSelection = preference;
}

std::vector<std::string> childIds(const PropertyNode* node)
{
    std::vector<std::string> ids;
    // Looks at direct children only, in their order. Nodes without a property are left out, so the
    // list may be shorter than the number of children.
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
    // front() on an empty vector is undefined, so the test has to stop here if there are no
    // properties.
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "object");
    const PropertyNode* selection = model->findNode("Selection");
    ASSERT_NE(selection, nullptr);
    // One "Selected (Axis n)" per axis of the map.
    EXPECT_EQ(childIds(selection),
              (std::vector<std::string>{"link_selection", "selected", "selected0", "selected1"}));
    const PropertyNode* control = model->findNode("Control");
    ASSERT_NE(control, nullptr);
    std::vector<std::string> expected{"increment_small", "increment_large"};
    // The two real increments depend on the view's own answer. The test checks their place in the
    // order in either case, not which case applies.
    if (view->offersRealIncrements()) {
        expected.push_back("increment_small_real");
        expected.push_back("increment_large_real");
    }
    expected.push_back("increment_real");
    EXPECT_EQ(childIds(control), expected);
    // The selection text both ways.
    view->selection.select(ModelIndex(1, 2));
    const String text = view->selectedText();
    // Cleared in between, so that the site found afterwards can only come from the text.
    view->selection.clear();
    view->setSelectedText(text);
    ASSERT_EQ(view->selection.count(), 1);
    EXPECT_EQ(view->selection.at(0), ModelIndex(1, 2));
}

TEST_F(ViewFixture, TheColourOverlayGoesToTheDisplayThroughTheViewsProxy)
{
    view->setModel(f.mapModel.get());
    const std::unique_ptr<MetaObjectModel> overlay = f.mapOf(4, 3, 0x500);
    overlay->getObject()->setName(String("Overlay"));
    int changes = 0;
    view->overlayChanged.connect([&] { ++changes; });
    auto* bar = new CountingToolBar(view);
    view->setToolBar(bar);
    // Set before the overlay, because the proxy is given the orientation when the overlay is set.
    view->flags = 1;
    view->setOverlayModel(overlay.get());
    // The display gets the view's proxy and not the overlay model, which is only the proxy's
    // source. Without an overlay it gets null.
    EXPECT_EQ(view->overlayShown, &view->overlayProxy());
    EXPECT_EQ(view->overlayProxy().source(), overlay.get());
    EXPECT_EQ(view->overlayProxy().orientation(), 1u);
    EXPECT_EQ(view->overlayObject(), overlay->getObject());
    EXPECT_EQ(view->overlayObjectName(), String("Overlay"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bar->tools, 1);
    // The same object again changes nothing; none clears it.
    view->setOverlayModel(overlay.get());
    EXPECT_EQ(changes, 1);
    view->setOverlayModel(nullptr);
    EXPECT_EQ(view->overlayShown, nullptr);
    EXPECT_EQ(view->overlayObject(), nullptr);
    EXPECT_TRUE(view->overlayObjectName().empty());
    EXPECT_EQ(changes, 2);
    // The value mode goes to the proxy, and the tool bar follows.
    view->setValueMode(ValueMode::Value);
    EXPECT_EQ(bar->valueModes, 1);
    // A bind updates the tool bar; a destroyed tool bar is no longer told.
    view->setModel(f.mapModel.get());
    // The running total: one refresh for setting the overlay, none for the same one again, one for
    // clearing it and one for the bind. The value modes have one from setValueMode and one from
    // the bind.
    EXPECT_EQ(bar->tools, 3);
    EXPECT_EQ(bar->valueModes, 2);
    // A child window is deleted at once by Destroy. If the view kept its pointer, the bind below
    // would call into a deleted tool bar.
    bar->Destroy();
    EXPECT_EQ(view->viewToolBar(), nullptr);
    view->setModel(f.mapModel.get());
}

TEST_F(ViewFixture, TheCaptionOffersOneButtonToChooseTheObject)
{
    auto tab = makeRC<txcore::DockedWindowInfo>();
    // A button left in the tab from before. The count stays 1 below, so the view replaces the list
    // instead of adding to it, and the tooltip shows which button remained.
    tab->buttons.emplace_back(makeRC<txcore::DockButton>(gui::wx::Icon(), [] {}).get());
    view->setDockedWindow(nullptr, tab.get());
    ASSERT_EQ(tab->buttons.size(), 1u);
    auto* button = dynamic_cast<txcore::DockButton*>(tab->buttons[0].get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->tooltip(), String("Select new object to display in this view"));
    // No caption lays the button out here, so it gets its rectangle by hand. The release at (4, 4)
    // then falls inside it and counts as a click.
    button->setRect(wxRect(0, 0, 16, 16));
    button->press();
    button->release(wxPoint(4, 4));
    EXPECT_EQ(view->choices, 1);
}

TEST_F(ViewFixture, InterpolationExchangesRowsAndColumnsOnATransposedView)
{
    // Row 0 from 0 to 30 across, column 0 from 0 to 200 down.
    view->setModel(f.mapModel.get());
    // Writes straight to the model, in the model's own rows and columns, so the transposed view
    // plays no part in the starting values.
    const auto set = [&](int row, int column, double value) {
        f.mapModel->setScaled(vellora::Var::ofDouble(value), f.mapModel->makeIndex(row, column), 2);
    };
    set(0, 0, 0);
    set(0, 2, 20);
    set(2, 0, 40);
    set(2, 2, 60);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            view->selection.select(ModelIndex(r, c));
    view->selection.updateWeights();
    // Mode 1 (rows as the user sees them) is the model's mode 2 here.
    view->flags = 1;
    const int steps = f.history.rowCount();
    // The whole block is one entry in the history, however many cells it changes.
    view->interpolate(1);
    EXPECT_EQ(f.history.rowCount(), steps + 1);
    // Down the columns: 20 between 0 and 40, 40 between 20 and 60; row 0
    // is not interpolated across.
    EXPECT_EQ(cell(1, 0), 20.0);
    EXPECT_EQ(cell(1, 2), 40.0);
    // Interpolating across row 0 would have put 10 here, halfway between 0 and 20. The 0 shows
    // that rows and columns were exchanged.
    EXPECT_EQ(cell(0, 1), 0.0);
}

// The script call resets the capture of the log map the view shows: the
// gathered weights go to 0, the averages stay; without a model it does
// nothing.
TEST_F(ViewFixture, TheLogMapCaptureResetClearsTheGatheredWeights)
{
    vellora::LogMap* logMap = f.vdf.createLogMap();
    logMap->setName("Lambda Log");
    logMap->setBaseMap(f.map);
    logMap->setLoggedParameter(f.xChannel);
    // All 4 by 3 cells start from a known state. The one at x 2, y 1 then gets an average and a
    // weight that can be told apart after the reset.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            f.cal.setLogMapCell(*logMap, x, y, 0.0f, 0.0f, 0);
    f.cal.setLogMapCell(*logMap, 2, 1, 12.5f, 3.0f, 0);
    MetaObjectModel logModel(logMap, &f.session);
    // The reset needs the handler of a log map. Without this check a model that has none would
    // only show up as a wrong weight.
    ASSERT_NE(logModel.getLogMapHandler(), nullptr);

    float value = 0.0f;
    float weight = 0.0f;
    view->setModel(&logModel);
    view->resetLogMapCapture();
    // The weight variable already starts at 0, so the check below means something only if the cell
    // was really read.
    ASSERT_TRUE(f.cal.logMapCell(*logMap, 2, 1, value, weight));
    EXPECT_EQ(value, 12.5f);
    EXPECT_EQ(weight, 0.0f);
    // The model is local and ends with this test, while the view lives until the fixture is
    // destroyed. The view has to let go of it first.
    view->setModel(nullptr);
    view->resetLogMapCapture();
}

TEST_F(ViewFixture, PicturesOfTheCaptionWithTheObjectButton)
{
    // wxWidgets keeps the handlers in a global list and owns them, so the PNG handler is added
    // only if it is not there yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const gui::wx::ProgramGraphicsScope images;
    for (const int scale : {100, 150})
        for (const int mode : {0, 1}) {
            // Theme and scale are set before the panel and caption are created and stay in force
            // until the end of the pass, after the panel is gone.
            korr::testing::ThemeScope theme(mode);
            korr::testing::DisplayScale display(scale);
            auto tab = makeRC<txcore::DockedWindowInfo>();
            view->setDockedWindow(nullptr, tab.get());
            // The width follows the scale, 260 at 100 and 390 at 150, while the height stays at
            // 40.
            auto* shown =
                new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(260 * scale / 100, 40));
            auto* caption = new txcore::DockCaption(shown, String("fuel"), nullptr);
            std::vector<RCPtr<txcore::DockButton>> buttons;
            // The tab holds its buttons under a base type, but the caption wants dock buttons,
            // hence the cast.
            for (const auto& b : tab->buttons)
                buttons.emplace_back(dynamic_cast<txcore::DockButton*>(b.get()));
            caption->setExtraButtons(buttons);
            auto* column = new wxBoxSizer(wxVERTICAL);
            column->Add(caption, 0, wxEXPAND);
            shown->SetSizer(column);
            shown->Layout();
            frame->Show();
            // Pending events have to run before the caption is asked for its visible buttons or
            // drawn.
            korr::testing::settle();
            // Has to stop the test on failure, since the next line takes the first button without
            // looking.
            ASSERT_EQ(caption->visibleButtons().size(), 1u);
            EXPECT_TRUE(caption->visibleButtons()[0]->currentBitmap(caption).IsOk());
            wxBitmap shot;
            gui::wx::renderWindowToBitmap(shown, shot, 24);
            // Mode and scale are part of the name, as in object_view_caption_dark_150.png, so the
            // four pictures do not overwrite one another.
            const std::string name = std::string("object_view_caption_") +
                                     (mode ? "dark_" : "light_") + std::to_string(scale) + ".png";
            EXPECT_TRUE(shot.ConvertToImage().SaveFile(korr::testing::screenshotPath(name).string(),
                                                       wxBITMAP_TYPE_PNG));
            // The panel goes before the tab and the theme of this pass do, and the next pass
            // starts without it.
            shown->Destroy();
            korr::testing::settle();
        }
}

class ObjectSteppingTest : public sessiontest::SessionTest
{};

TEST_F(ObjectSteppingTest, FocusMakesTheObjectCurrentAndTheSessionGivesTheOverlayLists)
{
    vellora::Table* t = vdf->createTable();
    t->setName(String("T"));
    t->setDataType(11);
    t->setAddress(sessiontest::kCalStart + 0x20, 1);
    t->xAxis().setCount(4);
    session = makeSession();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "focus");
    auto* view = new TestObjectView(frame);
    auto* bar = new CountingToolBar(view);
    view->setToolBar(bar);
    view->setSession(session.get());
    EXPECT_EQ(bar->session, session.get());
    // A map view: maps, log maps, log-map targets and "User".
    EXPECT_EQ(view->overlayLists().size(), 4u);
    view->table = true;
    // The kind of view is read when the session is set. Changing the flag alone does not rebuild
    // the lists, so the same session is given again.
    view->setSession(session.get());
    EXPECT_EQ(view->overlayLists().size(), 1u);
    view->setModel(session->metaObjectModel(t));
    // Binding a model does not make its object the current one. Only the focus hook does, so a
    // view that merely shows an object leaves the session alone.
    EXPECT_EQ(session->currentObject(), nullptr);
    view->onViewFocused();
    EXPECT_EQ(session->currentObject(), t);
    // The overlay of an object goes through the session's model of it.
    view->showOverlayObject(t);
    // The session must hand out the same model for the same object at both calls, as the
    // comparison is by pointer.
    EXPECT_EQ(view->overlayProxy().source(), session->metaObjectModel(t));
    view->showOverlayObject(nullptr);
    EXPECT_EQ(view->overlayProxy().source(), nullptr);
    view->setSession(nullptr);
    EXPECT_TRUE(view->overlayLists().empty());
    // This fixture does not own the frame. It is deleted by hand while the session, whose model
    // the view still shows, exists.
    delete frame;
}

TEST_F(ObjectSteppingTest, StepsWrapBothWaysThroughTheObjectsOfAKind)
{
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
    // Neither session nor model is set yet, so there is no list of objects to step through.
    EXPECT_FALSE(view->canStepObject());
    view->setSession(session.get());
    // Starts at the last table, so that a single step forward already has to wrap: 2 + 1 = 3
    // becomes 0, and 0 - 1 becomes 2.
    view->setModel(session->metaObjectModel(tables[2]));
    ASSERT_TRUE(view->canStepObject());
    view->stepObject(1);
    EXPECT_EQ(view->metaObject(), tables[0]);
    view->stepObject(-1);
    EXPECT_EQ(view->metaObject(), tables[2]);
    // A step may be larger than one: from 2 back by 2 is 0, without wrapping.
    view->stepObject(-2);
    EXPECT_EQ(view->metaObject(), tables[0]);
    // The text is made from the current object and the definition's name, and can be asked for
    // while the notice is not shown.
    EXPECT_EQ(view->unavailableText(), String("T0 is not available for ") + vdf->name());
    view->setObjectAvailable(false);
    EXPECT_TRUE(view->unavailableNoticeShown());
    view->setObjectAvailable(true);
    EXPECT_FALSE(view->unavailableNoticeShown());
    delete frame;
}

} // namespace meta_model_view_test
