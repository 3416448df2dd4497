#include "gui/valueedit/ValueAdjuster.h"

#include "gui/controls/DragValueController.h"
#include "gui/frame/LoadIcon.h"

namespace vellora {

ValueAdjuster::ValueAdjuster(wxWindow* parent)
    : korr::gui::wx::ImageWidget(parent, korr::gui::wx::loadIcon("adjust-vertical.png")),
      controller_(std::make_unique<korr::gui::wx::DragValueController>(this, true))
{}

// The controller goes first, while this window can still be unbound.
ValueAdjuster::~ValueAdjuster() = default;

} // namespace vellora
