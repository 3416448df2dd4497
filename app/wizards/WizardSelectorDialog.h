#pragma once
// txcore::WizardSelectorDialog ("Wizard Selection"): the modeless chooser of
// wizards for a wizard list. It lists the wizard model's id index (one row
// per indexed id: no wizard with an empty id, and of several wizards with
// one id only the one the lookup finds), sorted by title. OK, or activating
// a row, emits idsSelected with the ids of the selected rows and ends the
// dialog; Cancel ends it without a signal. It destroys itself when it ends.
//
// It opens at 300 by 400 device-independent pixels, then takes the geometry
// kept under "WizardSelectorDialog/geometry"; it keeps its geometry there
// when it is destroyed. Main thread only.
#include "app/wizards/WizardListModel.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace korr {
class ModelProxySort;
}

namespace korr::gui::wx {
class AbstractModelGrid;
class Button;
} // namespace korr::gui::wx

namespace txcore {

class WizardSelectorDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr const char* kGeometryKey = "WizardSelectorDialog/geometry";

    explicit WizardSelectorDialog(wxWindow* parent);
    ~WizardSelectorDialog() override;

    // Emits idsSelected with the selected rows' ids, then ends the dialog.
    void accept() override;

    // The ids of the selected rows, in the order they were selected.
    std::vector<std::string> selectedIds();

    const WizardListViewModel& rows() const { return rows_; }
    korr::gui::wx::AbstractModelGrid* grid() const { return grid_; }

    korr::Signal<const std::vector<std::string>&> idsSelected;

private:
    void fill();

    WizardListViewModel rows_;
    korr::RCPtr<korr::ModelProxySort> sorted_;
    korr::gui::wx::AbstractModelGrid* grid_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
    korr::gui::wx::Button* cancel_ = nullptr;
};

} // namespace txcore
