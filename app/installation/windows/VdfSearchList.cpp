#include "app/installation/windows/VdfSearchList.h"

#include "app/installation/DefinitionSearchSort.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/runtime/files/Files.h"
#include "gui/grids/GridCellPainter.h"

#include <wx/menu.h>

namespace txcore {

namespace {

constexpr long kGridStyle = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;

} // namespace

VdfSearchList::VdfSearchList(wxWindow* parent)
    : korr::gui::wx::ModelGridAuto(parent, kGridStyle), model_(new VdfSearchResultsModel),
      sorted_(new korr::ModelProxySort)
{
    sorted_->setSourceModel(model_.get());
    sorted_->setSortPolicy(model_.get());
    sortDefinitionSearchResults(*sorted_);
    setSelectionUnit(1);
    headerView();
    setModel(sorted_.get());
    // The renderer measures its rows with the painter, which is otherwise
    // installed only when the first cell is drawn.
    korr::gui::wx::installGridCellPainter();
    setCellRenderer(model_->createRenderer());
    korr::gui::wx::AbstractModelGrid::selectionChanged.connect(
        this, [this] { selectionChanged.emit(currentRow() >= 0); });
    contextMenuRequested.connect(this, [this](korr::ModelIndex index) { onContextMenu(index); });
}

VdfSearchList::~VdfSearchList()
{
    // The grid goes with the window; it must not read the models after.
    setModel(nullptr);
}

korr::String VdfSearchList::selectedPath() const
{
    const int row = currentRow();
    if (row < 0)
        return korr::String();
    const korr::ModelIndex source = sorted_->mapToSource(sorted_->index(row, 0));
    if (!model_->isValidRow(source.row()))
        return korr::String();
    return model_->at(source.row()).originalPath;
}

void VdfSearchList::addResult(const VdfSearchResult& result)
{
    // The grid keeps its current row by number through a reset, so a newer
    // file sorting in above it would silently become the one installed: the
    // chosen file is found again by its place in the model.
    int chosen = -1;
    if (const int row = currentRow(); row >= 0)
        chosen = sorted_->mapToSource(sorted_->index(row, 0)).row();
    model_->append(result);
    // The sorted view takes the new row's place from a reset.
    model_->emitReset();
    if (chosen < 0)
        return;
    const int row = sorted_->mapFromSource(model_->index(chosen, 0)).row();
    if (row >= 0 && row != currentRow())
        selectRow(row);
}

void VdfSearchList::clearResults()
{
    model_->items().clear();
    model_->emitReset();
    selectRow(-1);
}

void VdfSearchList::selectFirstRow()
{
    if (sorted_->rowCount() > 0)
        selectRow(0);
}

void VdfSearchList::onContextMenu(const korr::ModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= sorted_->rowCount())
        return;
    const korr::ModelIndex source = sorted_->mapToSource(sorted_->index(index.row(), 0));
    if (!model_->isValidRow(source.row()))
        return;
    const korr::String path = model_->at(source.row()).originalPath;
    wxMenu menu;
    menu.Append(kOpenContainingFolderId, korr::translate("Open Containing Folder"));
    const int chosen = menuRunner ? menuRunner(menu) : GetPopupMenuSelectionFromUser(menu);
    if (chosen != kOpenContainingFolderId)
        return;
    if (fileShower)
        fileShower(path);
    else
        korr::showInExplorer(path);
}

} // namespace txcore
