/*
 * Builds a read-only text field in its parent's background colour and gives it a context menu made
 * anew for each request. Both menu items end in copyTextToClipboard.
 */
#include "gui/widgets/LabelSelectable.h"

#include "gui/widgets/Menu.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

namespace korr::gui::wx {

bool copyTextToClipboard(const String& text)
{
    if (!wxTheClipboard || !wxTheClipboard->Open())
        return false;
    // The clipboard takes ownership of the data object, so it is not deleted here. Close must
    // follow every successful Open, or the clipboard stays locked.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    return true;
}

LabelSelectable::LabelSelectable(wxWindow* parent, const String& text)
    : TextEdit(parent, text, wxTE_READONLY | wxBORDER_NONE)
{
    if (parent)
        SetBackgroundColour(parent->GetBackgroundColour());
    Bind(wxEVT_CONTEXT_MENU, &LabelSelectable::onContextMenu, this);
}

std::unique_ptr<MenuPopup> LabelSelectable::makeContextMenu()
{
    auto menu = std::make_unique<MenuPopup>();
    // The handlers capture this guarded pointer instead of `this` and test it when they run.
    GuardedPtr<LabelSelectable> self(this);
    menu->appendActionItem(wxID_COPY, translate("Copy\tCtrl-C"), translate("Copy selected text"),
                           [self] {
                               if (!self)
                                   return;
                               const String selected(self->GetStringSelection());
                               copyTextToClipboard(selected.empty() ? self->text() : selected);
                           });
    menu->appendItemWithHelp(translate("Copy All"), translate("Copy all text"), Icon(), [self] {
        if (self)
            copyTextToClipboard(self->text());
    });
    return menu;
}

void LabelSelectable::onContextMenu(wxContextMenuEvent&)
{
    std::unique_ptr<MenuPopup> menu = makeContextMenu();
    // PopupMenu returns once the menu is dismissed, so the local owner keeps the menu alive for as
    // long as it is shown.
    PopupMenu(menu.get());
}

} // namespace korr::gui::wx
