#pragma once
// HoldModeDialog: the "Hold Mode" quick key dialog: "Off / Normal" (N),
// "Min / Low" (L) and "Max / High" (H) set the process-wide hold mode,
// "Reset Min/Max" (R) resets the recorded extremes and keeps the mode; each
// acts once the dialog has closed. Main thread only.
#include "app/calmodel/HoldMode.h"
#include "app/object_views/QuickKeyDialog.h"

namespace korr {

class HoldModeDialog : public QuickKeyDialog
{
public:
    // The row of "Reset Min/Max"; the modes are rows 0, 1 and 2.
    static constexpr int kResetRow = 3;

    explicit HoldModeDialog(wxWindow* parent);

    // Picks the row, as a click on it does.
    void choose(int row);
};

} // namespace korr
