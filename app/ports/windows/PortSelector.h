#pragma once
// txcore::PortSelector: a "Select Port" button beside a label that names the
// stored port (txcore::PortSelectionLabel: the name in green, "No port
// selected." in red, each mixed half and half with system colour 18). The
// button opens the port selection dialog without blocking; while that
// dialog is open a second click brings it to the front instead of opening
// another. `changed` follows an accepted dialog. A store that goes first
// (its owner's member) is no longer read: the label keeps its text and the
// button opens nothing. Main thread only.
#include "app/ports/windows/PortPanelHooks.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"

class wxButton;

namespace korr {
class Settings;
}

namespace txcore {

class PortSelectionDialog;

class PortSelectionLabel : public korr::gui::wx::Label
{
public:
    // `store` null: the application's settings.
    explicit PortSelectionLabel(wxWindow* parent, korr::Settings* store = nullptr);
    // Reads "port/selected_name" and sets text and colour.
    void update();

private:
    korr::GuardedPtr<korr::Settings> store_;
};

class PortSelector : public korr::gui::wx::Panel
{
public:
    // `store` null: the application's settings.
    explicit PortSelector(wxWindow* parent, korr::Settings* store = nullptr,
                          const PortPanelOptions& options = {});

    void updateLabel();
    // What the button does.
    void selectPort();

    PortSelectionLabel* label() const { return label_; }
    wxButton* button() const { return button_; }
    // The dialog opened last until it ends, else null.
    PortSelectionDialog* dialog() const { return dialog_.get(); }

    korr::Signal0 changed;

private:
    korr::GuardedPtr<PortSelectionDialog> dialog_;
    korr::Settings& store_;
    korr::GuardedPtr<korr::Settings> storeAlive_;
    PortPanelOptions options_;
    PortSelectionLabel* label_;
    wxButton* button_;
};

} // namespace txcore
