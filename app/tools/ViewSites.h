#pragma once
// What the modeless editing tools (sparse fill, smoothing) take from a
// calibration object view: its object model and its site selection turned
// into the object's own sites (a grid shown transposed or reversed selects
// in what the user sees; the tools compute on the object). Main thread
// only.
#include "app/calmodel/SiteSelection.h"

namespace korr {

class IMetaObjectModel;
class MetaModelView;

struct ViewSites
{
    IMetaObjectModel* model = nullptr;
    int rows = 0;
    int columns = 0;
    // The view's selection in the object's sites, its weights computed.
    SiteSelection selection;
};

// False (and `sites` without model) when the view has no model.
bool viewSites(MetaModelView& view, ViewSites& sites);

} // namespace korr
