/*
 * Converts between kind numbers and display names through one table whose positions are the
 * numbers, so its order must match VdfObjectId.
 */
#include "ecu/objects/VdfObjectId.h"

namespace vellora {
namespace {

const char* const kKindNames[] = {
    "ECU Register",  "Log Buffer",   "Title",         "Calibration Name", "Author",
    "Serial Number", "Security",     "Option",        "Channel",          "Table",
    "Map",           "String",       "Data Stream",   "User Scalar",      "Enumeration",
    "Channel Table", "Profile",      "Log Map",       "Category",         "Log Map Target",
    "Feature Stat",  "Feature Ctrl", "Virtual Object"};

constexpr std::int32_t kKindCount = std::int32_t(sizeof kKindNames / sizeof kKindNames[0]);

} // namespace

korr::String objectKindName(std::int32_t kind)
{
    if (kind < 0 || kind >= kKindCount)
        return korr::translate("Undefined");
    return korr::translate(kKindNames[kind]);
}

std::int32_t objectKindFromName(const korr::String& name)
{
    // Both the untranslated and the translated name match; if two translations coincide, the lower
    // number wins.
    for (std::int32_t i = 0; i < kKindCount; ++i)
        if (name == kKindNames[i] || name == korr::translate(kKindNames[i]))
            return i;
    // The table calls kind 8 "Channel" and kind 15 "Channel Table", so these enum-style names need
    // their own tests.
    if (name == "Parameter")
        return 8;
    if (name == "Parameter Table")
        return 15;
    return 23;
}

} // namespace vellora
