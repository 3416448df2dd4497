/*
 * Enters factories for two dialogs and one top-level window in AppMainFrame under their command
 * ids. Each factory makes its window with the frame as parent and hands it the current session
 * before returning it. The returned guard undoes the entries by registering null for the same
 * commands.
 */
#include "app/frame/FrameUserObjects.h"

#include "app/calibration_tools/CreateFxObjectDialog.h"
#include "app/calibration_tools/ManageUserObjectsDialog.h"
#include "app/calibration_tools/UserLogMapDialog.h"
#include "app/frame/AppMainFrame.h"
#include "app/session/Session.h"
#include "app/views/CommandIds.h"

#include <wx/weakref.h>

namespace txcore {

std::shared_ptr<void> registerUserObjectDialogs()
{
    AppMainFrame::registerDialog(cmd::createUserLogMap, [](AppMainFrame& frame) -> wxDialog* {
        auto* dialog = new korr::UserLogMapDialog(&frame);
        dialog->setSession(frame.session());
        return dialog;
    });
    AppMainFrame::registerDialog(cmd::createFunctionObject, [](AppMainFrame& frame) -> wxDialog* {
        auto* dialog = new korr::CreateFxObjectDialog(&frame);
        dialog->setSession(frame.session());
        return dialog;
    });
    AppMainFrame::registerWindow(
        cmd::manageUserObjects, AppMainFrame::SecondCall::Recreate,
        [](AppMainFrame& frame) -> wxTopLevelWindow* {
            // The buttons' callbacks hold the frame weakly and test it on each click, so a
            // callback that outlives the frame does nothing.
            const wxWeakRef<AppMainFrame> held(&frame);
            const auto run = [held](CommandId command) {
                return [held, command] {
                    if (held)
                        (void)held->runCommandDialog(command);
                };
            };
            auto* dialog = new korr::ManageUserObjectsDialog(
                &frame, {run(cmd::createFunctionObject), run(cmd::createUserLogMap)});
            dialog->setSession(frame.session());
            // The setSession above covers only the present session; this connection brings later
            // ones to the open manager.
            frame.sessionChanged.connect(dialog,
                                         [dialog](Session* session) { dialog->setSession(session); });
            return dialog;
        });
    // A shared_ptr built on null still runs its deleter when the last copy goes, so the guard
    // needs no object of its own.
    return std::shared_ptr<void>(nullptr, [](void*) {
        AppMainFrame::registerDialog(cmd::createUserLogMap, nullptr);
        AppMainFrame::registerDialog(cmd::createFunctionObject, nullptr);
        AppMainFrame::registerWindow(cmd::manageUserObjects, AppMainFrame::SecondCall::Recreate,
                                     nullptr);
    });
}

} // namespace txcore
