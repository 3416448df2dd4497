#pragma once
// The site an automation client names with the `axes` argument of an ECU
// object's methods: zero to three axis indices, x first.
//
// siteFromAxes reads the argument (null: the empty site) by its type:
// empty or null: empty; an integer: one index (the low 32 bits, the small
// signed types sign-extended); a real: one index, truncated toward zero; a
// boolean: 1 or 0; a text: one index when it reads as an integer, else
// empty; an object: its properties "x", "y" and "z" (three indices when "z"
// is present, two when "y" is, one when "x" is; a value that does not read
// as an integer counts as 0); an array: the first dimension's element count,
// at most three, each element from the array's lower bound on read as an
// integer until one is missing, empty, null or not an integer (the rest stay
// 0). Any other type (currency, date, error, an omitted argument, unknown,
// decimal, a reference) is the empty site. A site that cannot be read is
// not an error.
//
// fitSite makes a site the object's own length: missing indices are 0,
// extra ones dropped, so that x alone addresses the first row of a map.
//
// Main thread (the object properties are read through their dispatch).
#include "app/scripting/AutomationVariant.h"

#include <cstdint>
#include <vector>

namespace korr::automation {

using Site = std::vector<std::uint32_t>;

Site siteFromAxes(const Variant* axes);
Site fitSite(Site site, std::size_t axisCount);

} // namespace korr::automation
