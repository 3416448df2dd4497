#pragma once
// The names under which a stored font selection keeps its "weight" and
// "style": weights "normal" (400) and "bold" (700), default 400; styles
// "normal" (90) and "italic" (93), default 90. The values are the GUI
// library's font weights and styles.
#include "core/foundation/archive/EnumNameTable.h"

namespace korr::gui {

const EnumNameTable<int>& fontWeightNames();
const EnumNameTable<int>& fontStyleNames();

} // namespace korr::gui
