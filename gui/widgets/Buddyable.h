#pragma once
// korr::gui::wx::Buddyable: the value side of a numeric control that another
// window can drive, such as a drag handle beside it (DragValueController).
// Main thread only.
namespace korr::gui::wx {

struct BuddyRange
{
    double minimum = 0;
    double maximum = 0;
    double step = 1;
};

class Buddyable
{
public:
    virtual ~Buddyable() = default;
    // The current value as a double.
    virtual double buddyValue() const = 0;
    // Sets the value as if the user had changed it: the control shows it and
    // reports the change as its own changes are reported.
    virtual void setBuddyValue(double value) = 0;
    // The limits a driver keeps the value in, and its step per unit of
    // movement.
    virtual BuddyRange buddyRange() const = 0;
};

} // namespace korr::gui::wx
