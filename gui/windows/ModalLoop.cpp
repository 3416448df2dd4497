#include "gui/windows/ModalLoop.h"

namespace korr::gui::wx {

int runModalLoop(wxDialog& dialog, const std::function<int()>& loop)
{
    // A copy: the runner may end its own guard while it answers.
    if (ModalRunner runner = ModalRunnerHook::get())
        return runner(dialog);
    return loop();
}

} // namespace korr::gui::wx
