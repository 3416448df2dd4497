#pragma once
// The item lists' registration with the view registry: "OptionSelectGridPanel",
// "OptionsGridPanel" (OptionsFullGridPanel, whose class name also reads) and
// "ParameterGridPanel". Start-up calls it through registerCalibrationViews;
// tests that open these lists by class call it too. Main thread only.

namespace korr {

void registerItemLists();

} // namespace korr
