/*
 * Runs one modal icon choice and answers an empty icon for no choice, so a caller can keep its old
 * one.
 */
#include "app/docking/ITabDialogHost.h"

namespace txcore {

korr::gui::wx::Icon pickTabIcon(ITabDialogHost* host, const korr::gui::wx::Icon& current,
                                wxWindow* parent)
{
    if (!host)
        return {};
    std::unique_ptr<IIconDialog> dialog =
        host->createIconDialog(parent, korr::translate(korr::String("Select Tab Icon")));
    if (!dialog)
        return {};
    if (!current.isEmpty())
        dialog->setIcon(current);
    korr::gui::wx::Icon chosen;
    if (dialog->showModal() == korr::DialogAnswer::Ok)
        chosen = dialog->icon();
    // The chosen icon has been fetched before the chooser goes.
    dialog.reset();
    return chosen;
}

} // namespace txcore
