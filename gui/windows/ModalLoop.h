#pragma once
// The one place where the toolkit's dialogs, boxes and prompts run their
// modal loop. A runner installed through ModalRunnerHook (a guard that holds
// it while it lives) is given each fully built dialog instead of the loop
// and answers for the user: tests read the dialog's buttons, texts and icons
// and answer with a button id. Without a runner the GUI library's modal loop
// runs. Main thread only.
#include "platform/hooks/GlobalHook.h"

#include <functional>

class wxDialog;

namespace korr::gui::wx {

struct ModalRunnerTag;
using ModalRunnerHook = korr::GlobalHook<ModalRunnerTag, int(wxDialog& dialog)>;
using ModalRunner = ModalRunnerHook::Value;

// The installed runner's answer for the dialog, else the result of `loop`.
int runModalLoop(wxDialog& dialog, const std::function<int()>& loop);

} // namespace korr::gui::wx
