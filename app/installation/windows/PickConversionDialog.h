#pragma once
// txcore::PickConversionDialog: the choice among several conversion
// templates that fit a calibration and its new definition. A header with
// the info icon and "Select a conversion template to create an updated
// calibration with.", a grid of the candidates (one row each, "A to B
// (ab.cvt)"), OK and Cancel. OK is enabled exactly while a row is selected;
// a double click on a row accepts. Resizable, at least 250 x 250. The
// dialog owns its model. Main thread.
#include "app/conversion/ConversionTemplateEntry.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Dialog.h"

#include <optional>

namespace korr::gui::wx {
class Button;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace txcore {

class ConversionTemplateModel;

class PickConversionDialog : public korr::gui::wx::Dialog
{
public:
    PickConversionDialog(wxWindow* parent, const ConversionTemplateList& candidates);
    ~PickConversionDialog() override;

    // The entry of the grid's current row; none without a valid one.
    std::optional<ConversionTemplateEntry> selection() const;

    // Through the toolkit's modal loop (ModalLoop.h).
    int ShowModal() override;

    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    korr::gui::wx::Button* okButton() const { return ok_; }
    ConversionTemplateModel& model() const { return *model_; }

private:
    void updateOkButton();

    korr::RCPtr<ConversionTemplateModel> model_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* ok_ = nullptr;
};

} // namespace txcore
