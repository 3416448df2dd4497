#include "gui/widgets/KeyFilter.h"

#include <wx/event.h>

namespace korr::gui::wx {

void KeyFilter::fill(std::initializer_list<KeyCombination> combinations)
{
    combinations_.insert(combinations.begin(), combinations.end());
}

void KeyFilter::fill(const std::vector<KeyCombination>& combinations)
{
    combinations_.insert(combinations.begin(), combinations.end());
}

bool KeyFilter::accepts(const wxKeyEvent& event) const
{
    if (event.GetEventType() != wxEVT_KEY_DOWN)
        return false;
    const KeyCombination combination = KeyCombination::fromEvent(event);
    return isPlainCharacterKey(event, combination) || contains(combination);
}

} // namespace korr::gui::wx
