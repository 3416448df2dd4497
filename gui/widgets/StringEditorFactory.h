#pragma once
// korr::gui::wx::StringEditorFactory: the model editor factory that edits a
// string cell in place in a borderless TextEdit. The edit starts with the
// cell's display text, all of it selected; every change of the text
// (textChanged) is written into the model at once (the display role), and
// the end of editing (editingFinished: Enter, or leaving a changed field)
// asks it to close (Close without force), which the grid answers by ending
// the editing. A model that goes away while its editor
// is open is no longer written. Main thread only.
#include "core/models/model/ModelEditorFactory.h"

namespace korr::gui::wx {

class StringEditorFactory : public korr::ui::ModelEditorFactory
{
public:
    // The edit, a child of `parent`; the style and the host are not used.
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const ui::ModelEditorStyle& style, ModelEditorHost* host) override;
    // Destroys the edit.
    void destroyEditor(wxWindow* editor, Model& model, const ModelIndex& index,
                       const ui::ModelEditorStyle& style, ModelEditorHost* host) override;
};

} // namespace korr::gui::wx
