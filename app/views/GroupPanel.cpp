#include "app/views/GroupPanel.h"

#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockedWindow.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewServices.h"
#include "core/foundation/archive/Archive.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"

#include <optional>

#include <wx/sizer.h>
#include <wx/wupdlock.h>

namespace txcore {

using korr::String;

GroupPanel::GroupPanel(wxWindow* parent) : AppViewPanel(parent, "GroupPanel")
{
    const ViewServices* services = viewServicesOf(parent);
    page_ = createWorkPage(this, services ? *services : ViewServices());
    if (!page_)
        return;
    wxWindow* window = page_->pageWindow();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(window, 1, wxEXPAND, 0);
    SetSizer(sizer);
    window->SetName("GroupPanel");
    page_->setShowBorders(false);
    page_->setShowTitles(false);
    // The outer page sizes the group to its windows: they keep their own
    // sizes when the group's changes.
    page_->setStretchable(false);
    page_->modified().connect(this, [this] { onInnerPageModified(); });
}

GroupPanel::~GroupPanel() = default;

void GroupPanel::onInnerPageModified()
{
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (IWorkPage* outer = IWorkPage::fromWindow(w)) {
            if (DockArea* area = outer->pageArea())
                area->notifyLayoutChanged();
            return;
        }
}

bool GroupPanel::Show(bool show)
{
    const bool changed = AppViewPanel::Show(show);
    if (page_)
        page_->pageWindow()->Show(show);
    return changed;
}

void GroupPanel::serialize(korr::Archive& archive)
{
    AppView::serialize(archive);
    if (!page_)
        return;
    const bool named = archiveKeepsNames(archive);
    if (archive.loading() && named && !archive.hasElement(L"panel"))
        return;
    std::optional<LayoutNestingScope> level;
    if (archive.loading())
        level.emplace();
    DockArchiveElement element(L"panel", archive);
    if (element)
        page_->serializePage(archive, false);
}

void GroupPanel::collectReferencedObjects(ViewObjectList& list)
{
    if (page_)
        page_->forEachView([&list](wxWindow* window) {
            if (AppView* view = AppView::fromWindow(window))
                view->collectReferencedObjects(list);
        });
}

void GroupPanel::collectObjects(ViewObjectList& list)
{
    if (page_)
        page_->forEachView([&list](wxWindow* window) {
            if (AppView* view = AppView::fromWindow(window))
                view->collectObjects(list);
        });
}

void GroupPanel::setPageBackground(const wxColour& colour)
{
    if (page_)
        page_->setPageBackground(colour);
}

void GroupPanel::paste()
{
    if (page_)
        page_->paste();
}

korr::gui::wx::Icon GroupPanel::icon()
{
    return korr::gui::wx::loadIcon("group.png");
}

void GroupPanel::addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    if (page_)
        page_->addContextItems(menu, style, event);
    menu.appendSeparator();
    const korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    menu.appendItemWithIcon(korr::translate(String("Ungroup")),
                            korr::gui::wx::loadIcon("ungroup.png"), [this, alive] {
                                if (alive.get())
                                    ungroup();
                            });
    menu.appendSeparator();
    if (page_)
        page_->addContextItems(menu, style, event);
}

void GroupPanel::setToolTip(const String& text)
{
    AppView::setToolTip(text);
    if (page_)
        page_->setToolTip(text);
}

void GroupPanel::setShowBorders(bool on)
{
    if (page_)
        page_->setShowBorders(on);
}

void GroupPanel::setShowTitles(bool on)
{
    if (page_)
        page_->setShowTitles(on);
}

bool GroupPanel::addWindow(DockComponent* component, int x, int y, int width, int height)
{
    return page_ && page_->takeWindow(component, x, y, width, height);
}

int GroupPanel::windowCount()
{
    auto* area = page_ ? dynamic_cast<PlacedDockArea*>(page_->pageArea()) : nullptr;
    return area ? static_cast<int>(area->currentPageRef().components.size()) : 0;
}

void GroupPanel::ungroup()
{
    IViewPage* outer = workPage();
    DockedWindow* group = dockedWindow();
    IWorkPage* outerWork = outer ? IWorkPage::fromWindow(outer->pageWindow()) : nullptr;
    auto* outerArea = outerWork ? dynamic_cast<PlacedDockArea*>(outerWork->pageArea()) : nullptr;
    DockArea* innerArea = page_ ? page_->pageArea() : nullptr;
    if (!outerArea || !group || !innerArea)
        return;
    DockComponentRawList children;
    innerArea->collectChildren(children);
    if (children.empty()) {
        closeWindow();
        return;
    }
    const DockRect decoration = group->decorationSize();
    const DockRect at = group->rect();
    const int originX = decoration.width / 2 + at.x + 1;
    const int originY = decoration.width / 2 + at.y + decoration.height - decoration.width + 1;
    wxWindow* outerWindow = outer->pageWindow();
    const wxWindowUpdateLocker frozen(outerWindow);
    DockComponentRawList moved;
    const DockComponentRefs keep(children.begin(), children.end());
    for (DockComponent* c : children) {
        if (!c || !c->asDockedWindow())
            continue;
        const DockRect r = c->rect();
        outerArea->insertChild(c, -1);
        c->setRect(r.x + originX, r.y + originY, r.width, r.height, DockLayoutMode::Layout);
        moved.push_back(c);
    }
    outerArea->layout();
    outerArea->deselectAll();
    outerArea->selectComponents(moved);
    // The group's window goes; nothing of the group is touched after.
    closeWindow();
}

} // namespace txcore
