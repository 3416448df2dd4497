#pragma once
// korr::gui::wx::GenericGridAxisGridAdapter: the grid-axis adapter for a
// header grid that has data of its own (a palette's swatches, a header
// filled by hand): it ignores the main grid's model. Main thread only.
#include "gui/grids/GridAxisGridAdapterBase.h"

namespace korr::gui::wx {

class GenericGridAxisGridAdapter : public GridAxisGridAdapterBase
{
public:
    using GridAxisGridAdapterBase::GridAxisGridAdapterBase;

    void setModel(Model*) override {}
};

} // namespace korr::gui::wx
