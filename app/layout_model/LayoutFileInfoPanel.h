#pragma once
// txcore::LayoutFileInfoPanel: the preview of one layout file beside a
// layout list: its name, the ECU it is for, its kind, when and by which
// version it was written, its notes and the tree of its tabs, wizards, side
// bars and windows (LayoutFileInfo.h). The empty information clears it.
// Main thread only.
#include "app/layout_model/LayoutFileInfo.h"

#include <wx/panel.h>

class wxStaticText;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeItemId;

namespace txcore {

class LayoutFileInfoPanel : public wxPanel
{
public:
    explicit LayoutFileInfoPanel(wxWindow* parent);

    void setInfo(const LayoutFileInfo& info);
    const LayoutFileInfo& info() const { return info_; }

    // The label texts in order: name, ECU, kind, written, version.
    std::vector<korr::String> fieldTexts() const;
    wxTextCtrl* notesText() const { return notes_; }
    wxTreeCtrl* contentTree() const { return tree_; }

private:
    void addItems(const wxTreeItemId& parent, const std::vector<LayoutContentItem>& items);

    LayoutFileInfo info_;
    std::vector<wxStaticText*> values_;
    wxTextCtrl* notes_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
};

} // namespace txcore
