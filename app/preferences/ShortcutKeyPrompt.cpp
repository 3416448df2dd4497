/*
 * Turns one key press into an accelerator entry. A filter registered with the application looks at
 * key-down events for as long as the dialog object exists; the first key that capturedShortcut
 * accepts is stored and ends the modal loop with OK, and run() hands it back. The rules for keys
 * are free functions without state, so they work without a dialog. The filter does not consult
 * isShortcutKey: a captured key such as '/' comes back from run(), and the caller has to check it.
 */
#include "app/preferences/ShortcutKeyPrompt.h"

#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/App.h"
#include "gui/widgets/IconLabel.h"
#include "gui/windows/ModalLoop.h"

#include <cwctype>
#include <set>
#include <string>
#include <string_view>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

// The keys the toolkit names that may carry a shortcut.
constexpr std::wstring_view kNamedKeys[] = {
    L"DEL",         L"DELETE",       L"BACK",          L"INS",          L"INSERT",
    L"ENTER",       L"RETURN",       L"PGUP",          L"PGDN",         L"LEFT",
    L"RIGHT",       L"UP",           L"DOWN",          L"HOME",         L"END",
    L"SPACE",       L"TAB",          L"ESC",           L"ESCAPE",       L"CANCEL",
    L"CLEAR",       L"MENU",         L"PAUSE",         L"CAPITAL",      L"SELECT",
    L"PRINT",       L"EXECUTE",      L"SNAPSHOT",      L"HELP",         L"ADD",
    L"SEPARATOR",   L"SUBTRACT",     L"DECIMAL",       L"DIVIDE",       L"NUM_LOCK",
    L"SCROLL_LOCK", L"PAGEUP",       L"PAGEDOWN",      L"KP_SPACE",     L"KP_TAB",
    L"KP_ENTER",    L"KP_HOME",      L"KP_LEFT",       L"KP_UP",        L"KP_RIGHT",
    L"KP_DOWN",     L"KP_PRIOR",     L"KP_PAGEUP",     L"KP_NEXT",      L"KP_PAGEDOWN",
    L"KP_END",      L"KP_BEGIN",     L"KP_INSERT",     L"KP_DELETE",    L"KP_EQUAL",
    L"KP_MULTIPLY", L"KP_ADD",       L"KP_SEPARATOR",  L"KP_SUBTRACT",  L"KP_DECIMAL",
    L"KP_DIVIDE",   L"WINDOWS_LEFT", L"WINDOWS_RIGHT", L"WINDOWS_MENU", L"COMMAND",
};

// The key codes of those names as the toolkit's accelerator parser reads
// them (it writes some under other names: "Page Up", "Num Enter").
const std::set<int>& namedKeyCodes()
{
    // Parsed on the first call and kept for the rest of the run.
    static const std::set<int> codes = [] {
        std::set<int> parsed;
        for (const std::wstring_view name : kNamedKeys) {
            wxAcceleratorEntry entry;
            // FromString looks for the accelerator after a tab, as in a menu label, hence the
            // prefix. Names that do not parse are skipped, and synonyms such as DEL and DELETE end
            // as one code.
            if (entry.FromString(String(L"\t") + String(std::wstring(name))) &&
                entry.GetKeyCode() != 0)
                parsed.insert(entry.GetKeyCode());
        }
        return parsed;
    }();
    return codes;
}

} // namespace

int shortcutModifiers(bool alt, bool control, bool shift, bool meta)
{
    // The first three bits equal wxACCEL_ALT, wxACCEL_CTRL and wxACCEL_SHIFT, so the result can
    // serve as accelerator flags: Alt+Shift gives 1 | 4 = 5.
    return (alt ? 1 : 0) | (control ? 2 : 0) | (shift ? 4 : 0) | (meta ? 8 : 0);
}

std::optional<wxAcceleratorEntry> capturedShortcut(int keyCode, int modifiers)
{
    // Without this, pressing Ctrl on the way to Ctrl+J would already end the prompt.
    if (keyCode == WXK_SHIFT || keyCode == WXK_ALT || keyCode == WXK_CONTROL)
        return std::nullopt;
    // 'A' without modifiers becomes 'a'; with Ctrl (2) it stays 'A'.
    if (modifiers == 0 && keyCode > 0)
        keyCode = int(std::towlower(wint_t(keyCode)));
    return wxAcceleratorEntry(modifiers, keyCode, -1, nullptr);
}

bool isShortcutKey(int keyCode)
{
    if ((keyCode >= WXK_NUMPAD0 && keyCode <= WXK_NUMPAD9) ||
        (keyCode >= WXK_F1 && keyCode <= WXK_F12) ||
        (keyCode >= WXK_SPECIAL1 && keyCode <= WXK_SPECIAL20))
        return true;
    // Refused before the casts to wint_t below, which are meant for character codes.
    if (keyCode <= 0)
        return false;
    if (namedKeyCodes().count(keyCode))
        return true;
    return std::iswalnum(wint_t(keyCode)) != 0;
}

ShortcutKeyPrompt::ShortcutKeyPrompt(wxWindow* parent)
    : gw::Dialog(parent, korr::translate(String(L"Waiting For Key Sequence")),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "ShortcutKeyPrompt")
{
    auto* text = new gw::IconLabel(
        this, gw::loadIcon("info.png"),
        korr::translate(String(L"Press the key sequence you require for the selected action.")));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
    Centre(wxBOTH);
    // Without an application object the prompt is still built, but filtering_ stays false and the
    // destructor has nothing to remove.
    if (gw::App* app = gw::App::instance()) {
        app->addEventFilter(
            gw::EventFilterEntry::member<ShortcutKeyPrompt, &ShortcutKeyPrompt::filterEvent>(this));
        filtering_ = true;
    }
}

ShortcutKeyPrompt::~ShortcutKeyPrompt()
{
    // The entry is rebuilt from the same method and object as in the constructor, to match that
    // registration. Left in place, it would call into a destroyed dialog.
    if (filtering_)
        if (gw::App* app = gw::App::instance())
            app->removeEventFilter(
                gw::EventFilterEntry::member<ShortcutKeyPrompt, &ShortcutKeyPrompt::filterEvent>(
                    this));
}

int ShortcutKeyPrompt::filterEvent(wxEvent& event)
{
    // Once a key is kept, later presses, such as auto-repeat, cannot replace it.
    if (event.GetEventType() != wxEVT_KEY_DOWN || captured_)
        return -1;
    const auto& key = static_cast<const wxKeyEvent&>(event);
    const std::optional<wxAcceleratorEntry> shortcut =
        capturedShortcut(key.GetKeyCode(), shortcutModifiers(key.AltDown(), key.RawControlDown(),
                                                             key.ShiftDown(), key.MetaDown()));
    if (!shortcut)
        return -1;
    captured_ = shortcut;
    // The return code is set separately because EndModal is valid just for a dialog in its modal
    // loop.
    SetReturnCode(wxID_OK);
    if (IsModal())
        EndModal(wxID_OK);
    return -1;
}

std::optional<wxAcceleratorEntry> ShortcutKeyPrompt::run()
{
    const int answer = gw::runModalLoop(*this, [this] { return ShowModal(); });
    if (answer != wxID_OK)
        return std::nullopt;
    return captured_;
}

} // namespace txcore
