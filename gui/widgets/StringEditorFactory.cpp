#include "gui/widgets/StringEditorFactory.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/TextEdit.h"

namespace korr::gui::wx {

wxWindow* StringEditorFactory::createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                                            const ui::ModelEditorStyle&, ModelEditorHost*)
{
    const String text = model.text(index, DisplayRole);
    auto* edit = new TextEdit(parent, text, wxBORDER_NONE);
    GuardedPtr<Model> target(&model);
    edit->textChanged.connect([target, index](const String& changed) {
        if (Model* m = target.get())
            m->setData(index, Variant(changed), DisplayRole);
    });
    edit->editingFinished.connect([edit](const String&) { edit->Close(false); });
    edit->SelectAll();
    return edit;
}

void StringEditorFactory::destroyEditor(wxWindow* editor, Model&, const ModelIndex&,
                                        const ui::ModelEditorStyle&, ModelEditorHost*)
{
    if (editor)
        editor->Destroy();
}

} // namespace korr::gui::wx
