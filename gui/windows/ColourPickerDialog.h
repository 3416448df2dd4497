#pragma once
// korr::gui::wx::ColourPickerDialog: the dialog of the colour picker. It
// offers the "Named" colours as a grid of swatches (ColourSwatchModel), one
// tab per colour group (Recent, then the registry's groups in order), the
// system colour dialog ("&Custom..."), "Reset to &Default" and "Unset", and
// answers one smart colour.
//
// setColour selects the colour in the first tab other than Recent that
// holds it (a colour that no group holds selects nothing). A click on a
// swatch does the same; activating a swatch also accepts. Selecting an entry
// of a group tab makes it the dialog's colour; activating one accepts. The
// dialog colour changes only to a set colour. "Unset" and "Reset to
// &Default" end the dialog with OK at once, "&Custom..." only when the system
// dialog was confirmed (it runs through ColourModelGroupPicker's seam). In a
// group grid Enter accepts and Left/Right change the tab, stopping at the
// first and the last.
//
// runColourPickerDialog is the colour pickers' runner: a guard of
// ColourPicker::DialogRunnerHook holding it makes the pickers open this
// dialog; its modal loop runs through runModalLoop (tests answer there).
// Main thread only.
#include "core/foundation/ui/SmartColour.h"
#include "gui/controls/ColourPicker.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <optional>
#include <vector>

class wxKeyEvent;

namespace korr {
class ModelProxySort;
}

namespace korr::gui::wx {

class Button;
class ColourModelGroupModel;
class ColourSwatchModel;
class GridKbdFindController;
class LabelDivider;
class ModelGridAuto;
class TabControl;

class ColourPickerDialog : public Dialog
{
public:
    ColourPickerDialog(wxWindow* picker, const String& title);
    ~ColourPickerDialog() override;

    void setColour(const SmartColour& value);
    SmartColour colour() const { return *colour_; }

    TabControl* tabs() const { return tabs_; }
    ModelGridAuto* swatchGrid() const { return swatchGrid_; }
    ColourSwatchModel& swatchModel() const { return *swatchModel_; }
    int tabCount() const { return static_cast<int>(tabs_data_.size()); }
    ModelGridAuto* tabGrid(int tab) const;
    ColourModelGroupModel* tabModel(int tab) const;
    // The root index selected in the tab's grid, invalid for none.
    ModelIndex tabSelection(int tab) const;
    Button* customButton() const { return custom_; }
    Button* resetButton() const { return reset_; }
    Button* unsetButton() const { return unset_; }

    // The handlers of the swatches, the buttons and the group grids' keys
    // (public for tests); onTabKey is true when it used the key.
    void onSwatchClicked(const ModelIndex& index);
    void onSwatchActivated(const ModelIndex& index);
    void chooseCustom();
    void resetToDefault();
    void unsetColour();
    bool onTabKey(wxKeyEvent& event);

private:
    struct Tab
    {
        RCPtr<ColourModelGroupModel> model;
        RCPtr<ModelProxySort> proxy;
        ModelGridAuto* grid = nullptr;
        std::unique_ptr<GridKbdFindController> find;
    };

    void addTab(RCPtr<ColourModelGroupModel> model, const String& caption);
    // The chosen colour becomes the dialog's when it is set.
    void take(const SmartColour& chosen);
    void onTabSelectionChanged(int tab);
    void onTabChanged();
    void onGridKey(wxKeyEvent& event);

    std::optional<SmartColour> colour_;
    TabControl* tabs_ = nullptr;
    ModelGridAuto* swatchGrid_ = nullptr;
    RCPtr<ColourSwatchModel> swatchModel_;
    Button* custom_ = nullptr;
    Button* reset_ = nullptr;
    Button* unset_ = nullptr;
    LabelDivider* divider_ = nullptr;
    std::vector<std::unique_ptr<Tab>> tabs_data_;
    bool selecting_ = false;
};

// Opens the dialog for a picker's request (see ColourPicker::DialogRequest).
int runColourPickerDialog(ColourPicker::DialogRequest& request);

} // namespace korr::gui::wx
