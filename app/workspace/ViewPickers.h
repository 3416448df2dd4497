#pragma once
// ViewPickers: what the add-view operations ask the user with. The main
// frame makes the record (over the object selection dialogs) and hands it
// to the work pages it makes, through the page factory, and to its own add
// commands; a page made without one can choose nothing. An empty member:
// that kind of thing cannot be chosen, and the operations that need it are
// unavailable. A record of functions, copied freely. Main thread only.
#include "core/foundation/base/String.h"

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace korr {
class AbstractMetaObjectListModel;
class Model;
class ModelIndex;
} // namespace korr

namespace vellora {
class MetaObject;
class Parameter;
class Vdf;
} // namespace vellora

namespace txcore {

class IViewSession;

// The calibration-object views the work page adds (WorkPageViews.h).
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

namespace Views {

// The user wizards as the wizard chooser lists them: their tree model of
// folders and wizards, and the wizard id of a row (empty for a folder).
struct WizardTree
{
    korr::Model* model = nullptr;
    std::function<std::string(const korr::ModelIndex& row)> wizardId;
};

} // namespace Views

struct ViewPickers
{
    // The objects the user picks for views of the kind (pickedObjects,
    // WorkPageViews.h) from the session's definition; empty when cancelled.
    std::function<std::vector<vellora::MetaObject*>(ObjectViewKind kind, IViewSession* session,
                                                    wxWindow* parent)>
        objects;
    // "Pick Channel(s)": the channels of the session's definition the user
    // picks for new gauges, in order; empty when cancelled.
    std::function<std::vector<vellora::Parameter*>(IViewSession* session, wxWindow* parent)>
        channels;
    // The calibration editors' object selection dialog over the parent:
    // titled `title`, offering the list (null: none) of the definition's
    // objects, fitted to its best size and shown modally. The selected
    // object after OK, else null.
    std::function<vellora::MetaObject*(wxWindow* parent, const korr::String& title,
                                       vellora::Vdf* definition,
                                       korr::AbstractMetaObjectListModel* list)>
        selectObject;
    // The user wizards while they have a model.
    std::function<Views::WizardTree()> wizardTree;
};

} // namespace txcore
