/*
 * Resolves a system colour entry from the override table first, then the installed source, then
 * opaque black. ThemedColour stores only the entry number and goes through that lookup on each
 * value() call, so an override set between two calls shows in the second.
 */
#include "core/foundation/ui/SystemColour.h"

#include <array>
#include <optional>

namespace korr {

namespace ui {

namespace {

using Overrides = std::array<std::optional<RgbaColour>, kSystemColourCount>;

Overrides& overrides()
{
    static Overrides table;
    return table;
}

// Checked before each cast to size_t, where -1 would become a huge index; 30 passes, 31 does not.
bool inRange(int entry)
{
    return entry >= 0 && entry < kSystemColourCount;
}

} // namespace

RgbaColour systemColour(int entry)
{
    if (!inRange(entry))
        return RgbaColour{0, 0, 0, 255};
    // The optional tells an entry without an override from one overridden with black.
    if (const auto& own = overrides()[static_cast<std::size_t>(entry)])
        return *own;
    const SystemColourSource& source = SystemColourHook::get();
    if (!source)
        return RgbaColour{0, 0, 0, 255};
    return source(entry);
}

void setSystemColourOverride(int entry, const RgbaColour& colour)
{
    if (inRange(entry))
        overrides()[static_cast<std::size_t>(entry)] = colour;
}

bool hasSystemColourOverride(int entry)
{
    return inRange(entry) && overrides()[static_cast<std::size_t>(entry)].has_value();
}

void clearSystemColourOverrides()
{
    overrides().fill(std::nullopt);
}

bool hasSystemColourSource()
{
    return bool(SystemColourHook::get());
}

} // namespace ui

ThemedColour ThemedColour::fixed(const RgbaColour& colour)
{
    ThemedColour c;
    c.kind_ = Kind::Fixed;
    c.colour_ = colour;
    return c;
}

// The entry is stored unchecked; 31, say, reads as opaque black.
ThemedColour ThemedColour::system(int entry)
{
    ThemedColour c;
    c.kind_ = Kind::System;
    c.entry_ = entry;
    return c;
}

RgbaColour ThemedColour::value() const
{
    switch (kind_) {
    case Kind::Fixed:
        return colour_;
    case Kind::System:
        return ui::systemColour(entry_);
    case Kind::Empty:
        break;
    }
    return RgbaColour{0, 0, 0, 255};
}

} // namespace korr
