// Test views for the layout fuzz target. The target runs without a display,
// so its views are window objects that are never created on screen, with a
// view part that has no window: the window references of a layout reach
// them through the view registry (installed as the docked windows' window
// archiver) under the name "TestView", and every other class name of a
// layout reaches no factory at all. A view reads and writes its properties
// as every view does, in a tab or as a document. The views made for one
// input are deleted with it; one that the registry destroys itself (its
// reading threw) leaves the list as it goes.
#pragma once

#include "app/docking/model/DockUnits.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/docking/model/WindowlessDockArea.h"
#include "app/views/AppView.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"

#include <memory>
#include <vector>
#include <wx/window.h>

namespace fuzzviews {

class TestView;

// The views made for the current input and still alive.
inline std::vector<TestView*>& madeViews()
{
    static std::vector<TestView*> views;
    return views;
}

class TestView : public wxWindow, public txcore::AppView
{
public:
    TestView() : AppView(nullptr, nullptr) { madeViews().push_back(this); }
    ~TestView() override { std::erase(madeViews(), this); }
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}

    // What a document or a tab asks of its window, without a native window
    // (the GUI library would assert on one never created).
    bool Show(bool show = true) override
    {
        const bool changed = shown_ != show;
        shown_ = show;
        return changed;
    }
    bool IsShown() const override { return shown_; }
    bool Reparent(wxWindowBase*) override { return false; }
    void SetFocus() override {}
    void Raise() override {}
    void Lower() override {}
    void Refresh(bool = true, const wxRect* = nullptr) override {}
    void Update() override {}

protected:
    void DoSetSize(int, int, int, int, int) override {}
    void DoGetPosition(int* x, int* y) const override
    {
        if (x)
            *x = 0;
        if (y)
            *y = 0;
    }
    void DoGetSize(int* width, int* height) const override
    {
        if (width)
            *width = 0;
        if (height)
            *height = 0;
    }
    void DoGetClientSize(int* width, int* height) const override { DoGetSize(width, height); }

private:
    bool shown_ = false;
};

// The window the views of a layout are read and written under.
inline wxWindow* parentWindow()
{
    static wxWindow* window = new wxWindow();
    return window;
}

// Once per process.
inline void install()
{
    korr::ViewRegistry::instance().registerView(
        typeid(TestView), korr::String("TestView"), [](wxWindow*) -> wxWindow* {
            return new TestView();
        });
    // The guard lives as long as the process.
    static const txcore::WindowArchiverHook::Scope archiver(korr::archiveViewWindow);
}

// The windowless area of the target: lengths convert at 96 DPI also for a
// component that holds a test view (a document), whose window has no screen
// to measure text on.
class Area : public txcore::WindowlessDockArea
{
public:
    Area(int width, int height) : WindowlessDockArea(width, height) {}
    korr::gui::wx::StyleContext::Delegate unitDelegate(wxWindow*) override
    {
        const txcore::DockRect client = areaClientRect();
        return txcore::windowlessUnitDelegate(client.width, client.height);
    }
};

// Puts the parent window on an archive's context stack.
class ParentScope
{
public:
    explicit ParentScope(korr::Archive& archive) : scope_(archive, parentWindow()) {}

private:
    txcore::WindowArchiveScope scope_;
};

// Deletes the views made while it lived (declare it before the layouts that
// hold them, so it goes after them).
class InputViews
{
public:
    InputViews() = default;
    InputViews(const InputViews&) = delete;
    InputViews& operator=(const InputViews&) = delete;
    ~InputViews()
    {
        while (!madeViews().empty())
            delete madeViews().back();
    }
};

} // namespace fuzzviews
