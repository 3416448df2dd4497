/*
 * Turns an add command for calibration-object views into docked views: the picker lets the user
 * choose objects, and the view kind decides which opener in Views makes the view for each one. Two
 * switches over ObjectViewKind hold that knowledge, one for what is to be picked and one for the
 * opener, so a new kind needs a case in both. No state is kept between calls.
 */
#include "app/workspace/WorkPageViews.h"

#include "app/workspace/ViewKinds.h"
#include "app/workspace/Views.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/LogMap.h"

namespace txcore {

PickedObjects pickedObjects(ObjectViewKind kind)
{
    switch (kind) {
    case ObjectViewKind::MapGraph:
    case ObjectViewKind::MapGrid:
    case ObjectViewKind::MapSlice:
    case ObjectViewKind::MapSiteTarget:
        return PickedObjects::Maps;
    case ObjectViewKind::TableGraph:
    case ObjectViewKind::TableGrid:
        return PickedObjects::Tables;
    case ObjectViewKind::ChannelTableGraph:
    case ObjectViewKind::ChannelTableGrid:
        return PickedObjects::ChannelTables;
    case ObjectViewKind::LogMapController:
    case ObjectViewKind::LogMapGraph:
    case ObjectViewKind::LogMapGrid:
    case ObjectViewKind::LogMapSlice:
    case ObjectViewKind::LogMapSiteTarget:
        return PickedObjects::LogMaps;
    case ObjectViewKind::LogMapTargetGraph:
    case ObjectViewKind::LogMapTargetGrid:
    case ObjectViewKind::LogMapTargetSlice:
        return PickedObjects::LogMapTargets;
    case ObjectViewKind::SensorCalibration:
        return PickedObjects::Table;
    }
    // Reached only by a kind without a case above. It counts as maps, so showsMaps answers true
    // for it as well.
    return PickedObjects::Maps;
}

bool showsMaps(ObjectViewKind kind)
{
    return pickedObjects(kind) == PickedObjects::Maps;
}

bool addObjectViews(const ViewPickers& pickers, ObjectViewKind kind, IViewSession* session,
                    IWorkPage* page, bool locked, wxWindow* parent, korr::String* why)
{
    // Tested before the picker runs, so the user is not asked for objects that could not be
    // placed. `why` stays untouched here, unlike in the refusal below.
    if (locked || !session || !page)
        return false;
    if (!pickers.objects) {
        if (why)
            *why = korr::String(korr::translate("No objects can be chosen yet"));
        return false;
    }
    const std::vector<vellora::MetaObject*> objects = pickers.objects(kind, session, parent);
    bool added = false;
    for (vellora::MetaObject* object : objects) {
        // A null entry is passed over and the objects after it still get their views.
        if (!object)
            continue;
        wxWindow* view = nullptr;
        switch (kind) {
        case ObjectViewKind::MapGraph:
        case ObjectViewKind::TableGraph:
        case ObjectViewKind::ChannelTableGraph:
        case ObjectViewKind::LogMapGraph:
        case ObjectViewKind::LogMapTargetGraph:
            view = Views::addGraph(session, object, page, why);
            break;
        case ObjectViewKind::MapGrid:
        case ObjectViewKind::TableGrid:
        case ObjectViewKind::ChannelTableGrid:
        case ObjectViewKind::LogMapGrid:
        case ObjectViewKind::LogMapTargetGrid:
            view = Views::addGrid(session, object, page, why);
            break;
        case ObjectViewKind::MapSlice:
        case ObjectViewKind::LogMapSlice:
        case ObjectViewKind::LogMapTargetSlice:
            view = Views::addSlice(session, object, page, -1, 0, why);
            break;
        case ObjectViewKind::MapSiteTarget:
        case ObjectViewKind::LogMapSiteTarget:
            view = Views::addSiteTarget(session, object, page, why);
            break;
        case ObjectViewKind::SensorCalibration:
            view = Views::createSensorCalibration(session, page, object, why);
            break;
        case ObjectViewKind::LogMapController:
            // The control view takes a LogMap, so an object of another class leaves `view` null
            // and adds nothing.
            if (auto* logMap = dynamic_cast<vellora::LogMap*>(object))
                view = Views::addLogMapControlView(session, logMap, page, why);
            break;
        }
        // One view is enough for success: with three objects of which the second fails, the other
        // two stay on the page and the result is true.
        added = added || view != nullptr;
    }
    return added;
}

} // namespace txcore
