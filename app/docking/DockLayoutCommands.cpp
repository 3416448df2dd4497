/*
 * Groups the selected components of a placed area into a box sizer or a splitter, dissolves such
 * groups again, and offers these commands in a context menu. The menu handlers hold a guarded
 * pointer to the area and the shared selection, so a command looks up what is still in the tree
 * when it runs, not when the menu was built. Grouping creates the container, moves the components
 * into it and puts it where they stood; dissolving hands the children back to the container's
 * parent. The area is laid out once the tree has its final shape.
 */
#include "app/docking/DockLayoutCommands.h"

#include "app/docking/PlacedDockArea.h"
#include "app/docking/model/DockBoxSizer.h"
#include "app/docking/model/DockSplitter.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <set>

namespace txcore {

using korr::String;
using korr::translate;

namespace {

// The entries still in the tree: one closed since the menu was built is
// gone (the list keeps it alive, but no parent holds it; a removed
// component may keep its parent link).
std::vector<DockComponent*> liveEntries(const DockSelection& selection)
{
    // Selection order is kept. A null selection, or one whose entries have all left the tree,
    // gives an empty list, and the callers treat both alike.
    std::vector<DockComponent*> live;
    if (selection)
        for (const DockComponentPtr& entry : *selection)
            if (DockComponent* component = entry.get();
                component && component->parent() && component->parent()->indexOf(component) >= 0)
                live.push_back(component);
    return live;
}

// The edges as fractions of the area, as setRect records them in
// RecordFractions mode.
void rememberFractions(DockComponent& component)
{
    const DockRect r = component.rect();
    component.setRect(r.x, r.y, r.width, r.height, DockLayoutMode::RecordFractions);
}

// Orders by top edge for a vertical box, else by left edge. The sort is stable, so components at
// the same position keep the order they came in.
void sortAlong(std::vector<DockComponent*>& components, bool vertical)
{
    std::stable_sort(
        components.begin(), components.end(), [vertical](DockComponent* a, DockComponent* b) {
            return vertical ? a->geometry().vert.position < b->geometry().vert.position
                            : a->geometry().horz.position < b->geometry().horz.position;
        });
}

// The smallest rectangle holding both. {10, 10, 100, 50} and {120, 20, 80, 60} reach to 200 and
// 80, which gives {10, 10, 190, 70}. The far edges are added in 64 bits because position plus size
// can exceed 32 bits.
DockRect unite(const DockRect& a, const DockRect& b)
{
    const std::int64_t left = std::min(a.x, b.x);
    const std::int64_t top = std::min(a.y, b.y);
    const std::int64_t right = std::max(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
    const std::int64_t bottom =
        std::max(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
    return DockRect{std::int32_t(left), std::int32_t(top), std::int32_t(right - left),
                    std::int32_t(bottom - top)};
}

} // namespace

DockSizer* groupIntoBox(PlacedDockArea& area, const DockSelection& selection,
                        std::int32_t orientation)
{
    const bool vertical = orientation == kBoxVertical;
    // This reference owns the new box until a parent takes it; on the early return below it is the
    // only one, and the box goes away with it.
    DockComponentPtr made(vertical ? static_cast<DockSizer*>(new DockVBoxSizer)
                                   : static_cast<DockSizer*>(new DockHBoxSizer));
    auto* sizer = static_cast<DockSizer*>(made.get());
    sizer->setDockArea(&area);

    std::vector<DockComponent*> live = liveEntries(selection);
    // A selection with no live entry takes the other branch and groups the whole page, just as a
    // null selection does.
    if (!live.empty()) {
        std::set<DockComponent*> parents;
        for (DockComponent* c : live)
            parents.insert(c->parent());
        DockComponent* parent = live.front()->parent();
        // Tested before any component moves, so a mixed selection leaves the tree as it was.
        if (parents.size() != 1 || !parent)
            return nullptr;
        sortAlong(live, vertical);
        // The components stay alive while they move from parent to box.
        const DockComponentRefs keep(live.begin(), live.end());
        // Starts past the last child and drops to the lowest index seen. Components leave the
        // parent as the loop runs, but those before the lowest selected one stay, so its index
        // holds in whatever order the loop visits them. With children A, B, C, D and C visited
        // before B, it goes from 4 to 2 to 1, and the box ends up between A and D.
        int insertAt = parent->childCount();
        DockRect bounds;
        bool bounded = false;
        for (DockComponent* c : live) {
            const int index = parent->indexOf(c);
            if (index >= 0 && index < insertAt)
                insertAt = index;
            rememberFractions(*c);
            // Taken before the box arranges it.
            const DockRect r = c->rect();
            sizer->addChild(c);
            // The bounds start with the first component that has at least one pixel each way, so
            // components without room that come before it do not pull them towards their own
            // corner.
            if (bounded)
                bounds = unite(bounds, r);
            else if (r.width >= 1 && r.height >= 1) {
                bounds = r;
                bounded = true;
            }
            c->setSelected(false);
        }
        parent->insertChild(sizer, insertAt);
        // When no component had any room, the box gets a 100 by 100 rectangle at the origin
        // instead of an empty one.
        if (bounded && bounds.width >= 1 && bounds.height >= 1)
            sizer->setRect(bounds.x, bounds.y, bounds.width, bounds.height,
                           DockLayoutMode::RecordFractions);
        else
            sizer->setRect(0, 0, 100, 100, DockLayoutMode::RecordFractions);
        sizer->setSelected(true);
    } else {
        // A copy of the page's list: adding the components to the box takes them from the page,
        // which must not disturb the loop, and the copy keeps them alive meanwhile.
        const DockComponentRefs windows = area.currentPageRef().components;
        std::vector<DockComponent*> all;
        for (const DockComponentPtr& c : windows)
            if (c)
                all.push_back(c.get());
        sortAlong(all, vertical);
        for (DockComponent* c : all) {
            rememberFractions(*c);
            sizer->addChild(c);
            c->setSelected(false);
        }
        area.addChild(sizer);
        const DockRect client = area.areaClientRect();
        // Fractions 0 and 1 on both axes make the box span the whole area, matching the client
        // rectangle set next.
        for (AxisGeometry* axis : {&sizer->geometry().horz, &sizer->geometry().vert}) {
            axis->frac1 = 0;
            axis->frac2 = 1;
        }
        sizer->setRect(0, 0, client.width, client.height, DockLayoutMode::RecordFractions);
        sizer->setStyle("padding", "5dp");
        sizer->setFillParent(true);
    }
    area.updateSelection();
    area.layout();
    return sizer;
}

DockSizer* groupIntoSplitter(PlacedDockArea& area, const DockSelection& selection, int orientation)
{
    std::vector<DockComponent*> live = liveEntries(selection);
    // Counts live entries only, so the command does nothing if one of a pair was closed while the
    // menu was open. Entries after the second are ignored.
    if (live.size() < 2)
        return nullptr;
    const bool rows = orientation == DockSplitter::kRows;
    DockComponentPtr first(live[0]);
    DockComponentPtr second(live[1]);
    const auto along = [rows](DockComponent* c) {
        return rows ? c->geometry().vert.position : c->geometry().horz.position;
    };
    // The pane with the smaller position comes first, whatever the selection order; on a tie the
    // selection order stands.
    if (along(second.get()) < along(first.get()))
        std::swap(first, second);

    DockComponentPtr made(new DockSplitter);
    auto* splitter = static_cast<DockSplitter*>(made.get());
    splitter->setDockArea(&area);
    // A copy, taken before the panes are detached and rearranged. The splitter keeps the first
    // pane's position and its extent across the axis; only the size along the axis changes. Panes
    // 200 and 300 wide in columns give 500 plus the sash.
    ComponentGeometry geometry = first->geometry();
    AxisGeometry& axis = rows ? geometry.vert : geometry.horz;
    const AxisGeometry& a = rows ? first->geometry().vert : first->geometry().horz;
    const AxisGeometry& b = rows ? second->geometry().vert : second->geometry().horz;
    axis.size = a.size + b.size + DockSplitter::kSashThickness;

    DockComponent* parent = first->parent();
    int index = parent ? parent->indexOf(first.get()) : -1;
    // Both panes leave their containers first; the second one standing
    // before the first moves the first one's place up by one.
    if (parent && second->parent() == parent) {
        // With children S, X, F, where F is the first pane and S the second, F's index 2 becomes
        // 1. Once both have left, only X remains, and the splitter goes in after it.
        const int secondIndex = parent->indexOf(second.get());
        if (secondIndex >= 0 && secondIndex < index)
            --index;
    }
    first->detach();
    second->detach();
    splitter->setPanes(orientation, first.get(), second.get());
    splitter->geometry() = geometry;
    splitter->setRect(geometry.horz.position, geometry.vert.position, geometry.horz.size,
                      geometry.vert.size, DockLayoutMode::RecordFractions);
    splitter->setSizes(1, 1);
    if (parent)
        parent->insertChild(splitter, index);
    first->setSelected(false);
    second->setSelected(false);
    splitter->select();
    splitter->setSelected(true);
    area.updateSelection();
    area.layout();
    return splitter;
}

void breakLayout(PlacedDockArea& area, const std::vector<korr::GuardedPtr<DockSizer>>& sizers)
{
    // The number of sizers limits the passes, and the loop stops earlier once every live sizer is
    // empty. The limit matters for a sizer without a parent: it is skipped, keeps its children and
    // would otherwise hold the loop forever.
    const std::size_t passes = sizers.size();
    for (std::size_t pass = 0; pass < passes; ++pass) {
        for (const korr::GuardedPtr<DockSizer>& guarded : sizers) {
            DockSizer* sizer = guarded.get();
            DockComponent* parent = sizer ? sizer->parent() : nullptr;
            if (!parent)
                continue;
            // If an outer sizer comes before a nested one, it first hands the nested sizer to its
            // own parent, and the nested one then hands its children to that same parent.
            for (const DockComponentPtr& child : sizer->takeChildren())
                if (child)
                    parent->addChild(child.get());
        }
        const bool allEmpty =
            std::all_of(sizers.begin(), sizers.end(), [](const korr::GuardedPtr<DockSizer>& s) {
                return !s.get() || s.get()->childCount() == 0;
            });
        if (allEmpty)
            break;
    }
    // The sizers are removed only after the hand-over, since a nested sizer needs its parent link
    // to pass its children on.
    for (const korr::GuardedPtr<DockSizer>& guarded : sizers) {
        DockSizer* sizer = guarded.get();
        if (!sizer)
            continue;
        // A caller may still hold the sizer: it keeps no link into the tree.
        const DockComponentPtr keep(sizer);
        sizer->detach();
        if (sizer->parent())
            sizer->setParent(nullptr);
    }
    area.layout();
    area.deselectAll();
}

void AppendComponentLayoutMenu(korr::gui::wx::MenuPopup& menu, PlacedDockArea& area,
                               const DockSelection& selection, korr::gui::wx::Action* head)
{
    using korr::gui::wx::loadIcon;
    if (head) {
        head->appendTo(menu);
        menu.appendSeparator();
    }
    // Guarded, because the area may be destroyed before an item is chosen; the handler then does
    // nothing.
    const korr::GuardedPtr<PlacedDockArea> target(&area);
    const auto box = [target, selection](std::int32_t orientation) {
        return [target, selection, orientation] {
            if (PlacedDockArea* a = target.get())
                groupIntoBox(*a, selection, orientation);
        };
    };
    const auto split = [target, selection](int orientation) {
        return [target, selection, orientation] {
            if (PlacedDockArea* a = target.get())
                groupIntoSplitter(*a, selection, orientation);
        };
    };
    menu.appendItemWithHelp(translate(String("Layout &Horizontally")),
                            translate(String("Layout in columns (horizontal box sizer).")),
                            loadIcon("sizer-column.png"), box(kBoxHorizontal));
    menu.appendItemWithHelp(translate(String("Layout &Vertically")),
                            translate(String("Layout in rows (vertical box sizer).")),
                            loadIcon("sizer-row.png"), box(kBoxVertical));
    // Counts the entries as captured, including any that have left the tree; groupIntoSplitter
    // checks for live ones itself.
    const bool pair = selection && selection->size() == 2;
    menu.appendItemWithHelp(translate(String("Split &Columns")),
                            translate(String("Layout in a column splitter.")),
                            loadIcon("split-cols.png"), split(DockSplitter::kColumns))
        ->Enable(pair);
    menu.appendItemWithHelp(translate(String("Split &Rows")),
                            translate(String("Layout in a row splitter.")),
                            loadIcon("split-rows.png"), split(DockSplitter::kRows))
        ->Enable(pair);
    menu.appendSeparator();
    // Collected when the menu is built and held by guarded pointers, so sizers destroyed since are
    // skipped. A splitter is a DockSizer too, so this command also dissolves splitters.
    std::vector<korr::GuardedPtr<DockSizer>> sizers;
    for (DockComponent* c : liveEntries(selection))
        if (auto* sizer = dynamic_cast<DockSizer*>(c))
            sizers.emplace_back(sizer);
    const bool anySizer = !sizers.empty();
    menu.appendItemWithHelp(
            translate(String("Break Layout")),
            translate(String("Un-group the items within selected sizer(s) and delete the sizers.")),
            loadIcon("ungroup.png"),
            [target, sizers] {
                if (PlacedDockArea* a = target.get())
                    breakLayout(*a, sizers);
            })
        ->Enable(anySizer);
}

} // namespace txcore
