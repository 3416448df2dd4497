#pragma once
// korr::gui::wx::IEnable: something that is not a window yet can be enabled
// and disabled as one, such as a sizer whose windows form a page. Containers
// pass their own enabled state on to the items that implement it.
//
// Main thread only, like the windows it reaches.
namespace korr::gui::wx {

class IEnable
{
public:
    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;

protected:
    ~IEnable() = default;
};

} // namespace korr::gui::wx
