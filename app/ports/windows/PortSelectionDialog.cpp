#include "app/ports/windows/PortSelectionDialog.h"

#include "gui/graphics/DcDpi.h"
#include "gui/widgets/GeometrySetting.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace txcore {

PortSelectionDialog::PortSelectionDialog(wxWindow* parent, korr::Settings* store,
                                         const PortPanelOptions& options)
    : Dialog(parent, korr::translate(L"Select Port"),
             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      store_(portSettingsStore(store)), storeAlive_(&store_), panel_(new PortSettingsPanel(this, &store_, options))
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, korr::translate(L"&Ok")), 0, wxRIGHT, FromDIP(6));
    buttons->Add(new wxButton(this, wxID_CANCEL, korr::translate(L"&Cancel")), 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel_, 1, wxEXPAND | wxALL, FromDIP(6));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
    SetSizer(top);
    panel_->acceptRequested.connect([this] { accept(); });

    SetSize(korr::gui::wx::scaleByDpi(this, 600, 500));
    Centre();
    korr::gui::wx::restoreGeometry(*this, store_, kGeometryKey);
}

PortSelectionDialog::~PortSelectionDialog()
{
    if (storeAlive_)
        korr::gui::wx::saveGeometry(*this, store_, kGeometryKey);
}

void PortSelectionDialog::accept()
{
    if (!storeAlive_) {
        reject();
        return;
    }
    panel_->saveTo(store_);
    store_.saveIfDirty();
    Dialog::accept();
}

} // namespace txcore
