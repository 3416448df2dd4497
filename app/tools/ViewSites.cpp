/*
 * Resets the result, sizes its selection to the model's grid, maps the sites selected in the view
 * back through the display proxy, undoes the same orientation on the live position and updates the
 * weights at the end.
 */
#include "app/tools/ViewSites.h"

#include "app/calmodel/AbstractMetaObjectModelProxy.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ProxyOrientation.h"
#include "app/object_views/MetaModelView.h"

#include <algorithm>
#include <utility>

namespace korr {

bool viewSites(MetaModelView& view, ViewSites& sites)
{
    sites = ViewSites();
    IMetaObjectModel* model = view.objectModel();
    if (!model)
        return false;
    sites.model = model;
    sites.rows = std::max(model->rowCount(), 0);
    sites.columns = std::max(model->columnCount(), 0);
    const SiteSelection& shown = view.siteSelection();
    sites.selection.resize(std::uint32_t(sites.columns), std::uint32_t(sites.rows));
    auto* proxy = dynamic_cast<AbstractMetaObjectModelProxy*>(view.displayModel());
    ProxyOrientation orientation;
    if (proxy && proxy->source() == model)
        orientation.flags = proxy->orientation();
    // The flags are read only from a proxy over this very model, so proxy is non-null whenever
    // they are non-zero.
    sites.selection.assign(orientation.flags ? proxy->mapSelectionToSource(shown)
                                             : static_cast<const ModelSelection&>(shown));
    sites.selection.setSoftRange(shown.softRange());
    double x = shown.liveX();
    double y = shown.liveY();
    if (x >= 0.0 && y >= 0.0) {
        // The live position as the view shows it, back in the object's sites.
        const int shownColumns = orientation.transposed() ? sites.rows : sites.columns;
        const int shownRows = orientation.transposed() ? sites.columns : sites.rows;
        // Mirroring precedes the swap because x and y still run along the shown axes: of 4 shown
        // columns, an inverted x of 1 becomes 4 - 1 - 1 = 2.
        if (orientation.invertsX())
            x = shownColumns - 1 - x;
        if (orientation.invertsY())
            y = shownRows - 1 - y;
        if (orientation.transposed())
            std::swap(x, y);
        sites.selection.setLivePosition(x, y);
    }
    sites.selection.updateWeights();
    return true;
}

} // namespace korr
