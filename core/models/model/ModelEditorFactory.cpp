/*
 * Releases an in-place editor by passing its window to destroyLater; the other arguments are not
 * used.
 */
#include "core/models/model/ModelEditorFactory.h"

#include "core/foundation/ui/DestroyLater.h"

namespace korr::ui {

void ModelEditorFactory::destroyEditor(wxWindow* editor, Model&, const ModelIndex&,
                                       const ModelEditorStyle&, ModelEditorHost*)
{
    destroyLater(editor);
}

} // namespace korr::ui
