#include "gui/widgets/StringEditorFactory.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/TextEdit.h"

namespace korr::gui::wx {

wxWindow* StringEditorFactory::createEditor(wxWindow* parent, Model* model, const ModelIndex& index,
                                            int, int, int)
{
    const String text = model ? model->text(index, DisplayRole) : String();
    auto* edit = new TextEdit(parent, text, wxBORDER_NONE | wxTE_PROCESS_ENTER);
    GuardedPtr<Model> target(model);
    edit->Bind(wxEVT_TEXT, [edit, target, index](wxCommandEvent& event) {
        event.Skip();
        if (Model* m = target.get())
            m->setData(index, Variant(String(edit->GetValue())), DisplayRole);
    });
    edit->editingFinished.connect([edit](const String&) { edit->Close(false); });
    edit->SelectAll();
    return edit;
}

void StringEditorFactory::destroyEditor(wxWindow* editor, Model*, const ModelIndex&, int, int)
{
    if (editor)
        editor->Destroy();
}

} // namespace korr::gui::wx
