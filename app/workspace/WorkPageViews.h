#pragma once
// The work page's add operations of the calibration-object views: the add
// commands of the main frame ask which tables or maps to show and dock one
// view per chosen object on the page through the openers (Views.h).
//
// The choice comes from the objects picker of the view pickers handed in
// (the object selection dialog of the calibration editors, ViewPickers.h);
// without one nothing can be chosen and nothing is added. Main thread only.
#include "app/workspace/ViewPickers.h"
#include "core/foundation/base/String.h"

#include <vector>

class wxWindow;

namespace vellora {
class MetaObject;
}

namespace txcore {

class IViewSession;
class IWorkPage;

// What the user picks for views of the kind.
enum class PickedObjects
{
    Maps,
    Tables,
    ChannelTables,
    LogMaps,
    LogMapTargets,
    // One table, or none.
    Table,
};
PickedObjects pickedObjects(ObjectViewKind kind);
// Whether the kind shows maps.
bool showsMaps(ObjectViewKind kind);

// Adds one view of the kind per object the pickers' `objects` picks to the
// page. False, adding nothing, when the page is locked, there is no page or
// session, the pickers pick no objects, the user picked nothing or no view
// could be made (`why` then says so).
bool addObjectViews(const ViewPickers& pickers, ObjectViewKind kind, IViewSession* session,
                    IWorkPage* page, bool locked, wxWindow* parent, korr::String* why = nullptr);

} // namespace txcore
