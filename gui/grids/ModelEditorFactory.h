#pragma once
// The grid toolkit's names of the in-place editor interface and its style
// record. Models of the core implement the interface without linking the GUI
// library, so it is declared there (core/models/model/ModelEditorFactory.h)
// and named here; there is one interface.
#include "core/models/model/ModelEditorFactory.h"

namespace korr::gui::wx {

using ModelEditorFactory = korr::ui::ModelEditorFactory;
using ModelEditorStyle = korr::ui::ModelEditorStyle;

} // namespace korr::gui::wx
