/*
 * Expands a key description or a single key code into the list of down and up strokes that plays
 * it. Both entry points build a list of codes, modifiers first, and pass it to strokesOf, which
 * applies the pressed choice.
 */
#include "app/automation/KeyStrokes.h"

#include <wx/accel.h>
#include <wx/defs.h>

#include <algorithm>

namespace korr::automation {
namespace {

// Releasing in reverse keeps the modifiers held around the key: Control and A give Control down, A
// down, A up, Control up.
std::vector<KeyStroke> strokesOf(const std::vector<int>& codes, std::optional<bool> pressed)
{
    std::vector<KeyStroke> strokes;
    if (!pressed || *pressed)
        for (const int code : codes)
            strokes.push_back({code, true});
    if (!pressed || !*pressed)
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            strokes.push_back({*code, false});
    return strokes;
}

} // namespace

std::optional<std::vector<KeyStroke>> acceleratorStrokes(const String& text,
                                                         std::optional<bool> pressed)
{
    // The parser asserts on control characters, which no key description
    // holds.
    if (text.empty() || std::any_of(text.begin(), text.end(), [](wxUniChar c) {
            return c.GetValue() < 0x20 || c.GetValue() == 0x7F;
        }))
        return std::nullopt;
    wxAcceleratorEntry entry;
    if (!entry.FromString(text) || entry.GetKeyCode() == 0)
        return std::nullopt;
    std::vector<int> codes;
    const int flags = entry.GetFlags();
    if (flags & wxACCEL_ALT)
        codes.push_back(WXK_ALT);
    // Either control flag adds the one Control code, so a text that sets both still yields a
    // single press.
    if (flags & (wxACCEL_CTRL | wxACCEL_RAW_CTRL))
        codes.push_back(WXK_CONTROL);
    if (flags & wxACCEL_SHIFT)
        codes.push_back(WXK_SHIFT);
    codes.push_back(entry.GetKeyCode());
    return strokesOf(codes, pressed);
}

std::vector<KeyStroke> keyCodeStrokes(int code, std::optional<bool> pressed)
{
    return strokesOf({code}, pressed);
}

} // namespace korr::automation
