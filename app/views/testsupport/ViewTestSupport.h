#pragma once
// Test views and fakes of the main frame, the session and the work page,
// and the frame that hands the fakes to the views inside it.
#include "app/docking/model/DockArea.h"
#include "app/views/AppViewPanel.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewPage.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewServices.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "gui/graphics/Icon.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace txcore::testing {

// A concrete view that records what reaches it.
class TestView : public AppViewPanel
{
public:
    explicit TestView(wxWindow* parent) : AppViewPanel(parent, "testview") {}

    void serialize(korr::Archive& archive) override
    {
        ++serializeCount;
        if (throwOnRead && archive.loading())
            throw korr::Exception(korr::String("broken view"));
        AppView::serialize(archive);
    }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    void refresh() override { ++refreshCount; }
    korr::String defaultTitle() override { return defaultTitleText; }
    void defineProperties(korr::PropertyModel& model) override
    {
        ++defineCount;
        AppView::defineProperties(model);
    }
    void onViewFocused() override { ++focusedCount; }
    bool deleteSelection() override
    {
        operations.push_back("delete");
        return true;
    }
    void copy() override { operations.push_back("copy"); }
    bool canChangeObject() override { return canChange; }
    void dockedWindowFlagsChanged(DockedWindow* window) override { flagsFrom.push_back(window); }
    void changeObject(int step) override { operations.push_back(step > 0 ? "next" : "prev"); }
    bool onInterpolate(bool, ActionEventArgs&) override
    {
        ++interpolateCount;
        return true;
    }
    bool onSetState(vellora::CalState state, bool, ActionEventArgs&) override
    {
        states.push_back(static_cast<int>(state));
        return true;
    }

    int serializeCount = 0;
    int refreshCount = 0;
    int defineCount = 0;
    int focusedCount = 0;
    int interpolateCount = 0;
    std::vector<int> states;
    std::vector<std::string> operations;
    std::vector<DockedWindow*> flagsFrom;
    bool canChange = true;
    bool throwOnRead = false;
    korr::String defaultTitleText;
};

// A second class, for the registry's type lookups.
class OtherTestView : public TestView
{
public:
    explicit OtherTestView(wxWindow* parent) : TestView(parent) {}
};

// A session over a calibration in memory, or without one.
class FakeSession : public IViewSession
{
public:
    vellora::ICalibration* calibration() override { return withCalibration ? &memory : nullptr; }
    korr::String definitionName() override { return name; }
    vellora::FormulaContext* formulaContext() override { return nullptr; }

    // The calibration's values changed, and its details.
    // As a calibration flushes: the calibration or the volatile list, then
    // the whole change.
    void emitChanged()
    {
        memory.calChanged.emit({});
        memory.changed.emit({});
    }
    void emitVolatileChanged()
    {
        memory.volatileChanged.emit({});
        memory.changed.emit({});
    }
    void emitDetailsChanged() { memory.detailsChanged.emit(&memory); }

    bool withCalibration = true;
    vellora::test::MemoryCalibration memory{0, 16};
    korr::String name;
};

class FakeHost : public IViewHost
{
public:
    void setLayoutModified() override { ++layoutModifiedCount; }
    IViewSession* session() override { return currentSession; }
    korr::Signal<IViewSession*>& sessionChanged() override { return sessionSignal; }
    IViewPage* currentWorkPage() override { return currentPage; }
    bool isDocumentLayoutLocked() override { return documentLocked; }
    // The fakes that hold commands key them by their id text.
    korr::gui::wx::Action* command(CommandId id) override { return commandByHelpId(id.id()); }
    korr::gui::wx::Action* commandByHelpId(std::string_view) override { return nullptr; }
    void showProperties(korr::IPropertyProvider*, bool) override {}
    void forgetProperties(korr::IPropertyProvider* provider) override
    {
        forgotten.push_back(provider);
    }
    korr::String windowDescription(wxWindow*) override { return korr::String(); }
    void addPcLoggingChannels(const std::vector<korr::String>& names) override
    {
        pcLoggingNames.push_back(names);
    }
    std::vector<std::string> commandIds() override { return commands; }
    korr::String wizardName(const std::string& id) override
    {
        const auto found = wizardNames.find(id);
        return found == wizardNames.end() ? korr::String() : found->second;
    }

    int layoutModifiedCount = 0;
    // What commandIds answers.
    std::vector<std::string> commands;
    // What wizardName answers, by id.
    std::map<std::string, korr::String> wizardNames;
    std::vector<std::vector<korr::String>> pcLoggingNames;
    IViewSession* currentSession = nullptr;
    korr::Signal<IViewSession*> sessionSignal;
    IViewPage* currentPage = nullptr;
    bool documentLocked = false;
    std::vector<korr::IPropertyProvider*> forgotten;
};

// A top-level window that hands its view services to the views inside it,
// as the main frame does. The services may change at any time.
class ServicesFrame : public wxFrame, public IViewServicesSource
{
public:
    ServicesFrame(ViewServices services, const wxString& title,
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize)
        : wxFrame(nullptr, wxID_ANY, title, position, size), services(std::move(services))
    {}
    const ViewServices& viewServices() const override { return services; }

    ViewServices services;
};

// The services of a test: only the view host.
inline ViewServices hostServices(IViewHost& host)
{
    ViewServices services;
    services.host = &host;
    return services;
}

// A work page: a panel that is the window of a placed dock area.
class FakePage : public wxPanel, public IViewPage
{
public:
    explicit FakePage(wxWindow* parent) : wxPanel(parent) {}

    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return locked; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    void addContextItems(korr::gui::wx::MenuPopup&, MenuStyle, wxContextMenuEvent*) override
    {
        ++contextItemCalls;
    }

    bool locked = false;
    korr::Signal<> modifiedSignal;
    int contextItemCalls = 0;
};

// A dock area of either kind (0 workspace, 1 placed) whose window is given:
// a work page's window, or none; with the hooks given (none: no windows of
// its own). Deferred calls wait for runQueuedCalls.
class TestArea : public DockArea
{
public:
    TestArea(int kind, wxWindow* window, DockHooks hooks = {})
        : DockArea(kind, std::move(hooks)), window_(window)
    {}

    wxWindow* areaWindow() override { return window_; }
    DockRect areaClientRect() override { return DockRect{0, 0, 800, 600}; }
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override
    {
        return dockIntoTree(source, target, position);
    }
    void layout() override
    {
        DockArea::layout();
        ++layoutCount;
    }

    int layoutCount = 0;

protected:
    void postLater(std::function<void()> call) override { queue_.push_back(std::move(call)); }

private:
    wxWindow* window_;
    std::vector<std::function<void()>> queue_;
};

} // namespace txcore::testing
