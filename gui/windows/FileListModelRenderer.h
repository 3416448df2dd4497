#pragma once
// The cell renderer of the file list: the name column shows the item's icon
// (FileListModel::icon) in a 24 x 24 bitmap area, every other cell no bitmap;
// without its model it draws the default cell. The model is held through a
// guarded pointer. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/GridCellRenderer.h"

namespace korr::gui::wx {

class FileListModel;

class FileListModelRenderer : public korr::AbstractBitmapGridCellRenderer
{
public:
    explicit FileListModelRenderer(FileListModel* model);

    FileListModel* model() const { return model_.get(); }

    void draw(ui::GridCellRenderInfo& info) override;

private:
    GuardedPtr<FileListModel> model_;
};

} // namespace korr::gui::wx
