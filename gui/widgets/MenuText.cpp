#include "gui/widgets/MenuText.h"

#include <wx/utils.h>

namespace korr::gui::wx {

int mnemonicPosition(const String& label)
{
    int shown = 0;
    const std::size_t n = label.length();
    for (std::size_t i = 0; i < n; ++i) {
        if (label[i] != L'&') {
            ++shown;
            continue;
        }
        if (i + 1 >= n)
            return -1;
        if (label[i + 1] == L'&') {
            ++shown;
            ++i;
            continue;
        }
        return shown;
    }
    return -1;
}

String withoutMnemonics(const String& label)
{
    return wxStripMenuCodes(label, wxStrip_Mnemonics);
}

String plainMenuLabel(const String& label)
{
    return withoutMnemonics(label.BeforeFirst(L'\t'));
}

MenuColourEntries menuBarItemColours(bool disabled, bool hot, bool selected)
{
    if (disabled)
        return {15, 17};
    if (hot)
        return {16, 18};
    if (selected)
        return {13, 14};
    return {15, 18};
}

} // namespace korr::gui::wx
