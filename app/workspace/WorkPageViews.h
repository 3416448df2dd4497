#pragma once
// The work page's add operations of the calibration-object views: the add
// commands of the main frame ask which tables or maps to show and dock one
// view per chosen object on the page through the openers (Views.h).
//
// The choice comes from the object picker a guard of ObjectPickerHook
// installs (the object selection dialog of the calibration editors); without
// one nothing can be chosen and nothing is added. Main thread only.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <vector>

class wxWindow;

namespace vellora {
class MetaObject;
}

namespace txcore {

class IViewSession;
class IWorkPage;

enum class ObjectViewKind
{
    MapGraph,
    MapGrid,
    MapSlice,
    MapSiteTarget,
    TableGraph,
    TableGrid,
    ChannelTableGraph,
    ChannelTableGrid,
    LogMapController,
    LogMapGraph,
    LogMapGrid,
    LogMapSlice,
    LogMapSiteTarget,
    LogMapTargetGraph,
    LogMapTargetGrid,
    LogMapTargetSlice,
    SensorCalibration,
};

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

// The objects the user picks for views of the kind (pickedObjects) from the
// session's definition; empty when cancelled.
struct ObjectPickerTag;
using ObjectPickerHook =
    korr::GlobalHook<ObjectPickerTag,
                     std::vector<vellora::MetaObject*>(ObjectViewKind kind, IViewSession* session,
                                                       wxWindow* parent)>;

// Adds one view of the kind per picked object to the page. False, adding
// nothing, when the page is locked, there is no page or session, no picker
// is installed, the user picked nothing or no view could be made (`why`
// then says so).
bool addObjectViews(ObjectViewKind kind, IViewSession* session, IWorkPage* page, bool locked,
                    wxWindow* parent, korr::String* why = nullptr);

} // namespace txcore
