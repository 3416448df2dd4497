#pragma once
// korr::gui::wx::SpinButton: two small arrow buttons stacked in a panel; a
// click on the upper one emits spun(+1), on the lower one spun(-1). Focus
// mode 0 lets the buttons take the keyboard focus; any other mode keeps it
// away from them (-1 counts as 0). Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Panel.h"

namespace korr::gui::wx {

class Button;

class SpinButton : public Panel
{
public:
    explicit SpinButton(wxWindow* parent, long style = 0);

    void setFocusMode(int mode);
    int focusMode() const { return focusMode_; }

    Button* upButton() const { return up_; }
    Button* downButton() const { return down_; }

    Signal<int> spun;

private:
    void up() { spun(+1); }
    void down() { spun(-1); }

    Button* up_ = nullptr;
    Button* down_ = nullptr;
    int focusMode_ = 0;
};

} // namespace korr::gui::wx
