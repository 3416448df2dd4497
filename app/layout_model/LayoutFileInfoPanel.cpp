#include "app/layout_model/LayoutFileInfoPanel.h"

#include "gui/graphics/LoadIcon.h"

#include <algorithm>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace txcore {

namespace {

const char* const kIcons[] = {"tab.png", "wizard.png", "view-sidebar.png", "windows.png"};

int iconIndex(const char* name)
{
    for (int i = 0; i < 4; ++i)
        if (std::string_view(name) == kIcons[i])
            return i;
    return 3;
}

} // namespace

LayoutFileInfoPanel::LayoutFileInfoPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    for (const char* label : {"Name:", "ECU:", "Kind:", "Written:", "Version:"}) {
        grid->Add(new wxStaticText(this, wxID_ANY, korr::String(korr::translate(label))), 0,
                  wxALIGN_CENTER_VERTICAL);
        auto* value = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxST_ELLIPSIZE_END);
        grid->Add(value, 1, wxEXPAND);
        values_.push_back(value);
    }
    notes_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(-1, 60),
                            wxTE_MULTILINE | wxTE_READONLY);
    tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    auto* images = new wxImageList(16, 16);
    const auto load = [](const char* name) {
        return korr::gui::wx::findImageEntry("png", name, 100) ? korr::gui::wx::loadIcon(name)
                                                               : korr::gui::wx::Icon();
    };
    for (const char* name : kIcons) {
        // A picture the program does not carry shows as a window.
        wxBitmap bitmap = load(name).bitmap(100);
        if (!bitmap.IsOk())
            bitmap = load("windows.png").bitmap(100);
        if (!bitmap.IsOk()) {
            wxImage clear(16, 16);
            clear.InitAlpha();
            std::fill(clear.GetAlpha(), clear.GetAlpha() + 16 * 16, 0);
            bitmap = wxBitmap(clear);
        }
        images->Add(bitmap);
    }
    tree_->AssignImageList(images);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(this, wxID_ANY, korr::String(korr::translate("Notes:"))), 0,
               wxLEFT | wxRIGHT, 8);
    sizer->Add(notes_, 0, wxEXPAND | wxALL, 8);
    sizer->Add(tree_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
}

void LayoutFileInfoPanel::setInfo(const LayoutFileInfo& info)
{
    info_ = info;
    const korr::String texts[] = {info.displayName, info.ecuDisplayName(), info.kind, info.timeText,
                                  info.version};
    for (std::size_t i = 0; i < values_.size(); ++i)
        values_[i]->SetLabel(texts[i]);
    notes_->ChangeValue(info.notes);
    tree_->DeleteAllItems();
    const wxTreeItemId root = tree_->AddRoot(wxString());
    addItems(root, info.contents);
    tree_->ExpandAll();
    Layout();
}

void LayoutFileInfoPanel::addItems(const wxTreeItemId& parent,
                                   const std::vector<LayoutContentItem>& items)
{
    for (const LayoutContentItem& item : items) {
        const int image = iconIndex(item.iconName);
        const wxTreeItemId id = tree_->AppendItem(parent, item.title, image, image);
        if (item.currentTab)
            tree_->SetItemBold(id, true);
        addItems(id, item.children);
    }
}

std::vector<korr::String> LayoutFileInfoPanel::fieldTexts() const
{
    std::vector<korr::String> out;
    for (wxStaticText* value : values_)
        out.push_back(korr::String(value->GetLabel()));
    return out;
}

} // namespace txcore
