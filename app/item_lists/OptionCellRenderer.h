#pragma once
// OptionCellRenderer: the cells of the option lists. An option's row is drawn
// 4 pixels in from each side with its text 8 pixels in, between two bars of
// the colour of the option's value state; with the bold setting on its text
// is bold whenever the value-state byte is not 0. Other rows keep the basic
// look. One renderer serves every cell of its grid. Main thread only.
#include "gui/grids/BasicGridCellRenderer.h"

namespace txcore {

class OptionCellRenderer : public korr::gui::wx::BasicGridCellRenderer
{
public:
    // The parts of drawContent on an option's row (other rows take the
    // basic renderer's parts).
    static constexpr int kPartBackground = 1;
    static constexpr int kPartBars = 2;
    static constexpr int kPartText = 4;

    OptionCellRenderer() = default;
    ~OptionCellRenderer() override;

    void draw(korr::ui::GridCellRenderInfo& context) override;
    korr::ui::Rect cellRect(korr::ui::GridCellRenderInfo& info) override;
    void drawContent(korr::ui::GridCellRenderInfo& context, int parts) override;

    // The value state of the option on the record's row; -1 for other rows.
    static int optionState(const korr::gui::wx::GridCellRenderInfo& info);

private:
    void drawBars(korr::gui::wx::GridCellRenderInfo& info, int state);
};

} // namespace txcore
