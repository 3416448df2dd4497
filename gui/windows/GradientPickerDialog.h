#pragma once
// korr::gui::wx::GradientPickerDialog: the dialog the gradient picker opens.
// One tab per gradient group (Recent, then the registry's groups), each a
// grid of its gradients by name with their swatches; "&Custom..." opens the
// gradient editor on the dialog's gradient and, when that ends with OK,
// ends this dialog with the edited stops as a literal gradient; "Reset to
// &Default" resets the gradient and ends with OK. There is no "Unset".
//
// Choosing an entry (selection, or the tab becoming current) sets the
// dialog's gradient unless the entry is unset; activating it or Enter in a
// grid accepts; Left and Right in a grid change the tab, stopping at the
// ends. setGradient selects the first equal entry of the first tab other
// than Recent that holds one.
//
// runGradientPickerDialog is the gradient picker's runner (with the picker's
// remembered size, centred): a guard of GradientPicker::DialogRunnerHook
// holding it makes this the picker's dialog. Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <vector>

class wxKeyEvent;

namespace korr::gui::wx {

class GradientPicker;
class ModelGridAuto;
class TabControl;

class GradientPickerDialog : public Dialog
{
public:
    GradientPickerDialog(wxWindow* picker, const String& title);
    ~GradientPickerDialog() override;

    // Takes the value and its default; selects its entry.
    void setGradient(const SmartGradient& value);
    SmartGradient gradient() const { return gradient_; }

    TabControl* tabs() const { return tabs_; }
    int tabCount() const { return int(pages_.size()); }
    ModelGridAuto* gridAt(int tab) const;
    // The tab keys of a group grid; public so that tests can feed them.
    void onGridKey(wxKeyEvent& event);
    void custom();
    void resetToDefault();

    // The editor "&Custom..." opens: shows it on the gradient, answers its
    // result and leaves the edited stops in the gradient. The gradient
    // editor dialog unless a guard of EditorRunnerHook (tests) holds another.
    using EditorRunner = int (*)(wxWindow* parent, const String& title, Gradient& gradient);
    struct EditorRunnerTag;
    using EditorRunnerHook = korr::GlobalHook<EditorRunnerTag, EditorRunner>;

private:
    struct Tab;
    void chooseFrom(int tab);
    void focusCurrentGrid();

    SmartGradient gradient_;
    TabControl* tabs_ = nullptr;
    std::vector<std::unique_ptr<Tab>> pages_;
};

// Shows the dialog for the picker (see GradientPicker::DialogRunner): opens
// at `size` when one is given, centred on the picker; on OK the gradient and
// `size` hold the choice and the dialog's size. The dialog's result.
int runGradientPickerDialog(GradientPicker& picker, const String& title, SmartGradient& gradient,
                            wxSize& size);

} // namespace korr::gui::wx
