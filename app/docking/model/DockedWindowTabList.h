#pragma once
// DockedWindowTabList: the tabs of one docked window in display order, the
// active tab (null, or one of the entries) and the signal that reports each
// change of the active tab with (previous, new).
//
// A hidden tab (a non-destructive close) stays in the list until it is
// removed or activated again; activating a tab always shows it. Hiding or
// removing the active tab activates its nearest visible neighbour (the
// first visible tab after it, else the last visible one before it).
//
// The list in a layout (serializeTabList): one tab as a single "info"
// element, two or more as "info" elements inside "windows" with the bool
// attribute "active" on the active one, none as nothing. Reading drops
// records without a target and makes the last one marked active (else the
// first) the active tab. At most kMaxTabsRead records are read; the rest
// are reported through the archive and skipped.
//
// A slot of activeTabChanged may change the list again: the active tab
// changes at once, and the further report follows once every slot has seen
// the current one, so slots see the changes in the order they happened. The
// tabs of a report stay alive while it runs, and a slot may destroy the list.
//
// Main thread only.
#include "app/docking/model/DockedWindowInfo.h"
#include "core/foundation/signals/Signal.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

// The most tabs a docked window reads from a layout.
constexpr int kMaxTabsRead = 1024;

class DockedWindowTabList
{
public:
    using ActiveTabSignal = korr::Signal<DockedWindowInfo*, DockedWindowInfo*>;

    DockedWindowTabList();
    ~DockedWindowTabList();
    DockedWindowTabList(const DockedWindowTabList&) = delete;
    DockedWindowTabList& operator=(const DockedWindowTabList&) = delete;

    // At the end; the tab becomes the active one.
    void append(DockedWindowInfo* tab);
    // Shows the tab (when one is given); a change of the active tab emits
    // activeTabChanged.
    void setActive(DockedWindowInfo* tab);
    // setActive when the tab is in the list.
    bool activateTab(DockedWindowInfo* tab);
    // setActive for the first tab whose target's window is `window`.
    bool activateByView(wxWindow* window);
    void hideTab(DockedWindowInfo* tab);
    void removeTab(DockedWindowInfo* tab);
    // The first visible tab after `tab`, else the last visible one before
    // it; null when no other tab is visible.
    DockedWindowInfo* neighbourOf(DockedWindowInfo* tab) const;
    int visibleCount() const;
    bool noneVisible() const { return visibleCount() == 0; }
    // Moves every tab to the end of `other` (once), shown; `other` takes this
    // list's active tab when it has none; this list ends empty.
    void moveAllTo(DockedWindowTabList& other);
    bool contains(const DockedWindowInfo* tab) const;

    // Per dimension over the tabs with a target (-1: none); see the source.
    wxSize combinedMinSize() const;
    wxSize combinedMaxSize() const;
    wxSize combinedBestSize() const;

    void serialize(korr::Archive& archive);

    const std::vector<DockedWindowInfoPtr>& entries() const { return entries_; }
    DockedWindowInfo* activeTab() const { return activeTab_.get(); }
    ActiveTabSignal& activeTabChanged() { return *activeTabChanged_; }
    const std::shared_ptr<ActiveTabSignal>& sharedActiveTabChanged() const
    {
        return activeTabChanged_;
    }

private:
    friend void serializeTabList(korr::Archive& archive, DockedWindowTabList& tabs);

    // The signal and the reports of changes made while it runs; shared
    // with a running emission, which may outlive the list.
    struct Reports
    {
        ActiveTabSignal signal;
        std::deque<std::pair<DockedWindowInfoPtr, DockedWindowInfoPtr>> pending;
        bool emitting = false;
        bool listGone = false;
    };

    void report(DockedWindowInfoPtr previous, DockedWindowInfoPtr next);

    std::vector<DockedWindowInfoPtr> entries_;
    DockedWindowInfoPtr activeTab_;
    std::shared_ptr<Reports> reports_;
    // The signal inside reports_ (sharing its ownership).
    std::shared_ptr<ActiveTabSignal> activeTabChanged_;
};

// The tabs of a docked window in its layout element (see above).
void serializeTabList(korr::Archive& archive, DockedWindowTabList& tabs);

} // namespace txcore
