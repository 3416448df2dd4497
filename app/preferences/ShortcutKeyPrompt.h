#pragma once
// txcore::ShortcutKeyPrompt: the small modal "Waiting For Key Sequence"
// prompt of the shortcut dialog, and the rules by which the key pressed in
// it becomes a shortcut.
//
// While the prompt lives an application-wide event filter watches the key
// presses (it never consumes one): Shift, Alt and Control alone are passed
// over, so that they can be held; any other key ends the prompt with OK and
// is kept as the shortcut (the modifiers held, Alt 1, Ctrl 2, Shift 4,
// Meta 8; the key code lower-cased when no modifier is held). Escape never
// reaches the filter: the dialog's own Escape handling closes the prompt
// first, and a prompt closed so gives no shortcut. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"

#include <optional>
#include <wx/accel.h>

class wxEvent;

namespace txcore {

// The shortcut a key press gives: none for the three modifier keys alone
// (306 to 308), else the modifiers and the key code, lower-cased when no
// modifier is held.
std::optional<wxAcceleratorEntry> capturedShortcut(int keyCode, int modifiers);
// The modifiers of a key event as shortcut flags (Alt 1, Ctrl 2, Shift 4,
// Meta 8).
int shortcutModifiers(bool alt, bool control, bool shift, bool meta);
// Whether the key may carry a shortcut: a numeric-pad digit (324 to 333),
// F1 to F12 (340 to 351), the toolkit's special keys 1 to 20 (397 to
// 416), a key the toolkit names among the editing, navigation, numeric-pad
// and system keys ("DEL", "PGUP", "KP_ENTER", "WINDOWS_MENU" ...), or an
// alphanumeric character.
bool isShortcutKey(int keyCode);

class ShortcutKeyPrompt : public korr::gui::wx::Dialog
{
public:
    explicit ShortcutKeyPrompt(wxWindow* parent);
    ~ShortcutKeyPrompt() override;

    // Shows the prompt modally: the key pressed, or none when it was closed.
    std::optional<wxAcceleratorEntry> run();

    // The shortcut caught so far (none until a key was taken).
    const std::optional<wxAcceleratorEntry>& captured() const { return captured_; }

    // The filter's look at an event: -1 always (the event goes on).
    int filterEvent(wxEvent& event);

private:
    std::optional<wxAcceleratorEntry> captured_;
    bool filtering_ = false;
};

} // namespace txcore
