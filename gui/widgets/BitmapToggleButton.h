#pragma once
// korr::gui::wx::BitmapToggleButton: a borderless icon button that cycles
// through a list of states, each with its own icons and an integer value.
//
// A click advances to the next state (after the last comes the first),
// shows it, emits `stateChanged` with its value, and then reports the click
// as BitmapButton does. A state added without a hover icon is shown under
// the mouse over a filled frame: fill "#E2E5EE", border "#335EA8", one
// pixel wide. A button without states shows nothing and answers value -1.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/BitmapButton.h"

#include <vector>

namespace korr::gui::wx {

class BitmapToggleButton : public BitmapButton
{
public:
    // One state: its value and its normal, hover and pressed icons.
    class Item : public RCObject
    {
    public:
        int value = 0;
        Icon icon;
        Icon hoverIcon;
        Icon pressedIcon;
    };

    explicit BitmapToggleButton(wxWindow* parent);
    ~BitmapToggleButton() override;

    // Appends a state; the first one becomes current and is shown.
    void addState(int value, const Icon& icon, const Icon& hoverIcon = Icon(),
                  const Icon& pressedIcon = Icon());
    // The first state with the value becomes current and is shown, without
    // a signal; nothing happens when no state has it.
    void setStateByValue(int value);
    // The current state's value; -1 without one.
    int value() const;
    std::size_t stateCount() const { return states_.size(); }
    const Item* state(std::size_t index) const
    {
        return index < states_.size() ? states_[index].get() : nullptr;
    }
    std::size_t currentIndex() const { return current_; }

    // Shows the current state, when there is one.
    void updateBitmaps() override;

    // Emitted with the new state's value after a click.
    Signal<int> stateChanged;

protected:
    void onClicked(wxCommandEvent& event) override;

private:
    void show(const Item& item);

    std::vector<RCPtr<Item>> states_;
    std::size_t current_ = 0;
};

} // namespace korr::gui::wx
