#pragma once
// korr::gui::wx::StringEditorFactory: the model editor factory that edits a
// string cell in place in a borderless TextEdit. The edit starts with the
// cell's display text, all of it selected. Typing writes nothing: the cell
// takes the text once, when the editing ends with it (editingFinished:
// Enter, or leaving a changed field, which includes the grid accepting the
// edit), and only when it differs from the text the edit started with; the
// end of editing then asks the edit to close (Close without force), which
// the grid answers by ending the editing. Escape cancels: the edit shows
// the text it started with again before the grid closes it, so nothing is
// written. A model that goes away while its editor is open is no longer
// written, and an editor that closed or that the grid releases
// (destroyEditor, after an Accept has committed or for a Cancel) writes
// nothing more; it is hidden at once and destroyed from the main loop, as
// the closing may come from one of its own handlers. Main thread only.
#include "core/models/model/ModelEditorFactory.h"

namespace korr::gui::wx {

class StringEditorFactory : public korr::ui::ModelEditorFactory
{
public:
    // The edit, a child of `parent`; the style and the host are not used.
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const ui::ModelEditorStyle& style, ModelEditorHost* host) override;
    // Destroys the edit without a further write.
    void destroyEditor(wxWindow* editor, Model& model, const ModelIndex& index,
                       const ui::ModelEditorStyle& style, ModelEditorHost* host) override;
};

} // namespace korr::gui::wx
