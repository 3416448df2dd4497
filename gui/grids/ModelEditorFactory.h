#pragma once
// The grid toolkit's name of the interface through which a grid asks a model
// for its in-place cell editors. Models of the core implement it without
// linking the GUI library, so it is declared there and named here.
#include "core/models/model/ModelEditorFactory.h"

namespace korr::gui::wx {

using ModelEditorFactory = korr::ui::ModelEditorFactory;

} // namespace korr::gui::wx
