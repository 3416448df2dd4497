/*
 * Builds fresh objects for each test and takes them down again. SetUp fills the definition, puts a
 * model manager over the session, hands the session to the catalogue and then opens the frame, so
 * a derived fixture can create its window once this SetUp has run. One session object serves both
 * the manager and the catalogue. TearDown destroys the frame, and the windows in it, while the
 * members still exist.
 */
#pragma once
// What the tests of the catalogue's windows share: a small definition
// (three options, two channels, two maps), the sessions of the catalogue and
// of the object models over it, the catalogue built from it, a host that
// gives the frame's edit commands with their usual keys, and a frame for the
// windows.
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/view_catalogue/AbstractViewItem.h"
#include "app/view_catalogue/IViewCatalogueHost.h"
#include "app/view_catalogue/ViewItemModel.h"
#include "app/views/IViewSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/AppGraphics.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

namespace cataloguewindowstest {

using korr::String;
using txcore::AbstractViewItem;

// The session of the tests: the object models' side (definition and model
// manager) and the catalogue's side (the calibration over the definition).
class CatalogueSession : public korr::calmodel_test::TestSession, public txcore::IViewSession
{
public:
    // The base's definition is set in the body because an initialiser list cannot name a member of
    // a base class. It gets the same vdf as memory, so both sides work on one definition.
    explicit CatalogueSession(vellora::Vdf* vdf) : memory(0, 16, vdf) { definition = vdf; }
    vellora::ICalibration* calibration() override { return &memory; }
    String definitionName() override { return String("Test"); }
    vellora::FormulaContext* formulaContext() override { return nullptr; }
    vellora::test::MemoryCalibration memory;
};

// The frame's edit commands with the usual keys; no dialogs.
class FakeHost : public txcore::IViewCatalogueHost
{
public:
    txcore::IWorkPage* currentPage() override { return nullptr; }
    void dockNewWindow(txcore::IWorkPage*, txcore::DockComponent*) override {}
    txcore::DockComponent* createView(txcore::CatalogueViewKind,
                                      const txcore::CatalogueViewArgs&) override
    {
        return nullptr;
    }
    txcore::DockComponent* createChannelList(korr::ISession*, txcore::IWorkPage*, const String&,
                                             const std::vector<vellora::Parameter*>&) override
    {
        return nullptr;
    }
    txcore::DockComponent* createOptionList(korr::ISession*, txcore::IWorkPage*, const String&,
                                            const std::vector<vellora::Option*>&) override
    {
        return nullptr;
    }
    bool addAsTab(txcore::DockComponent*, txcore::DockComponent*) override { return false; }
    korr::ISession* currentSession() override { return nullptr; }
    // The context menu test looks items up by these exact strings, mnemonic mark included.
    txcore::CatalogueCommandText commandText(txcore::CatalogueEditCommand command) override
    {
        switch (command) {
        case txcore::CatalogueEditCommand::Cut:
            return {String("Cu&t"), String("Ctrl+X")};
        case txcore::CatalogueEditCommand::Copy:
            return {String("Cop&y"), String("Ctrl+C")};
        case txcore::CatalogueEditCommand::Paste:
            return {String("&Paste"), String("Ctrl+V")};
        case txcore::CatalogueEditCommand::Delete:
            return {String("&Delete"), String("Del")};
        }
        return {};
    }
    // This answer is why the context menu test expects "New User Log Map" to be present but
    // disabled.
    bool hasDialog(txcore::CatalogueDialog) override { return false; }
    void openDialog(txcore::CatalogueDialog) override {}
};

class CatalogueWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests rely on these numbers: three options give "3 Items" and two maps "2 Items".
        // Another object here changes those expectations.
        for (const char* name : {"Boost", "Idle", "Launch"}) {
            vellora::Option* option = vdf.createOption();
            option->setName(String(name));
        }
        for (const char* name : {"RPM", "TPS"}) {
            vellora::Parameter* parameter = vdf.createParameter();
            parameter->setName(String(name));
        }
        for (const char* name : {"Fuel", "Spark"}) {
            vellora::Map* map = vdf.createMap();
            map->setName(String(name));
        }
        // The manager takes the session in its constructor, so the session's pointer back to it is
        // filled in afterwards, before the catalogue sees the session.
        manager = std::make_unique<korr::ModelManager>(session);
        session.manager = manager.get();
        catalogue.setSession(&session);
        ASSERT_NE(catalogue.userFolder(), nullptr);
        frame = new wxFrame(nullptr, wxID_ANY, "windows", wxDefaultPosition, wxSize(700, 500));
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        // wxWidgets deletes a top-level window later, from event processing; the pump lets that
        // happen before the members go.
        korr::testing::pumpEvents();
    }

    AbstractViewItem* user() { return catalogue.userFolder(); }
    // The returned pointer is borrowed from the tree. A test that takes the entry out and still
    // needs it must hold its own RCPtr.
    AbstractViewItem* addFolder(const char* name, AbstractViewItem* parent)
    {
        AbstractViewItem* folder = catalogue.addFolder(String(name), parent);
        folder->addFlagsRecursively(txcore::kUserFolderFlags);
        return folder;
    }
    static std::vector<String> namesIn(const AbstractViewItem* folder)
    {
        std::vector<String> names;
        for (const txcore::ViewItemPtr& child : folder->children())
            names.push_back(child->name());
        return names;
    }

    // Members are destroyed in reverse order: the hook scope before the host, and the catalogue's
    // reference before the manager, session and definition. Keep that order when adding one.
    korr::gui::wx::ProgramGraphicsScope graphics;
    vellora::Vdf vdf;
    CatalogueSession session{&vdf};
    std::unique_ptr<korr::ModelManager> manager;
    korr::RCPtr<txcore::ViewItemModel> catalogueRef{new txcore::ViewItemModel};
    txcore::ViewItemModel& catalogue = *catalogueRef;
    FakeHost host;
    txcore::ViewCatalogueHostHook::Scope hostScope{&host};
    wxFrame* frame = nullptr;
};

} // namespace cataloguewindowstest
