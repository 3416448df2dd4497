#include "core/foundation/ui/SystemColour.h"

#include <utility>

namespace korr {

namespace ui {

namespace {

SystemColourSource& installedColourSource()
{
    static SystemColourSource source;
    return source;
}

} // namespace

RgbaColour systemColour(int entry)
{
    const SystemColourSource& source = installedColourSource();
    if (entry < 0 || entry >= kSystemColourCount || !source)
        return RgbaColour{0, 0, 0, 255};
    return source(entry);
}

SystemColourSource setSystemColourSource(SystemColourSource source)
{
    return std::exchange(installedColourSource(), std::move(source));
}

bool hasSystemColourSource()
{
    return bool(installedColourSource());
}

} // namespace ui

ThemedColour ThemedColour::fixed(const RgbaColour& colour)
{
    ThemedColour c;
    c.kind_ = Kind::Fixed;
    c.colour_ = colour;
    return c;
}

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
