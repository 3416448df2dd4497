#include "gui/windows/ModalLoop.h"

#include <utility>

namespace korr::gui::wx {
namespace {

ModalRunner& installedRunner()
{
    static ModalRunner runner;
    return runner;
}

} // namespace

ModalRunner setModalRunner(ModalRunner runner)
{
    return std::exchange(installedRunner(), std::move(runner));
}

int runModalLoop(wxDialog& dialog, const std::function<int()>& loop)
{
    // A copy: the runner may install another one while it answers.
    if (ModalRunner runner = installedRunner())
        return runner(dialog);
    return loop();
}

} // namespace korr::gui::wx
