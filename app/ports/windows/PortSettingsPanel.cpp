#include "app/ports/windows/PortSettingsPanel.h"

#include "core/ports/PortType.h"

#include <wx/sizer.h>

#include <algorithm>

namespace txcore {

PortSettingsPanel::PortSettingsPanel(wxWindow* parent, korr::Settings& settings)
    : wxPanel(parent), settings_(settings)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    transports_ = new wxChoice(this, wxID_ANY);
    book_ = new wxSimplebook(this, wxID_ANY);
    top->Add(transports_, 0, wxEXPAND | wxALL, FromDIP(8));
    top->Add(book_, 1, wxEXPAND);
    SetSizer(top);
    transports_->Bind(wxEVT_CHOICE,
                      [this](wxCommandEvent& event) { showPage(event.GetSelection()); });
}

void PortSettingsPanel::addPanel(korr::gui::wx::SettingsPanel* panel, const korr::String& name,
                                 int type)
{
    book_->AddPage(panel, name);
    transports_->Append(name);
    types_.push_back(type);
}

void PortSettingsPanel::showStoredPage()
{
    int type = korr::PortNone;
    korr::portTypeFromName(settings_.value(L"port/selected_type").toString(), type);
    const auto it = std::find(types_.begin(), types_.end(), type);
    showPage(it == types_.end() ? 0 : static_cast<int>(it - types_.begin()));
}

void PortSettingsPanel::showPage(int index)
{
    if (index < 0 || index >= static_cast<int>(book_->GetPageCount()))
        return;
    book_->SetSelection(static_cast<std::size_t>(index));
    transports_->SetSelection(index);
    if (auto* panel = currentPanel())
        panel->loadSettings();
}

korr::gui::wx::SettingsPanel* PortSettingsPanel::currentPanel() const
{
    const int page = book_->GetSelection();
    if (page == wxNOT_FOUND)
        return nullptr;
    return dynamic_cast<korr::gui::wx::SettingsPanel*>(
        book_->GetPage(static_cast<std::size_t>(page)));
}

void PortSettingsPanel::save()
{
    if (auto* panel = currentPanel())
        panel->saveSettings();
}

} // namespace txcore
