/*
 * Draws a cell of the file list by finding the model's row and column behind the grid's cell and
 * giving the name column that row's icon.
 */
#include "gui/windows/FileListModelRenderer.h"

#include "gui/windows/FileListModel.h"

namespace korr::gui::wx {

FileListModelRenderer::FileListModelRenderer(FileListModel* model)
    : AbstractBitmapGridCellRenderer(24), model_(model)
{
    setMinimumHeight(24);
    setBitmapWidth(24);
}

void FileListModelRenderer::draw(ui::GridCellRenderInfo& info)
{
    FileListModel* model = model_.get();
    if (!model) {
        AbstractBitmapGridCellRenderer::draw(info);
        return;
    }
    // The grid shows the model through a sorting proxy.
    const Model* shown = gridModel(info);
    // Maps the proxy's row back to the model's own; without this a sorted grid would show another
    // item's icon.
    const ModelIndex cell =
        shown && shown != model ? shown->mapIndexTo(cellIndex(info), model) : cellIndex(info);
    prepare(info);
    if (model->isValidRow(cell.row()) &&
        model->columnKind(cell.column()) == FileListModel::NameColumn)
        setIcon(info, model->icon(cell.row()));
    else
        setBitmap(info, Variant());
}

} // namespace korr::gui::wx
