/*
 * Puts real wxWidgets windows behind the interfaces the layout model talks to, so a test can drive
 * it without the program's own main window. A test creates a TestMainFrame, adds pages with
 * addPage and fills them with addWindow; the model then reaches the tabs, sidebars and wizards
 * through ILayoutModelHost. Docking changes the tree during the call, while posted work is
 * dropped. Tests set up state and read results through public fields such as the call counters. A
 * wxApp must exist for as long as the frame does, because the frame's teardown uses wxTheApp.
 */
#pragma once
// Fakes for the layout model's tests: the main frame (a frame with a real
// tab control and optional sidebar pages), work pages whose dock areas are
// windowless, a test view, a group panel registered under its class name,
// and user wizards.
#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockedWindow.h"
#include "app/layout_model/ILayoutModelHost.h"
#include "app/layout_model/ILayoutPage.h"
#include "app/layout_model/ILayoutUserWizard.h"
#include "app/views/AppViewPanel.h"
#include "app/views/IViewPage.h"
#include "app/views/ViewRegistry.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/TabControl.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

namespace txcore::testing {

// Only the red part varies; green and blue stay at 10. Icons made with different red values can
// therefore be told apart by their pixels.
inline korr::gui::wx::Icon solidIcon(unsigned char red)
{
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), red, 10, 10);
    return korr::gui::wx::Icon::fromBitmap(wxBitmap(image));
}

class TestView : public AppViewPanel
{
public:
    explicit TestView(wxWindow* parent) : AppViewPanel(parent, "testview") {}

    // Goes straight to AppView's version and adds no fields of its own to the archive.
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override { return viewIcon; }

    // Public so that a test can give each view its own icon, for instance one from solidIcon;
    // icon() returns whatever is set at the time.
    korr::gui::wx::Icon viewIcon;
};

// A dock area whose window is the page; layouts queued, never run.
class PageArea : public DockArea
{
public:
    explicit PageArea(wxWindow* window) : DockArea(1), window_(window) {}

    wxWindow* areaWindow() override { return window_; }
    // A fixed rectangle, whatever size the window really has, so results do not depend on the
    // frame or the screen.
    DockRect areaClientRect() override { return DockRect{0, 0, 800, 600}; }
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override
    {
        return dockIntoTree(source, target, position);
    }

protected:
    // The function is destroyed when the call returns, so its effects never show up in a test.
    void postLater(std::function<void()>) override {}

private:
    wxWindow* window_;
};

// A work page: its dock area holds a vertical box of docked windows. A page
// made unloaded reads its layout (the `onLoad` call) when asked to.
class TestPage : public wxPanel, public IViewPage, public ILayoutPage
{
public:
    explicit TestPage(wxWindow* parent, bool loaded = true)
        : wxPanel(parent), area(new PageArea(this)), box(new DockVBoxSizer), loaded_(loaded)
    {
        // An unloaded page leaves its area without content, though the box already exists;
        // addWindow attaches it later.
        if (loaded)
            area->setContent(box.get());
    }
    // Runs while area and box are both still alive, since members are destroyed after this body
    // and the wxPanel base after them. The area thus lets go of the box before either goes away.
    ~TestPage() override { area->setContent(nullptr); }

    // A docked window with one tab per view (titles "<title> <n>").
    DockedWindow* addWindow(const std::vector<wxWindow*>& views, const korr::String& title)
    {
        // The first view goes in through the constructor, so `views` must hold at least one entry:
        // front() on an empty vector is undefined.
        korr::RefCountedGuardedPtr<DockedWindow> window(
            new DockedWindow(views.front(), title, korr::gui::wx::Icon()));
        // Starts at the second view and numbers from there: two views titled "Maps" give the tabs
        // "Maps" and "Maps 2".
        for (std::size_t i = 1; i < views.size(); ++i)
            window->tabs().append(new DockedWindowInfo(
                views[i], title + korr::String::Format(" %d", int(i + 1)), {}));
        // True for a page made unloaded, until its first window arrives. An onLoad function can
        // therefore build the layout with addWindow alone.
        if (area->content() != box.get())
            area->setContent(box.get());
        // Inserting at childCount() appends, so windows stand in the box in the order they were
        // added.
        box->insertChild(window.get(), box->childCount());
        return window.get();
    }

    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return false; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    void addContextItems(korr::gui::wx::MenuPopup&, MenuStyle, wxContextMenuEvent*) override
    {
        ++contextItemCalls;
    }
    // Counts the request and still passes it on, so the panel repaints as usual.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override
    {
        ++refreshCount;
        wxPanel::Refresh(eraseBackground, rect);
    }
    bool isLayoutLoaded() override { return loaded_; }
    // loaded_ is set before onLoad runs, so code called from there already sees the page as
    // loaded. The count rises on each call, even for a page that was loaded before, which lets a
    // test notice a needless second load.
    void loadLayout() override
    {
        ++loadCount;
        loaded_ = true;
        if (onLoad)
            onLoad();
    }

