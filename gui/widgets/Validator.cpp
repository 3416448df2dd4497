/*
 * Gives validators without a repair of their own an empty fixup.
 */
#include "gui/widgets/Validator.h"

namespace korr::gui::wx {

void Validator::fixup(String&) {}

} // namespace korr::gui::wx
