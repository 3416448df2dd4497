/*
 * Holds the do-nothing default for headers that ignore column alignment.
 */
#include "gui/grids/GridHeader.h"

namespace korr::gui::wx {

void GridHeader::setAlignment(int, int) {}

} // namespace korr::gui::wx
