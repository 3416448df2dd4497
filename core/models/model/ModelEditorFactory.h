#pragma once
// The interface through which a grid asks a model for its in-place cell
// editors.
//
// The grid toolkit calls it; models implement it (the record-list models, the
// property model, the pinout table) and so do plain factories of the toolkit
// (the string editor). Windows are the GUI library's and travel as opaque
// pointers, so core code never includes GUI headers; the default
// destroyEditor hands the window to the deferred destruction of
// core/foundation/ui/DestroyLater.h, which the toolkit installs.
//
// The grid hands the factory the model and index it should work in: the root
// model of the grid's proxy chain and the index mapped into it when
// useRootModel answers true (the default), else the model the grid shows.
// destroyEditor receives exactly the arguments createEditor received. Main
// thread only.
class wxWindow;

namespace korr {
class Model;
class ModelIndex;
class ModelEditorHost;
} // namespace korr

namespace korr::ui {

// What an editor needs of the grid's look: the column's horizontal alignment
// (0 left, 1 centre, 2 right) and the grid's text style word.
struct ModelEditorStyle
{
    int alignment = 0;
    int textStyle = 0;
};

class ModelEditorFactory
{
public:
    virtual ~ModelEditorFactory() = default;

    // True: the editor works in the root model of the grid's chain.
    virtual bool useRootModel() { return true; }
    // Creates the editor of a cell as a child of `parent`; null when the
    // cell has no editor. `host` is the grid, which the editor asks to close.
    virtual wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                                   const ModelEditorStyle& style, ModelEditorHost* host) = 0;
    // Releases an editor made by createEditor once the grid closed it. By
    // default the window is destroyed (later, from the main loop).
    virtual void destroyEditor(wxWindow* editor, Model& model, const ModelIndex& index,
                               const ModelEditorStyle& style, ModelEditorHost* host);
};

} // namespace korr::ui
