#pragma once
// txcore::AddViewsDialog: the progress box behind which the view explorer
// makes views ("Adding views...", the information icon, one Cancel button
// that ends it with wxID_CANCEL). Showing it posts its work to the main
// thread's queue before the modal loop starts, so the work runs inside the
// loop and sees Cancel through the monitor's yields; when the work returns
// and nothing ended the box yet, it ends itself with wxID_CANCEL. The work
// runs once, also when a modal runner answered in place of the loop
// (runWork). Main thread only.
#include "gui/windows/CustomDialog.h"

#include <functional>

namespace txcore {

class AddViewsDialog final : public korr::gui::wx::CustomDialog
{
public:
    AddViewsDialog(wxWindow* parent, std::function<void()> work);

    int ShowModal() override;
    // Runs the work unless it ran; then ends the box when it still runs.
    void runWork();
    bool workRan() const { return ran_; }

private:
    std::function<void()> work_;
    bool ran_ = false;
};

} // namespace txcore
