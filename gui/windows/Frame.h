#pragma once
// The base of the program's top-level frames: the main frame, the floating
// frames of the docking framework, HTML, print and diagnostics frames.
//
// It adds to the GUI library's frame the button-face colours, a settings key
// under which the frame keeps its geometry, and keyboard shortcuts that count
// as consumed only when an action really handled them: the frame's key hook
// triggers the action of a shortcut in its accelerator table and lets the key
// go on to the focused control when the action declines, so a shortcut such
// as Ctrl+A still reaches a text field whose owner does not want it.
//
// GTK has no counterpart of the owner-drawn menu-bar items, of the line the
// themed frame repaints under its menu bar, nor of system-menu commands: the
// menu bar is native (its items carry their icons as bitmaps) and the program
// gets no hook into the window manager's menu. `paintMenuSeparator` is kept
// as state only. The menu bar binds its command handler itself; the frame
// does not bind it again.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <memory>
#include <wx/frame.h>

namespace korr {
class SettingsPropertyLambda;
}

namespace korr::gui::wx {

class FirstShowPlacement;

class Frame : public wxFrame, public GuardedObject
{
public:
    Frame(wxWindow* parent, const wxString& title, long style, wxWindowID id);
    // The main frame, the HTML frames and the live-trim frame.
    Frame(wxWindow* parent, const wxString& title, long style, const wxString& name,
          const wxSize& size);
    // A borderless popup frame: no border, tool window, no task-bar button,
    // floating on its parent.
    Frame(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size,
          const wxString& name);
    ~Frame() override;

    static constexpr long kPopupStyle =
        wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT;

    void setSettingsKey(const String& key) { settingsKey_ = key; }
    const String& settingsKey() const { return settingsKey_; }
    // settingsKey + "/geometry"; raises InternalException without a key.
    String geometrySettingKey() const;
    // The setting that keeps this frame's geometry under `key`, or under
    // geometrySettingKey() when `key` is empty.
    std::shared_ptr<SettingsPropertyLambda> geometrySetting(const String& key = String());

    bool paintMenuSeparator() const { return paintMenuSeparator_; }
    void setPaintMenuSeparator(bool paint) { paintMenuSeparator_ = paint; }

    // A menu event that reaches the frame while a declined shortcut's key
    // goes on is the library's own accelerator lookup of that key: it is
    // passed over, so the action is not asked twice and the key still
    // reaches the focused control.
    bool ProcessEvent(wxEvent& event) override;

    // From now on the frame opens where the program put it, also under a
    // window manager that GTK at times leaves a new window at the screen's
    // corner with (FirstShowPlacement); null until asked for.
    void keepFirstPlacement();
    const FirstShowPlacement* placement() const { return placement_.get(); }
    bool Show(bool show = true) override;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void construct();
    void onCharHook(wxKeyEvent& event);

    bool paintMenuSeparator_ = true;
    String settingsKey_;
    // The command of the shortcut just declined, -1 when none.
    int declinedCommand_ = -1;
    std::unique_ptr<FirstShowPlacement> placement_;
};

} // namespace korr::gui::wx
