#include "app/ports/windows/PortSelector.h"

#include "app/ports/PortSettings.h"
#include "app/ports/windows/PortSelectionDialog.h"
#include "app/ports/windows/PortSettingsPanel.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace txcore {

PortSelectionLabel::PortSelectionLabel(wxWindow* parent, korr::Settings* store)
    : Label(parent, L"-"), store_(portSettingsStore(store))
{
    SetFont(GetFont().Bold());
}

void PortSelectionLabel::update()
{
    const korr::String name = PortSettings(store_).selectedName().value();
    korr::String text;
    wxColour colour;
    if (!name.empty()) {
        text = korr::translate(L"\"%0\" selected.").arg(name);
        colour = wxColour(0, 255, 0);
    } else {
        text = korr::translate(L"No port selected.");
        colour = wxColour(255, 0, 0);
    }
    // The name is a device's text: shown as it is, never as mnemonics.
    SetLabel(wxControl::EscapeMnemonics(text));
    SetForegroundColour(
        korr::gui::wx::mixColours(colour, korr::gui::wx::systemColour(18), 0.5));
}

PortSelector::PortSelector(wxWindow* parent, korr::Settings* store,
                           const PortPanelOptions& options)
    : Panel(parent), store_(portSettingsStore(store)), options_(options),
      label_(new PortSelectionLabel(this, &store_)),
      button_(new wxButton(this, wxID_ANY, korr::translate(L"Select Port")))
{
    const korr::gui::wx::Icon icon = korr::gui::wx::loadIcon("port-settings.png");
    if (!icon.isEmpty())
        button_->SetBitmap(icon.bundle());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(button_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    row->Add(label_, 1, wxALIGN_CENTER_VERTICAL);
    SetSizer(row);
    button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { selectPort(); });
    updateLabel();
}

void PortSelector::updateLabel()
{
    label_->update();
    Layout();
}

void PortSelector::selectPort()
{
    if (PortSelectionDialog* open = dialog_.get()) {
        open->Show();
        open->Raise();
        return;
    }
    auto* dialog = new PortSelectionDialog(this, &store_, options_);
    dialog->destroyOnClose = true;
    korr::GuardedPtr<PortSelector> self(this);
    dialog->accepted.connect([self] {
        if (!self)
            return;
        self->updateLabel();
        self->changed();
    });
    dialog->closed.connect([self] {
        if (self)
            self->updateLabel();
    });
    dialog_ = dialog;
    dialog->Show();
}

} // namespace txcore
