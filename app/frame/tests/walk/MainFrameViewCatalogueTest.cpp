// The view catalogue on a real main frame connected to the in-process
// simulator: the session's catalogue holds the simulated unit's map under
// All > Maps, the map's "Grid" entry docks the map's grid panel on the
// current work page through the work pages' catalogue host, and a
// channel's entry opens a channel list holding the channel. Every view
// class a catalogue kind makes that the program has is registered under the
// name the catalogue asks for.
#include "app/dashboard/BitmapPanelBase.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/graphs/CalibrationViews.h"
#include "app/grids/GridPanels.h"
#include "app/item_lists/ParameterGridPanel.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/DockingViewClasses.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "app/workspace/ViewCatalogueHost.h"
#include "app/workspace/Views.h"
#include "core/foundation/values/Variant.h"

#include <gtest/gtest.h>

namespace mainframeviewcataloguetest {

using korr::String;

class MainFrameViewCatalogueTest : public walkframe::SimulatedFrameTest
{};

txcore::AbstractViewItem* childNamed(txcore::AbstractViewItem* parent, const char* name)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        txcore::AbstractViewItem* child = parent->childAt(i).get();
        if (child->name() == String(name))
            return child;
    }
    return nullptr;
}

TEST_F(MainFrameViewCatalogueTest, AMapsGridEntryDocksItsGridOnTheWorkPage)
{
    // As start-up: the views and the catalogue's classes registered, the
    // catalogue's host over the frame's current page and session.
    korr::registerCalibrationViews();
    txcore::registerViewCatalogueClasses();
    txcore::ViewCatalogueHost host(
        [this]() -> txcore::IWorkPage* {
            return frame && frame->documentPanel() ? frame->documentPanel()->currentWorkPage()
                                                   : nullptr;
        },
        [this]() -> korr::ISession* { return frame ? frame->session() : nullptr; });
    const txcore::ViewCatalogueHostHook::Scope installed(&host);

    ASSERT_TRUE(connectByToolBar());
    txcore::Session* session = frame->session();
    vellora::MetaObject* map = session->vdf()->findItem(String("fuel"));
    ASSERT_NE(map, nullptr);
    txcore::MainDocumentPanel* documents = frame->documentPanel();
    txcore::IWorkPage* page = documents->addWorkPage(String("Catalogue"));
    ASSERT_NE(page, nullptr);
    documents->selectPage(documents->findPage(korr::Variant(String("Catalogue"))));
    ASSERT_EQ(documents->currentWorkPage(), page);

    txcore::ViewItemModel* catalogue = session->viewItemModel();
    ASSERT_NE(catalogue, nullptr);
    ASSERT_NE(catalogue->definitionFolder(), nullptr) << "no catalogue for the unit";
    txcore::AbstractViewItem* entry =
        childNamed(childNamed(catalogue->allFolder(), "Maps"), "fuel");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->object(), map);
    txcore::AbstractViewItem* grid = childNamed(entry, "Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectAxisCount(), 2);

    txcore::DockComponent* window = grid->openInCurrentPage(session);
    korr::testing::pumpEvents();
    ASSERT_NE(window, nullptr) << "the Grid entry docked nothing";
    auto* panel = dynamic_cast<korr::MapGridPanel*>(
        txcore::Views::findView(String("MapGridPanel"), map, page));
    ASSERT_NE(panel, nullptr) << "the Grid entry made no map grid panel on the page";
    EXPECT_EQ(panel->objectModel(), session->metaObjectModel(map));

    // A channel's entry opens a channel list holding the channel.
    txcore::AbstractViewItem* rpm =
        childNamed(childNamed(catalogue->allFolder(), "Channels"), "RPM");
    ASSERT_NE(rpm, nullptr);
    txcore::DockComponent* list = rpm->openInCurrentPage(session);
    korr::testing::pumpEvents();
    ASSERT_NE(list, nullptr) << "the channel's entry docked no channel list";
    txcore::ParameterGridPanel* channels = nullptr;
    page->forEachView([&](wxWindow* view) {
        if (auto* found = dynamic_cast<txcore::ParameterGridPanel*>(view))
            channels = found;
    });
    ASSERT_NE(channels, nullptr);
    ASSERT_NE(channels->model(), nullptr);
    EXPECT_EQ(channels->model()->itemCount(), 1);
}

// The view classes of the catalogue's kinds; `landed` marks those the
// program has (later views add theirs here).
TEST(ViewCatalogueClasses, EveryLandedClassIsRegisteredUnderItsName)
{
    txcore::registerDockingViewClasses();
    korr::registerCalibrationViews();
    txcore::registerBitmapView();
    using Kind = txcore::CatalogueViewKind;
    const struct
    {
        Kind kind;
        const char* viewClass;
        bool landed;
    } rows[] = {
        {Kind::AspectSelector, "AspectSelectorView", false},
        {Kind::Audit, "AuditView", false},
        {Kind::Button, "ButtonView", false},
        {Kind::CheckBox, "CheckBoxView", false},
        {Kind::RadioButton, "RadioButtonView", false},
        {Kind::ToggleButton, "ToggleButtonView", false},
        {Kind::Dial, "PotView", false},
        {Kind::GroupPanel, "GroupPanel", true},
        {Kind::Image, "BitmapView", true},
        {Kind::Label, "LabelView", false},
        {Kind::Media, "MediaView", false},
        {Kind::Notes, "NotesView", false},
        {Kind::NumberEdit, "NumberEditView", false},
        {Kind::OptionEditor, "OptionEditorView", false},
        {Kind::OptionsFullList, "OptionsFullGridPanel", true},
        {Kind::Sequencer, "SequencerView", false},
        {Kind::SignalGenerator, "SignalGenView", false},
        {Kind::TachoGauge, "TachoView", false}, // registered by the dashboard's gauges
        {Kind::BarGauge, "BarView", false},
        {Kind::NumberGauge, "NumberView", false},
        {Kind::Scope, "ScopePanel", false},
        {Kind::Slice, "MapSliceView", true},
        {Kind::SiteTarget, "MapSiteTargetView", true},
    };
    const korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    for (const auto& row : rows) {
        EXPECT_EQ(std::string(txcore::catalogueViewClass(row.kind).viewClass), row.viewClass);
        if (row.landed)
            EXPECT_TRUE(registry.isRegistered(String(row.viewClass))) << row.viewClass;
    }
    // The lists the catalogue's channel and option entries open.
    for (const char* list : {"ParameterGridPanel", "OptionSelectGridPanel"})
        EXPECT_TRUE(registry.isRegistered(String(list))) << list;
}

} // namespace mainframeviewcataloguetest
