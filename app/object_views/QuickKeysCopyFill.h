#pragma once
// QuickKeysCopyFill: the "Copy Fill" quick key dialog: "Copy Fill Left",
// "Copy Fill Right", "Copy Fill Up" and "Copy Fill Down" on the arrow keys,
// each giving its direction (16, 32, 64, 128) to the handler once the
// dialog has closed. Main thread only.
#include "app/object_views/QuickKeyDialog.h"

#include <functional>

namespace korr {

class QuickKeysCopyFill : public QuickKeyDialog
{
public:
    QuickKeysCopyFill(wxWindow* parent, std::function<void(int direction)> fill);

    // The entry of a direction (16, 32, 64, 128), or null.
    QuickKeyAction* action(int direction) const;
    // Picks the entry of the direction, as a click on its row does.
    void choose(int direction);
    int run() { return ShowModal(); }

private:
    std::function<void(int)> fill_;
};

} // namespace korr
