#include "gui/widgets/BitmapToggleButton.h"

#include "gui/graphics/IconSources.h"
#include "gui/graphics/SystemColours.h"

#include <memory>

namespace korr::gui::wx {

namespace {

// The hover look of a state that brings none: its icon over a light blue
// face with a darker blue frame.
Icon hoverIconOf(const Icon& icon)
{
    if (icon.isEmpty())
        return Icon();
    return Icon(std::make_shared<IconSourceBackground>(icon.sharedSource(),
                                                       toSmartColour(wxColour("#E2E5EE")),
                                                       toSmartColour(wxColour("#335EA8")), 1));
}

} // namespace

BitmapToggleButton::BitmapToggleButton(wxWindow* parent)
    : BitmapButton(parent, Icon(), wxBORDER_NONE)
{}

// The states and the signal go with the button.
BitmapToggleButton::~BitmapToggleButton() = default;

void BitmapToggleButton::addState(int value, const Icon& icon, const Icon& hoverIcon,
                                  const Icon& pressedIcon)
{
    RCPtr<Item> item(new Item);
    item->value = value;
    item->icon = icon;
    item->hoverIcon = hoverIcon.isEmpty() ? hoverIconOf(icon) : hoverIcon;
    item->pressedIcon = pressedIcon;
    states_.push_back(item);
    if (states_.size() == 1) {
        current_ = 0;
        show(*item);
    }
}

void BitmapToggleButton::setStateByValue(int value)
{
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i]->value == value) {
            current_ = i;
            show(*states_[i]);
            return;
        }
    }
}

int BitmapToggleButton::value() const
{
    return current_ < states_.size() ? states_[current_]->value : -1;
}

void BitmapToggleButton::updateBitmaps()
{
    if (current_ < states_.size())
        show(*states_[current_]);
}

void BitmapToggleButton::show(const Item& item)
{
    // The images of the state before go first, so that a state without a
    // hover or pressed icon shows its own normal one there.
    DoSetBitmap(wxBitmapBundle(), State_Normal);
    setIcon(item.icon);
    setStateBitmap(item.hoverIcon, State_Current);
    setStateBitmap(item.pressedIcon, State_Pressed);
}

void BitmapToggleButton::onClicked(wxCommandEvent& event)
{
    if (!states_.empty()) {
        current_ = (current_ + 1) % states_.size();
        const RCPtr<Item> item = states_[current_];
        show(*item);
        GuardedPtr<BitmapToggleButton> self(this);
        stateChanged.emit(item->value);
        // A receiver may have destroyed the button.
        if (!self)
            return;
    }
    BitmapButton::onClicked(event);
}

} // namespace korr::gui::wx
