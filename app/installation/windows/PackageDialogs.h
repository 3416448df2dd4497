#pragma once
// What the two package-making dialogs share: their services (the program
// behind IPackageHost and the user settings), the start folder of the
// target, the save-file question, the copy of the finished package over the
// chosen target and the success message with "Explore". Main thread.
#include "app/installation/PackageHost.h"
#include "core/foundation/base/String.h"

#include <functional>
#include <memory>

class wxWindow;

namespace korr {
class UserSettings;
struct UserFolders;
} // namespace korr

namespace txcore {

struct PackageDialogServices
{
    IPackageHost* host = nullptr;
    // Keeps a host made for the dialog alive as long as the dialog.
    std::shared_ptr<IPackageHost> keepAlive;
    korr::UserSettings* settings = nullptr;
    // Asks for the target file (parent, title, start folder); empty when
    // cancelled. Null: the program's save-file dialog.
    std::function<korr::String(wxWindow*, const korr::String&, const korr::String&)> chooseTarget;
};

// The last package folder when it exists, else "Packages" below the
// program's documents folder (made).
korr::String packageStartFolder(korr::UserSettings* settings);
// The save-file dialog ("filedlg", "Package Files *.txpkg|*.txpkg", asking
// before overwriting) through the toolkit's modal loop; empty when
// cancelled. The chosen folder becomes the last package folder (saved).
korr::String askPackageTarget(wxWindow* parent, const korr::String& title,
                              const PackageDialogServices& services);
// Copies the finished package over the target (through a file beside it);
// "Failed to write to %0" and false when that fails.
bool copyPackageToTarget(wxWindow* parent, const korr::String& temp, const korr::String& target);
// "Successfully created '%0'" with "Explore" (opens the folder) and "&Ok".
void announcePackage(wxWindow* parent, const korr::String& target);

} // namespace txcore
