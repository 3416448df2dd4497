// The view's context menu and window commands.
#include "app/views/AppView.h"

#include "gui/graphics/Icon.h"

#include <wx/event.h>
#include <wx/gdicmn.h>

// Placeholder bodies: the context menu and the window commands are filled in
// with the menu itself.
namespace txcore {

using korr::String;

void AppView::onContextMenu(wxContextMenuEvent&) {}

void AppView::addContextMenuItems(korr::gui::wx::MenuPopup&, MenuStyle, wxContextMenuEvent*) {}

void AppView::addCutMenu(korr::gui::wx::MenuPopup&) {}
void AppView::addCopyMenu(korr::gui::wx::MenuPopup&) {}
void AppView::addPasteMenu(korr::gui::wx::MenuPopup&) {}
void AppView::addDeleteMenu(korr::gui::wx::MenuPopup&) {}
void AppView::addSelectAllMenu(korr::gui::wx::MenuPopup&) {}
void AppView::addSelectNoneMenu(korr::gui::wx::MenuPopup&) {}
void AppView::closeWindow() {}
void AppView::selectWindow() {}
bool AppView::showsTitleBar()
{
    return false;
}
bool AppView::showsBorder()
{
    return false;
}
void AppView::setShowTitleBar(bool) {}
void AppView::setShowBorder(bool) {}
void AppView::activate() {}
bool AppView::isInsideDockAreaWindow()
{
    return false;
}
void AppView::closeHostWindow() {}
void AppView::editTitle() {}
void AppView::toggleFloating() {}
void AppView::copyWindowImage() {}

std::string AppView::makeIdentifier(const String&)
{
    return std::string();
}

AppView* AppView::fromComponent(DockComponent*)
{
    return nullptr;
}

void AppView::refreshBestSize(DockComponent&, wxWindow*) {}

void AppView::placeNear(wxWindow*, const wxRect&) {}

wxWindow* AppView::showUnavailableNotice(wxWindow*, const String&, IViewSession*)
{
    return nullptr;
}

} // namespace txcore
