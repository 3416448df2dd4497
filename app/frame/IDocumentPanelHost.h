#pragma once
// What the main document panel asks of the main frame beyond the view
// services (the view host's session, formula editor and document lock, the
// tab dialogs' product name and icon chooser): the docking workspace it
// stands in as the document, the tab layout's changed flag, the "Manage..."
// entry of the group menu, the window whose drawing is held while tabs load,
// and the two user settings of tab loading.
//
// The main frame implements it and hands it to the panel when it makes it;
// it outlives the panel. Tests hand in a fake. Main thread only.

class wxWindow;

namespace txcore {

class WorkspaceDockArea;

class IDocumentPanelHost
{
public:
    virtual ~IDocumentPanelHost() = default;

    // The frame's docking workspace; null while it has none.
    virtual WorkspaceDockArea* workspace() = 0;
    // The tabs or a page changed: the working tab layout wants storing.
    virtual void setLayoutChanged() = 0;
    // The group menu's "Manage...": the frame's layout hierarchy window.
    virtual void showLayoutHierarchy() = 0;
    // The window whose drawing is frozen while tabs load (the main frame);
    // null: the panel alone.
    virtual wxWindow* frameWindow() { return nullptr; }
    // The user settings "lazy_tab_loading" and "loading_overlay_enabled"
    // (both on by default).
    virtual bool lazyTabLoading() { return true; }
    virtual bool loadingOverlayEnabled() { return true; }
};

} // namespace txcore
