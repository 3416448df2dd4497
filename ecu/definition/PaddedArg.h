#pragma once
// paddedArg: a text argument of a korr::String format chain ("%1%2") padded
// or cut to a width with a fill character: a positive width puts the fill
// before the text, a negative one after it, 0 takes the text as it is.
// Fixed-width fields of definition records are built with it. Pure; any
// thread.
#include "core/foundation/base/String.h"

namespace vellora {

template <int N>
korr::StringArg<N + 1> paddedArg(const korr::StringArg<N>& previous, const korr::String& text,
                                 int width, char fill = ' ')
{
    korr::String padded = text;
    korr::FormatArgs::pad(padded, width, fill);
    return korr::FormatArgs::add(previous, padded);
}

} // namespace vellora
