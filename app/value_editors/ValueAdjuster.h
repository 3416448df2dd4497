#pragma once
// vellora::ValueAdjuster: the drag handle beside a value field. It shows
// "adjust-vertical.png"; dragging the mouse up or down over it changes the
// value of its controller's target (DragValueController), set by the owner.
// Main thread only.
#include "gui/widgets/ImageWidget.h"

#include <memory>

namespace korr::gui::wx {
class DragValueController;
}

namespace vellora {

class ValueAdjuster : public korr::gui::wx::ImageWidget
{
public:
    explicit ValueAdjuster(wxWindow* parent);
    ~ValueAdjuster() override;

    korr::gui::wx::DragValueController& controller() { return *controller_; }

private:
    std::unique_ptr<korr::gui::wx::DragValueController> controller_;
};

} // namespace vellora
