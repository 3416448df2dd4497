#pragma once
// The side of a grid that an in-place editor made by a model's editor factory
// talks back to: the editor asks its host to close it, keeping or dropping
// what was typed. Windows stay the GUI library's; core code names no GUI
// type here. Main thread only.

namespace korr {

// How an in-place editor closes.
enum class CloseEditorAction : int
{
    // The editor's contents are dropped.
    Cancel = 0,
    // The editor's data are taken (the window's TransferDataFromWindow)
    // before it closes.
    Accept = 1,
};

class ModelEditorHost
{
public:
    virtual ~ModelEditorHost() = default;

    // Closes the open editor, if any.
    virtual void closeEditor(CloseEditorAction action) = 0;
};

} // namespace korr
