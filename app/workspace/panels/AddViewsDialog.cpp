/*
 * Runs a piece of work inside the modal loop of a progress box: ShowModal queues runWork, and
 * runWork closes the box afterwards.
 */
#include "app/workspace/panels/AddViewsDialog.h"

namespace txcore {

namespace gw = korr::gui::wx;

AddViewsDialog::AddViewsDialog(wxWindow* parent, std::function<void()> work)
    : gw::CustomDialog(parent, korr::String(),
                       korr::String(korr::translate(korr::String("Adding views...")))),
      work_(std::move(work))
{
    addIcon(gw::artIcon(0x800));
    addButtonBarStretch();
    gw::ButtonDescription cancel;
    cancel.id = wxID_CANCEL;
    cancel.placement = gw::ButtonDescription::kRight;
    addButton(cancel);
}

int AddViewsDialog::ShowModal()
{
    CallAfter([this] { runWork(); });
    return gw::CustomDialog::ShowModal();
}

void AddViewsDialog::runWork()
{
    if (ran_)
        return;
    // Set before the work, so that a nested runWork returns at once.
    ran_ = true;
    if (work_)
        work_();
    // Nonzero means that the box was already ended.
    if (GetReturnCode() != 0)
        return;
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        SetReturnCode(wxID_CANCEL);
}

} // namespace txcore
