#pragma once
// ResizeInjectorsDialog: the modal "Resize Injectors / Change Pressure"
// dialog of a fuel map view. It asks for the rating of the old and of the
// new injectors (a flow and a pressure, each in a unit of choice) and, on OK,
// carries the calibration over to them (InjectorResize: the base fuel map,
// the crank fuel and crank pulse tables and the secondary-injector ratio).
// A zero rating warns and keeps the dialog open, writing nothing; the dialog
// ends with OK only when the change was made. Main thread only.
#include "app/calmodel/InjectorResize.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/widgets/Dialog.h"

class wxButton;
class wxChoice;

namespace korr {

class IMetaObjectModel;
class MetaModelView;

namespace gui::wx {
class DoubleEdit;
class IconLabel;
} // namespace gui::wx

class ResizeInjectorsDialog : public gui::wx::Dialog
{
public:
    ResizeInjectorsDialog(wxWindow* parent, IMetaObjectModel* model);

    // The ratings as typed.
    InjectorResize::Rating oldRating() const;
    InjectorResize::Rating newRating() const;

    // Makes the change (see above).
    void accept() override;

    gui::wx::DoubleEdit* oldFlowEdit() const { return oldFlow_; }
    wxChoice* oldFlowUnits() const { return oldFlowUnit_; }
    gui::wx::DoubleEdit* oldPressureEdit() const { return oldPressure_; }
    wxChoice* oldPressureUnits() const { return oldPressureUnit_; }
    gui::wx::DoubleEdit* newFlowEdit() const { return newFlow_; }
    wxChoice* newFlowUnits() const { return newFlowUnit_; }
    gui::wx::DoubleEdit* newPressureEdit() const { return newPressure_; }
    wxChoice* newPressureUnits() const { return newPressureUnit_; }
    gui::wx::IconLabel* infoLine() const { return info_; }
    wxButton* okButton() const { return ok_; }
    wxButton* cancelButton() const { return cancel_; }

private:
    RCPtr<IMetaObjectModel> model_;
    gui::wx::DoubleEdit* oldFlow_ = nullptr;
    wxChoice* oldFlowUnit_ = nullptr;
    gui::wx::DoubleEdit* oldPressure_ = nullptr;
    wxChoice* oldPressureUnit_ = nullptr;
    gui::wx::DoubleEdit* newFlow_ = nullptr;
    wxChoice* newFlowUnit_ = nullptr;
    gui::wx::DoubleEdit* newPressure_ = nullptr;
    wxChoice* newPressureUnit_ = nullptr;
    gui::wx::IconLabel* info_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
};

// Opens the dialog for the view's fuel map; false without a model.
bool openResizeInjectors(MetaModelView& view);

} // namespace korr
