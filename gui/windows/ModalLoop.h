#pragma once
// The one place where the toolkit's dialogs, boxes and prompts run their
// modal loop. A runner installed here is given each fully built dialog
// instead of the loop and answers for the user: tests read the dialog's
// buttons, texts and icons and answer with a button id. Without a runner the
// GUI library's modal loop runs. Main thread only.
#include <functional>

class wxDialog;

namespace korr::gui::wx {

using ModalRunner = std::function<int(wxDialog& dialog)>;

// Installs the runner (an empty one restores the GUI library's loop) and
// returns the one installed before.
ModalRunner setModalRunner(ModalRunner runner);

// The installed runner's answer for the dialog, else the result of `loop`.
int runModalLoop(wxDialog& dialog, const std::function<int()>& loop);

} // namespace korr::gui::wx
