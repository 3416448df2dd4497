#include "ecu/objects/Enumeration.h"

#include <algorithm>

namespace vellora {

korr::String Enumeration::textOf(const Var& value) const
{
    for (const Entry& e : entries_)
        if (e.matches(value))
            return e.text;
    return defaultText_;
}

bool Enumeration::valueOf(const korr::String& text, Var& value) const
{
    for (const Entry& e : entries_)
        if (e.text == text) {
            value = e.value;
            return true;
        }
    const korr::String lower = text.lower();
    for (const Entry& e : entries_)
        if (e.text.lower() == lower) {
            value = e.value;
            return true;
        }
    return false;
}

Var Enumeration::step(const Var& value, int steps) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (!(entries_[i].value == value))
            continue;
        const std::int64_t target =
            std::clamp<std::int64_t>(std::int64_t(i) + steps, 0, std::int64_t(entries_.size()) - 1);
        return entries_[std::size_t(target)].value;
    }
    return value;
}

Var Enumeration::largest() const
{
    Var best;
    for (const Entry& e : entries_)
        if (best.isUndefined() || e.value > best)
            best = e.value;
    return best;
}

Var Enumeration::smallest() const
{
    Var best;
    for (const Entry& e : entries_)
        if (best.isUndefined() || e.value < best)
            best = e.value;
    return best;
}

korr::String Enumeration::describe() const
{
    korr::String text;
    for (const Entry& e : entries_) {
        if (!text.empty())
            text += "\n";
        text += e.value.toString() + korr::String(" = ") + e.text;
    }
    return text;
}

} // namespace vellora
