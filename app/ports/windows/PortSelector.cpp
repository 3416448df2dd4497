#include "app/ports/windows/PortSelector.h"

#include "app/ports/PortSettings.h"
#include "app/ports/windows/PortSelectionDialog.h"
#include "app/ports/windows/PortSettingsBasic.h"
#include "app/ports/windows/PortSettingsPanel.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace txcore {

PortSelectionLabel::PortSelectionLabel(wxWindow* parent, korr::Settings* store)
    : Label(parent, L"-"), store_(&portSettingsStore(store))
{
    SetFont(GetFont().Bold());
}

void PortSelectionLabel::update()
{
    korr::Settings* store = store_.get();
    if (!store)
        return;
    const korr::String name = PortSettings(*store).selectedName().value();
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
    SetForegroundColour(portStatusColour(colour));
}

PortSelector::PortSelector(wxWindow* parent, korr::Settings* store,
                           const PortPanelOptions& options)
    : Panel(parent), store_(portSettingsStore(store)), storeAlive_(&store_), options_(options),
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
    if (!storeAlive_)
        return;
    auto* dialog = new PortSelectionDialog(this, &store_, options_);
    dialog->destroyOnClose = true;
    korr::GuardedPtr<PortSelector> self(this);
    // An ended dialog only waits for its destruction: the next click opens
    // a new one rather than showing that one again.
    dialog->accepted.connect([self] {
        if (!self)
            return;
        self->dialog_ = nullptr;
        self->updateLabel();
        self->changed();
    });
    dialog->rejected.connect([self] {
        if (self)
            self->dialog_ = nullptr;
    });
    dialog->closed.connect([self] {
        if (!self)
            return;
        self->dialog_ = nullptr;
        self->updateLabel();
    });
    dialog_ = dialog;
    dialog->Show();
}

} // namespace txcore
