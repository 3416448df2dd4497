/*
 * Each test gets a live explorer panel over a filled definition. SetUp names the definition's
 * objects first, then registers the catalogue classes, ties manager, session and catalogue
 * together, and only then builds the windows and shows the session in the panel. Requests for
 * views end in RecordingHost, which appends an AskedView and returns null, so a test reads
 * host.asked instead of looking for a new window. The fixture's members depend on their order of
 * declaration, because several hold pointers to earlier ones or install hooks that last as long as
 * they do.
 */
#pragma once
// What the view explorer's tests share: a small definition (two options, two
// channels, a table, two maps), the sessions of the catalogue and of the
// object models over it, the catalogue built from it, a catalogue host that
// records the views asked of it on a plain work page, a frame holding the
// explorer and a user data folder of the test's own.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItem.h"
#include "app/view_catalogue/ViewItemKinds.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IViewSession.h"
#include "app/views/PlacedViewPage.h"
#include "app/workspace/panels/ViewsPanel.h"
#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/LayoutHelpers.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <memory>
#include <vector>

namespace explorertest {

using korr::String;
using txcore::AbstractViewItem;

// One object plays both session roles, so the same address serves the model manager, the catalogue
// and the panel. The definition it is given must outlive it.
class CatalogueSession : public korr::calmodel_test::TestSession, public txcore::IViewSession
{
public:
    // The pointer must not be null: definitionName() dereferences it without a check.
    explicit CatalogueSession(vellora::Vdf* vdf) : memory(0, 16, vdf) { definition = vdf; }
    vellora::ICalibration* calibration() override { return &memory; }
    String definitionName() override { return definition->name(); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
    vellora::test::MemoryCalibration memory;
};

// One view the explorer asked for: its kind (or a channel or option list)
// and the object.
struct AskedView
{
    String what;
    // For a list this is its first entry, or null when the list is empty; the remaining entries
    // are not recorded.
    vellora::MetaObject* object = nullptr;
    txcore::IWorkPage* page = nullptr;
};

class RecordingHost : public txcore::IViewCatalogueHost
{
public:
    txcore::IWorkPage* currentPage() override { return page; }
    void dockNewWindow(txcore::IWorkPage*, txcore::DockComponent*) override {}
    txcore::DockComponent* createView(txcore::CatalogueViewKind kind,
                                      const txcore::CatalogueViewArgs& args) override
    {
        // The kind is stored as its class name from the catalogue's own table, so tests compare
        // text rather than enum values.
        asked.push_back({String(txcore::catalogueKindInfo(kind).className), args.object,
                         args.page});
        return nullptr;
    }
    txcore::DockComponent* createChannelList(korr::ISession*, txcore::IWorkPage* on,
                                             const String& title,
                                             const std::vector<vellora::Parameter*>& list) override
    {
        // front() on an empty vector is undefined, hence the test for empty. A list of RPM and TPS
        // titled "All" is recorded as "channels: All" with RPM as its object.
        asked.push_back({String("channels: ") + title, list.empty() ? nullptr : list.front(), on});
        return nullptr;
    }
    txcore::DockComponent* createOptionList(korr::ISession*, txcore::IWorkPage* on,
                                            const String& title,
                                            const std::vector<vellora::Option*>& list) override
    {
        asked.push_back({String("options: ") + title, list.empty() ? nullptr : list.front(), on});
        return nullptr;
    }
    bool addAsTab(txcore::DockComponent*, txcore::DockComponent*) override { return false; }
    korr::ISession* currentSession() override { return nullptr; }
    // The label, with its mnemonic mark, and the shortcut are separate strings; a command outside
    // the four cases gets a value-initialised result.
    txcore::CatalogueCommandText commandText(txcore::CatalogueEditCommand command) override
    {
        switch (command) {
        case txcore::CatalogueEditCommand::Cut:
            return {String("Cu&t"), String("Ctrl+X")};
        case txcore::CatalogueEditCommand::Copy:
            return {String("&Copy"), String("Ctrl+C")};
        case txcore::CatalogueEditCommand::Paste:
            return {String("&Paste"), String("Ctrl+V")};
        case txcore::CatalogueEditCommand::Delete:
            return {String("&Delete"), String("Del")};
        }
        return {};
    }
    bool hasDialog(txcore::CatalogueDialog) override { return false; }
    void openDialog(txcore::CatalogueDialog) override {}

