#pragma once
// DockedWindowInfo: one tab of a docked window, what it knows of its view
// (title, identifier, icon, attributes, best size, extra caption buttons)
// and the target through which the docked window reaches the view. Every
// operation of the target exists on the tab as well; a tab without target
// does nothing and answers empty values.
//
// Tabs that were active in a focused docked window form one process-wide
// most-recently-used list: moveToFront makes a tab the most recent,
// mruIndex gives 0 for the most recent, 1 for the one before, ..., and
// 2147483647 for a tab that never was in the list. A destroyed tab leaves
// the list.
//
// The record in a layout ("info", inside the docked window's element):
// "title", "id", "attributes" (the names of the set bits joined by "|" in
// text archives, a number in binary ones), "hidden", the target ("window"
// or "target", DockedWindowTarget.h), "icon" and "best_size". A record read
// without a target is dropped by the tab list.
//
// Main thread only; the reference count is atomic, the most-recently-used
// list is not synchronised.
#include "app/docking/model/DockedWindowTarget.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace txcore {

using DockedWindowAttributes = std::uint32_t;
constexpr DockedWindowAttributes DockedWindowAttributesNone = 0;
// Closing the tab hides it instead of removing it.
constexpr DockedWindowAttributes DockedWindowNonDestructiveClose = 1;

// The persisted text of attributes: the names of the set bits, lowest first,
// joined by "|" (0 gives the empty text; bits without a name are left out).
korr::String dockedWindowAttributesText(DockedWindowAttributes attributes);
// Parts split at "|", trimmed, looked up; unknown names are ignored.
DockedWindowAttributes dockedWindowAttributesFromText(const korr::String& text);

class DockedWindowInfo : public korr::RCObject
{
public:
    static constexpr std::int32_t kNotInMruList = 2147483647;

    DockedWindowInfo() = default;
    DockedWindowInfo(wxWindow* view, const korr::String& title, const korr::gui::wx::Icon& icon,
                     DockedWindowAttributes attributes = 0, std::int32_t bestWidth = -1,
                     std::int32_t bestHeight = -1);
    // Leaves the most-recently-used list.
    ~DockedWindowInfo() override;
    DockedWindowInfo(const DockedWindowInfo&) = delete;
    DockedWindowInfo& operator=(const DockedWindowInfo&) = delete;

    // ---- the target's operations -----------------------------------------------
    bool isSameTarget(DockedWindowTarget* other);
    void setFocus();
    // Null without target.
    wxWindow* window();
    void handleContextMenu(wxContextMenuEvent& event);
    void handleDockQuery(DockQueryEvent& event);
    void handleSourceQuery(DockSourceQueryEvent& event);
    void handleDockInsert(DockInsertEvent& event);
    void handleNotify(NotifyDockedWindowEvent& event);
    void handleFlags(DockedWindowFlagsEvent& event);
    void show(bool on);
    wxSize minSize();
    wxSize maxSize();
    wxPoint position();
    wxRect rect();
    void setRect(const wxRect& rect);
    // Whether the target's rectangle differs afterwards; false without target.
    bool setRectIfChanged(const wxRect& rect);

    bool isNonDestructive() const { return (attributes & DockedWindowNonDestructiveClose) != 0; }

    // ---- most-recently-used order ---------------------------------------------
    void moveToFront();
    // Renumbers the list first when it is out of date.
    std::int32_t mruIndex();
    // The most recent tab, or null.
    static DockedWindowInfo* mruHead();

    void serialize(korr::Archive& archive);

    wxWindow* view = nullptr;
    DockedWindowTargetPtr target;
    korr::String title;
    // UTF-8.
    std::string id;
    korr::gui::wx::Icon icon;
    DockedWindowAttributes attributes = 0;
    bool hidden = false;
    wxSize bestSize{-1, -1};
    DockedWindowInfo* mruPrevious = nullptr;
    DockedWindowInfo* mruNext = nullptr;
    std::int32_t mruIndexValue = kNotInMruList;
    // The extra caption buttons (DockButton records of the windowed library,
    // held through their counted base) shown while this tab is active.
    std::vector<korr::RCPtr<korr::RCObject>> buttons;

private:
    void unlinkFromMru();
    void serializeTarget(korr::Archive& archive);
};

using DockedWindowInfoPtr = korr::RCPtr<DockedWindowInfo>;

} // namespace txcore
