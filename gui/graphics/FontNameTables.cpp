/*
 * Each function builds its name table once, at its first call, and returns that same object by
 * reference from then on; the first constructor argument is the default value.
 */
#include "gui/graphics/FontNameTables.h"

#include <wx/font.h>

namespace korr::gui {

const EnumNameTable<int>& fontWeightNames()
{
    static const EnumNameTable<int> table(wxFONTWEIGHT_NORMAL,
        {{L"normal", wxFONTWEIGHT_NORMAL}, {L"bold", wxFONTWEIGHT_BOLD}});
    return table;
}

const EnumNameTable<int>& fontStyleNames()
{
    static const EnumNameTable<int> table(wxFONTSTYLE_NORMAL,
        {{L"normal", wxFONTSTYLE_NORMAL}, {L"italic", wxFONTSTYLE_ITALIC}});
    return table;
}

} // namespace korr::gui