    // Null until SetUp has created the page; currentPage() hands out whatever stands here.
    txcore::IWorkPage* page = nullptr;
    std::vector<AskedView> asked;
};

class ExplorerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vdf.setName(String("Demo"));
        vdf.setVersion(String("1.0"));
        for (const char* name : {"Boost", "Idle"})
            vdf.createOption()->setName(String(name));
        for (const char* name : {"RPM", "TPS"})
            vdf.createParameter()->setName(String(name));
        vdf.createTable()->setName(String("Warmup"));
        for (const char* name : {"Fuel Map", "Spark Map"})
            vdf.createMap()->setName(String(name));
        // SetUp runs before each test, so this registration is repeated within one process.
        txcore::registerViewCatalogueClasses();
        manager = std::make_unique<korr::ModelManager>(session);
        // The session gets a plain pointer; the unique_ptr in the fixture stays the owner.
        session.manager = manager.get();
        catalogue.setSession(&session);
        ASSERT_NE(catalogue.userFolder(), nullptr);
        frame = new wxFrame(nullptr, wxID_ANY, "explorer", wxDefaultPosition, wxSize(500, 600));
        page = new txcore::PlacedViewPage(frame, txcore::ViewServices());
        // Set before the panel is shown, so that currentPage() already has an answer when the
        // panel first works with the catalogue.
        host.page = page;
        panel = new txcore::ViewsPanel(frame);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(panel, 1, wxEXPAND);
        sizer->Add(page, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        panel->showSession(&session, &catalogue);
        korr::testing::pumpEvents();
    }
    void TearDown() override
    {
        // Destroy() on a top-level window only schedules the deletion. Pumping events afterwards
        // lets it happen while the session, catalogue and host, which are fixture members, still
        // exist.
        frame->Destroy();
        korr::testing::pumpEvents();
    }

    // The entry of that name under the parent, or null.
    static AbstractViewItem* child(AbstractViewItem* parent, const char* name)
    {
        // Accepting null lets lookups be nested: a missing group gives null at the end instead of
        // a crash in the middle.
        if (!parent)
            return nullptr;
        for (int row = 0; row < parent->childCount(); ++row)
            if (txcore::ViewItemPtr entry = parent->childAt(row); entry->name() == String(name))
                return entry.get();
        return nullptr;
    }
    // The first entry of that name in the parent's groups (two levels
    // down), a group's entries before the next group.
    static AbstractViewItem* find(AbstractViewItem* parent, const char* name, int depth = 2)
    {
        // With depth 2 the parent's entries are compared, then each one's own entries with depth
        // 1; the next call has depth 0 and stops. An entry's own name is tested before anything
        // below it.
        if (!parent || depth == 0)
            return nullptr;
        for (int row = 0; row < parent->childCount(); ++row) {
            txcore::ViewItemPtr entry = parent->childAt(row);
            if (entry->name() == String(name))
                return entry.get();
            if (AbstractViewItem* below = find(entry.get(), name, depth - 1))
                return below;
        }
        return nullptr;
    }
    AbstractViewItem* all() { return catalogue.allFolder(); }
    // The entry selected alone in the main grid, with the keyboard there.
    void select(AbstractViewItem* item)
    {
        // A fatal assertion returns from this helper only, so the calling test goes on after it.
        ASSERT_NE(item, nullptr);
        panel->mainGrid()->selectItem(item);
        focusMainGrid();
    }
    void focusMainGrid()
    {
        panel->mainGrid()->viewport()->SetFocus();
        // Focus can arrive some events after SetFocus(), so this waits up to two seconds. The
        // viewport lies inside the grid, which is why a window within the grid counts too.
        korr::testing::pumpUntil(
            [&] {
                return korr::gui::wx::isSameOrInside(panel->mainGrid(), wxWindow::FindFocus());
            },
            std::chrono::seconds(2));
    }

    korr::gui::wx::ProgramGraphicsScope graphics;
    // Installed before the manager and catalogue exist and removed after both are gone.
    const korr::ModelCreatorHook::Scope creator{korr::makeMetaObjectModel};
    korr::testing::TempDir home;
    // Reads home.path(), so home has to be declared above it; in reverse order the override ends
    // before the folder object does.
    korr::RoamingDataOverrideScope dataFolder{String(home.path().string())};
    vellora::Vdf vdf;
    CatalogueSession session{&vdf};
    // Declared after session, so it is destroyed while the session it was built on still exists.
    std::unique_ptr<korr::ModelManager> manager;
    korr::RCPtr<txcore::ViewItemModel> catalogueRef{new txcore::ViewItemModel};
    // A shorthand for the object catalogueRef keeps alive; it is bound from that pointer and so
    // must follow it.
    txcore::ViewItemModel& catalogue = *catalogueRef;
    RecordingHost host;
    // Stands below host so that the hook is withdrawn before the host it points to is destroyed.
    txcore::ViewCatalogueHostHook::Scope hostScope{&host};
    // The frame and its two children are plain pointers because wxWidgets owns them: destroying
    // the frame deletes the page and the panel.
    wxFrame* frame = nullptr;
    txcore::PlacedViewPage* page = nullptr;
    txcore::ViewsPanel* panel = nullptr;
};

} // namespace explorertest
