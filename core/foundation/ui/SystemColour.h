#pragma once
// Colours that follow the theme, as core code holds them: either a fixed
// colour or an entry of the GUI toolkit's system colour group, read when the
// colour is used so that it follows theme changes.
//
// The system colour group belongs to the GUI toolkit, which installs its
// source at start-up (a guard of SystemColourHook held by its application
// object); core code does not link the GUI library.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/ui/ColourText.h"

#include <functional>

namespace korr {

namespace ui {

// Entries are numbered like wxSystemColour: 0 to 30 (15 button face, 18
// button text, 13 highlight, ...).
inline constexpr int kSystemColourCount = 31;

// The current colour of an entry of the system colour group. Out-of-range
// entries, and every entry while no toolkit source is installed, give opaque
// black.
RgbaColour systemColour(int entry);

// The toolkit's source, installed while a guard of the hook lives (an empty
// one: no source). The smart colours that follow System entries read it once
// they are told of a change (ColourGroupSystem::notifyChanged).
struct SystemColourTag;
using SystemColourHook = GlobalHook<SystemColourTag, RgbaColour(int entry)>;
using SystemColourSource = SystemColourHook::Value;
// True while a source is installed.
bool hasSystemColourSource();

// A theme's own value for an entry: systemColour answers it instead of the
// source's colour, installed source or not, until the overrides are cleared.
// Entries outside 0 to 30 are ignored. Those who follow the entries learn of
// the change from ColourGroupSystem::notifyChanged, which the caller sends.
void setSystemColourOverride(int entry, const RgbaColour& colour);
bool hasSystemColourOverride(int entry);
void clearSystemColourOverrides();

} // namespace ui

class ThemedColour
{
public:
    // No colour.
    ThemedColour() = default;
    static ThemedColour fixed(const RgbaColour& colour);
    static ThemedColour system(int entry);

    bool isEmpty() const { return kind_ == Kind::Empty; }
    // The colour now: the fixed one, or the system entry read at this moment.
    // Opaque black when empty.
    RgbaColour value() const;

private:
    enum class Kind
    {
        Empty,
        Fixed,
        System,
    };
    Kind kind_ = Kind::Empty;
    RgbaColour colour_{0, 0, 0, 255};
    int entry_ = 0;
};

} // namespace korr
