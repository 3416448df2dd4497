#pragma once
// korr::gui::wx::KeyFilter: the keys a window keeps from the application's
// accelerators. It holds a sorted set of key combinations; a key-down event
// is accepted when it types a plain character (isPlainCharacterKey) or its
// combination is in the set. Every other event (key up, character) is
// refused. The windows that use it (the code editor, the grid viewport) ask
// it from their key hook, which runs before the accelerators, and handle an
// accepted key themselves. Main thread only.
#include "gui/widgets/KeyCombination.h"

#include <initializer_list>
#include <set>
#include <vector>

class wxKeyEvent;

namespace korr::gui::wx {

class KeyFilter
{
public:
    KeyFilter() = default;
    KeyFilter(std::initializer_list<KeyCombination> combinations) { fill(combinations); }

    // Adds the combinations to the set.
    void fill(std::initializer_list<KeyCombination> combinations);
    void fill(const std::vector<KeyCombination>& combinations);

    bool contains(const KeyCombination& combination) const
    {
        return combinations_.count(combination) != 0;
    }
    bool accepts(const wxKeyEvent& event) const;

private:
    std::set<KeyCombination> combinations_;
};

} // namespace korr::gui::wx
