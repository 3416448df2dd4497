#include "gui/widgets/StringEditorFactory.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/widgets/TextEdit.h"

#include <wx/weakref.h>

namespace korr::gui::wx {

namespace {

// The edit writes nothing more and goes once the handling that let go of it
// has finished (it may be one of the edit's own handlers), out of sight now.
// A weak reference, not destroyLater: that gives the window a child, which a
// native text control refuses.
void destroyAfterwards(TextEdit* edit)
{
    edit->editingFinished.disconnect(edit);
    edit->Hide();
    wxWeakRef<wxWindow> target(edit);
    MessageDelegateServer::instance().post(makeMessageDelegate([target] {
        if (target)
            target->Destroy();
    }));
}

} // namespace

wxWindow* StringEditorFactory::createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                                            const ui::ModelEditorStyle&, ModelEditorHost*)
{
    const String text = model.text(index, DisplayRole);
    auto* edit = new TextEdit(parent, text, wxBORDER_NONE);
    GuardedPtr<Model> target(&model);
    // One write per edit, not one per keystroke: a model that sends each
    // write on (a value of the connected ECU) would send every key.
    edit->editingFinished.connect(edit, [edit, target, index, text](const String& finished) {
        if (Model* m = target.get(); m && finished != text)
            m->setData(index, Variant(finished), DisplayRole);
        edit->Close(false);
    });
    // The key hook reaches the edit before the grid, which closes the edit
    // on Escape and so takes the focus from it: that focus loss must find
    // nothing changed to commit.
    edit->Bind(wxEVT_CHAR_HOOK, [edit](wxKeyEvent& event) {
        event.Skip();
        if (event.GetKeyCode() == WXK_ESCAPE && String(edit->GetValue()) != edit->committedText())
            edit->ChangeValue(edit->committedText());
    });
    // Closing (after the grid has heard of it) commits as the edit's own
    // close would, and the edit goes as destroyEditor lets it go.
    edit->Bind(wxEVT_CLOSE_WINDOW, [edit](wxCloseEvent&) {
        GuardedPtr<TextEdit> alive(edit);
        edit->commit();
        if (alive)
            destroyAfterwards(edit);
    });
    edit->SelectAll();
    return edit;
}

void StringEditorFactory::destroyEditor(wxWindow* editor, Model&, const ModelIndex&,
                                        const ui::ModelEditorStyle&, ModelEditorHost*)
{
    if (!editor)
        return;
    auto* edit = dynamic_cast<TextEdit*>(editor);
    if (!edit) {
        editor->Destroy();
        return;
    }
    // Accepted edits committed before the grid let go of the editor; what
    // is left at this point (a cancelled one) is not written.
    destroyAfterwards(edit);
}

} // namespace korr::gui::wx
