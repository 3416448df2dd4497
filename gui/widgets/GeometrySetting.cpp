/*
 * Turns a window's geometry into one line of text and back. Saving starts in geometryText, which
 * gathers the live state, and goes through recordGeometry to formatGeometryText. Restoring starts
 * in applyGeometry and goes through parseGeometryText, targetDisplay and placeGeometry to SetSize.
 * The steps between work on plain values, while geometryText and applyGeometry ask the window and
 * the display provider. The settings property, the archive form and the direct save and restore
 * all rest on those two.
 */
#include "gui/widgets/GeometrySetting.h"

#include "core/foundation/archive/Archive.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/settings/Settings.h"
#include "gui/widgets/DisplayProvider.h"
#include "gui/widgets/LayoutHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

int readPart(const String& part)
{
    bool ok = false;
    const int value = part.toInt(&ok, -1);
    return ok ? value : 0;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647.
int toInt(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

bool contains(const wxRect& area, const wxRect& rect)
{
    // The edges are summed in 64 bits, because x + width of two large ints could overflow. A
    // rectangle may touch the far edge: in an area from 0 to 1920, x 1820 with width 100 ends at
    // 1920 and still fits.
    const std::int64_t left = area.x, top = area.y;
    const std::int64_t right = left + area.width, bottom = top + area.height;
    return rect.x >= left && rect.y >= top && std::int64_t(rect.x) + rect.width <= right &&
           std::int64_t(rect.y) + rect.height <= bottom;
}

wxPoint centredOn(const wxRect& parent, const wxSize& size)
{
    // Half the size difference is added to the parent's corner: a parent at x 100 with width 800
    // and a window of width 300 give (800 - 300) / 2 + 100 = 350. A window wider than its parent
    // gets a negative offset.
    return wxPoint(toInt((std::int64_t(parent.width) - size.x) / 2 + parent.x),
                   toInt((std::int64_t(parent.height) - size.y) / 2 + parent.y));
}

} // namespace

std::optional<SavedGeometry> parseGeometryText(const String& text)
{
    if (text.empty())
        return std::nullopt;
    SavedGeometry g;
    // The order of these pointers is the order of the text and must match the list in
    // formatGeometryText.
    int* const parts[] = {&g.x,        &g.y,         &g.width,         &g.height,    &g.display,
                          &g.iconized, &g.maximized, &g.parentDisplay, &g.dpiPercent};
    std::size_t start = 0;
    // A text that ends early leaves the remaining fields at their defaults, and parts after the
    // ninth are ignored: "10,20,300,200" fills four fields and stops.
    for (int* part : parts) {
        const std::size_t comma = text.find(L',', start);
        const std::size_t end = comma == String::npos ? text.length() : comma;
        *part = readPart(text.mid(start, std::ptrdiff_t(end - start)));
        if (comma == String::npos)
            break;
        start = comma + 1;
    }
    return g;
}

String formatGeometryText(const SavedGeometry& g)
{
    std::string text;
    for (const int part : {g.x, g.y, g.width, g.height, g.display, g.iconized, g.maximized,
                           g.parentDisplay, g.dpiPercent}) {
        if (!text.empty())
            text += ',';
        text += std::to_string(part);
    }
    return String(text);
}

SavedGeometry recordGeometry(const WindowGeometryState& state)
{
    SavedGeometry g;
    wxRect rect = state.rect;
    // The live rectangle of an iconized or maximized window is not the one it returns to. Where
    // the normal one is not known, the size is recorded as -1, which makes applyGeometry leave the
    // window alone.
    if (state.iconized || state.maximized) {
        if (!state.topLevel)
            rect = wxRect(state.rect.x, state.rect.y, -1, -1);
        else if (state.normalRect)
            rect = *state.normalRect;
        else
            rect = wxRect(0, 0, -1, -1);
    }
    g.x = rect.x;
    g.y = rect.y;
    g.width = rect.width;
    g.height = rect.height;
    g.display = state.display;
    g.iconized = state.iconized ? 1 : 0;
    g.maximized = state.maximized ? 1 : 0;
    g.parentDisplay = state.parentDisplay;
    g.dpiPercent = state.dpiPercent;
    return g;
}

TargetDisplay targetDisplay(const SavedGeometry& saved, int displayCount, int currentDisplay,
                            int parentDisplay)
{
    TargetDisplay target{saved.display, false};
    // The window was saved on its parent's display, so it goes where the parent is now: saved with
    // both on display 1 and the parent now on 0, the target is 0 with followsParent set. With the
    // parent still on 1, nothing changes.
    if (saved.parentDisplay >= 0 && saved.parentDisplay == saved.display && parentDisplay >= 0) {
        if (parentDisplay != saved.display) {
            target.display = parentDisplay;
            target.followsParent = true;
        }
    } else if (target.display >= displayCount || target.display < 0) {
        // A negative index can only come from an edited settings file.
        target.display = currentDisplay;
    }
    // Neither the parent's display nor the current one is range-checked above, so a value such as
    // -1 ends up here and becomes the first display.
    if (target.display < 0 || target.display >= displayCount)
        target.display = 0;
    return target;
}

wxRect placeGeometry(const SavedGeometry& saved, const PlacementInput& input)
{
    wxRect rect(saved.x, saved.y, saved.width, saved.height);
    bool centring = false;
    if (input.followsParent) {
        rect.SetPosition(input.windowRect.GetPosition());
        // The window counts as centred only when it stands exactly where centredOn puts its
        // present size. This is decided before the size changes and used again below with the
        // final size.
        centring = centredOn(input.parentRect, input.windowRect.GetSize()) ==
                   input.windowRect.GetPosition();
    }
    // A DPI of 0 or less was not recorded (or comes from an edited file).
    if (saved.dpiPercent > 0 && saved.dpiPercent != input.dpiPercent) {
        // A width of 801 saved at 100 percent and restored at 150 gives 1201.5, cut to 1201. The
        // clamp comes before the cast, since converting a double too large for the integer type is
        // undefined.
        const double factor = double(input.dpiPercent) / saved.dpiPercent;
        rect.width = toInt(std::int64_t(std::clamp(std::trunc(rect.width * factor), 0.0, 2e9)));
        rect.height = toInt(std::int64_t(std::clamp(std::trunc(rect.height * factor), 0.0, 2e9)));
    }
    // A window larger than the work area would open partly off screen.
    const wxRect& area = input.clientArea;
    rect.width = std::min(rect.width, std::max(area.width, 0));
    rect.height = std::min(rect.height, std::max(area.height, 0));
    // Done after scaling and cutting, so that the size the window really gets is the one centred.
    if (centring)
        rect.SetPosition(centredOn(input.parentRect, rect.GetSize()));
    // Checked last, on the final rectangle: x 1800 with width 300 in an area from 0 to 1920 would
    // end at 2100, so the whole rectangle goes to the area's corner.
    if (!contains(area, rect))
        rect.SetPosition(area.GetPosition());
    return rect;
}

String geometryText(wxWindow* window)
{
    if (!window)
        return String();
    DisplayProvider& displays = displayProvider();
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    WindowGeometryState state;
    state.rect = window->GetRect();
    state.topLevel = top != nullptr;
    state.iconized = top && top->IsIconized();
    state.maximized = top && top->IsMaximized();
    if (top && (state.iconized || state.maximized))
        state.normalRect = displays.normalRect(*top);
    state.display = displays.displayOf(*window);
    state.parentDisplay = window->GetParent() ? displays.displayOf(*window->GetParent()) : -1;
    state.dpiPercent = displays.dpiPercent(*window);
    return formatGeometryText(recordGeometry(state));
}

bool applyGeometry(wxWindow* window, const String& text)
{
    const std::optional<SavedGeometry> saved = parseGeometryText(text);
    if (!saved)
        return false;
    if (!window)
        return true;
    DisplayProvider& displays = displayProvider();
    wxWindow* parent = window->GetParent();
    const TargetDisplay target =
        targetDisplay(*saved, displays.count(), displays.displayOf(*window),
                      parent ? displays.displayOf(*parent) : -1);
    ScopedFreeze freeze(window);
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    // The text was not empty, so the answer is still true, but the window is neither moved nor
    // maximized.
    if (!top || saved->width < 0 || saved->height < 0)
        return true;
    PlacementInput input;
    // Both rectangles are read before the Move below, because the centring test needs the window
    // where it stood beside its parent.
    input.windowRect = window->GetScreenRect();
    input.parentRect = parent ? parent->GetScreenRect() : wxRect();
    input.followsParent = target.followsParent;
    input.clientArea = displays.clientArea(target.display);
    // On that display first, so that the window takes its DPI.
    window->Move(input.clientArea.GetPosition());
    input.dpiPercent = displays.dpiPercent(*window);
    const wxRect rect = placeGeometry(*saved, input);
    window->SetSize(rect.x, rect.y, rect.width, rect.height, wxSIZE_AUTO);
    // Comes after SetSize, so that the window has its normal rectangle before it is maximized. The
    // iconized part is not applied.
    if (saved->maximized == 1)
        top->Maximize(true);
    return true;
}

std::shared_ptr<SettingsPropertyLambda> GeometrySetting(const String& key, wxWindow* window)
{
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window))
        trackNormalRect(top);
    wxWeakRef<wxWindow> ref(window);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [ref]() -> Variant {
            if (!ref)
                return Variant(Variant::null);
            return Variant(geometryText(ref.get()));
        },
        [ref](const Variant& value) {
            if (ref)
                applyGeometry(ref.get(), value.toString());
        });
}

std::shared_ptr<SettingsPropertyLambda> GeometrySetting(wxWindow* window, const String& key)
{
    return GeometrySetting(key, window);
}

void transferGeometry(Archive& archive, wxWindow* window)
{
    String text;
    // One transfer call serves both directions, so the text must be filled before it when writing
    // and applied after it when reading.
    if (!archive.loading())
        text = geometryText(window);
    transfer(archive, text);
    if (archive.loading())
        applyGeometry(window, text);
}

void restoreGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key)
{
    trackNormalRect(&window);
    // With nothing stored under the key the text is empty, and applyGeometry returns before it
    // touches the window.
    applyGeometry(&window, settings.value(key, String()).toString());
}

void saveGeometry(wxTopLevelWindow& window, ISettings& settings, const String& key)
{
    settings.setValue(key, geometryText(&window));
}

} // namespace korr::gui::wx
