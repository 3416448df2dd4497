#include "app/value_editors/ValueAdjuster.h"

#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/DragValueController.h"

namespace vellora {

ValueAdjuster::ValueAdjuster(wxWindow* parent)
    : korr::gui::wx::ImageWidget(parent, korr::gui::wx::loadIconBundle("adjust-vertical.png")),
      controller_(std::make_unique<korr::gui::wx::DragValueController>(this, true))
{}

// The controller goes first, while this window can still be unbound.
ValueAdjuster::~ValueAdjuster() = default;

} // namespace vellora
