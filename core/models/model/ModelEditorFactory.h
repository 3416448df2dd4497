#pragma once
// The interface through which a grid asks a model for in-place cell editors.
//
// The grid toolkit calls it; models implement it (the record-list models, the
// property model, the standard item model). Windows are the GUI library's and
// travel as opaque pointers, so core code never includes GUI headers.
class wxWindow;

namespace korr {
class Model;
class ModelIndex;
} // namespace korr

namespace korr::ui {

class ModelEditorFactory
{
public:
    virtual ~ModelEditorFactory() = default;

    // A yes/no question the grid asks before it opens an editor. Its meaning
    // belongs to the grid; every model of the core answers false.
    virtual bool gridQuery() const { return false; }
    // Creates the editor of a cell. `requester` is the model the grid shows
    // (possibly a proxy above the factory's model) and `index` is in its
    // terms; x and y are the grid's point, `style` the window style. Null
    // when the cell has no editor.
    virtual wxWindow* createEditor(wxWindow* parent, Model* requester, const ModelIndex& index,
                                   int x, int y, int style) = 0;
    // Releases an editor made by createEditor once the grid closed it.
    virtual void destroyEditor(wxWindow* editor, Model* requester, const ModelIndex& index, int x,
                               int y) = 0;
};

} // namespace korr::ui
