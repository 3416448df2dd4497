#pragma once
// korr::gui::wx::LabelSelectable: a borderless, read-only TextEdit that shows
// a label text the user can select and copy. Its context menu offers "Copy"
// (the selection, or the whole text when nothing is selected) and "Copy All";
// the items do nothing once the label has gone. The clipboard gets UTF-8
// text. Main thread only.
#include "gui/widgets/TextEdit.h"

#include <memory>

class wxContextMenuEvent;

namespace korr::gui::wx {

class MenuPopup;

// Puts the text on the clipboard as text data; false when the clipboard
// could not be opened.
bool copyTextToClipboard(const String& text);

class LabelSelectable : public TextEdit
{
public:
    LabelSelectable(wxWindow* parent, const String& text);

    // The context menu's items, as shown at the mouse.
    std::unique_ptr<MenuPopup> makeContextMenu();

private:
    void onContextMenu(wxContextMenuEvent& event);
};

} // namespace korr::gui::wx