    korr::RefCountedGuardedPtr<PageArea> area;
    korr::RefCountedGuardedPtr<DockVBoxSizer> box;
    korr::Signal<> modifiedSignal;
    std::function<void()> onLoad;
    int contextItemCalls = 0;
    int loadCount = 0;
    int refreshCount = 0;

private:
    bool loaded_;
};

// A work page that is the window of a placed dock area.
class PlacedTestPage : public PlacedDockAreaWindow, public IViewPage
{
public:
    // The area is made along with the page. Unlike TestPage this class is no ILayoutPage, so it
    // has no loaded state to ask about.
    explicit PlacedTestPage(wxWindow* parent) : PlacedDockAreaWindow(parent)
    {
        area = new PlacedDockArea(this);
    }

    wxWindow* pageWindow() override { return this; }
    bool isLayoutLocked() override { return false; }
    korr::Signal<>& modified() override { return modifiedSignal; }
    void addContextItems(korr::gui::wx::MenuPopup&, MenuStyle, wxContextMenuEvent*) override {}

    PlacedDockArea* area = nullptr;
    korr::Signal<> modifiedSignal;
};

// A view whose content is an inner work page, registered as "GroupPanel".
class TestGroupPanel : public TestView
{
public:
    // The inner page is a child window of this panel, so wxWidgets deletes it together with the
    // panel; `inner` does not own it.
    explicit TestGroupPanel(wxWindow* parent) : TestView(parent), inner(new TestPage(this)) {}

    // Must run before anything looks up "GroupPanel" in the registry. The registry name is
    // separate from the "testview" string that TestView hands to its base.
    static void registerClass()
    {
        korr::ViewRegistry::instance().registerView<TestGroupPanel>("GroupPanel");
    }

    TestPage* inner;
};

// Answers from plain fields that a test fills in. A step number out of range gives an empty title,
// id or entry list instead of reading past the vector.
class TestWizard : public ILayoutUserWizard
{
public:
    struct Step
    {
        korr::String title;
        std::string id;
        std::vector<DockComponent*> entries;
    };

    korr::String title() override { return titleText; }
    std::string scriptId() override { return id; }
    korr::gui::wx::Icon icon() override { return wizardIcon; }
    wxWindow* window() override { return wizardWindow; }
    int stepCount() override { return int(steps.size()); }
    korr::String stepTitle(int step) override
    {
        return valid(step) ? at(step).title : korr::String();
    }
    std::string stepId(int step) override { return valid(step) ? at(step).id : std::string(); }
    std::vector<DockComponent*> stepEntries(int step) override
    {
        return valid(step) ? at(step).entries : std::vector<DockComponent*>();
    }
    // Needs exactly one step: with none or with two the answer is null, even when singlePage is
    // set.
    DockComponent* singleStepPage() override { return steps.size() == 1 ? singlePage : nullptr; }

    korr::String titleText;
    std::string id;
    korr::gui::wx::Icon wizardIcon;
    wxWindow* wizardWindow = nullptr;
    std::vector<Step> steps;
    DockComponent* singlePage = nullptr;

private:
    // With two steps, 0 and 1 are valid, while -1 and 2 are not.
    bool valid(int step) const { return step >= 0 && step < int(steps.size()); }
    // Does no range check of its own, so callers ask valid() first.
    Step& at(int step) { return steps[std::size_t(step)]; }
};

// The main frame: a frame with a real tab control, the host the tests hand
// to their layout models.
class TestMainFrame : public ILayoutModelHost
{
public:
    TestMainFrame()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(20, 20), wxSize(700, 500));
        control = new korr::gui::wx::TabControl(frame);
        frame->Show();
    }
    // Destroy() on a top-level window only marks it for deletion; the idle pass then deletes it.
    // Without that pass the frame and its pages would live on into the next test.
    ~TestMainFrame() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    // The page is created as a child of the tab control's content panel, so the window tree owns
    // it and the returned pointer is good only while the page exists.
    TestPage* addPage(const korr::String& caption, bool loaded = true)
    {
        auto* page = new TestPage(control->contentPanel(), loaded);
        control->addPage(page, korr::gui::wx::ClientTabInfo(caption));
        return page;
    }

    korr::gui::wx::TabControl* tabControl() override { return control; }
    wxWindow* rightSidebar() override { return right; }
    wxWindow* bottomSidebar() override { return bottom; }
    // Built anew on each call, in the order of `wizards`, leaving out null entries. The caller
    // gets plain pointers and owns none of them.
    std::vector<ILayoutUserWizard*> userWizards() override
    {
        std::vector<ILayoutUserWizard*> list;
        for (const auto& wizard : wizards)
            if (wizard)
                list.push_back(wizard.get());
        return list;
    }

    wxFrame* frame = nullptr;
    korr::gui::wx::TabControl* control = nullptr;
    // Both sidebars stay null until a test assigns them, which stands for a frame without that
    // sidebar.
    wxWindow* right = nullptr;
    wxWindow* bottom = nullptr;
    std::vector<korr::GuardedPtr<ILayoutUserWizard>> wizards;
};

} // namespace txcore::testing
