#pragma once
// What a client's designation of a tab or a window comes to, before anything
// is looked up.
//
// A tab: VT_NULL (also by reference) is the current tab; a number (the
// korr::Variant kinds 3 to 11, booleans among them) is an index; anything
// else, VT_EMPTY included, is a text: a view's script id first, then a
// title.
//
// A window id given as text: a decimal integer of the window ids' range,
// with nothing after it (white space before it and a sign are allowed);
// anything else is no id at all and finds no window.
#include "app/scripting/AutomationVariant.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"

#include <cstdint>
#include <optional>

namespace korr::automation {

struct TabDesignation
{
    enum class Kind
    {
        Current,
        Index,
        Text,
    };
    Kind kind = Kind::Current;
    std::int32_t index = -1;
    String text;
};

TabDesignation tabDesignationOf(const Variant& tab);

// A boolean or a number: the korr::Variant kinds 3 to 11.
bool isNumberKind(const korr::Variant& value);

std::optional<std::int32_t> windowIdOfText(const String& text);

} // namespace korr::automation
