#pragma once
// korr::gui::wx::GradientEditorDialog: the gradient editor panel with OK
// and Cancel, resizable, centred on its parent. runGradientEditor shows it
// modally on a gradient; installGradientEditorRunner makes it the dialog of
// the gradient models' "Custom..." entry. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/graphics/Gradient.h"
#include "gui/widgets/Dialog.h"

namespace korr::gui::wx {

class GradientEditorPanel;

class GradientEditorDialog : public Dialog
{
public:
    GradientEditorDialog(wxWindow* parent, const String& title);

    void setGradient(const Gradient& gradient);
    const Gradient& gradient() const;
    GradientEditorPanel* panel() const { return panel_; }

private:
    GradientEditorPanel* panel_ = nullptr;
};

// Shows the dialog ("Gradient Editor") modally on the gradient; on OK the
// gradient holds the edited stops. The dialog's result.
int runGradientEditor(wxWindow* parent, Gradient& gradient);
// Installs runGradientEditor as the "Custom..." dialog of the gradient
// models for the rest of the process (a guard of their DialogRunnerHook),
// unless a guard holds another runner already.
void installGradientEditorRunner();

} // namespace korr::gui::wx
