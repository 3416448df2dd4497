#pragma once
// AuditView: the work-page view ("AuditView") that shows and edits one audit
// graph. It owns the root graph (stored with the view's state under
// "graph"; a view read from a layout opens locked), shows the root or one of
// its submodule graphs in a scrolled viewport ("AuditViewViewport") drawn
// double-buffered on the anti-aliased canvas, and handles selection, rubber
// bands, moving and resizing nodes, dragging edges between junctions and the
// arrow keys. Its context menu adds the nodes; copy, paste and delete work on
// the shown graph's selection (a paste that fails shows why in the status
// bar). While a session with an ECU is set, the view keeps one data listener
// per data range of the shown graph's live objects registered with the ECU,
// so that the comms engine reads what the embedded views show; when the
// ECU reports changed values of a live object, the graph is drawn again (a
// switch node draws its blade from the value).
//
// The object picker's first list is the definition's modifier parameters,
// when there are any, then parameters, options, tables, maps, log maps and
// parameter tables.
//
// Main thread only.
#include "app/audit/AuditGraph.h"
#include "app/audit/AuditViewHost.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/ui/SmartColour.h"
#include "ecu/memory/DataListenerRegistry.h"

#include <array>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/weakref.h>

class wxScrolledWindow;

namespace korr {
class VdfObjectSelectDialog;
}
namespace korr::gui::wx {
class AggCanvas;
}
namespace vellora {
class Ecu;
class MetaObject;
struct ChangeDetail;
}

namespace txcore {

struct AuditServices;
class AuditModuleBar;
class AuditRenderContext;

class AuditView : public AppViewPanel, public AuditViewHost
{
public:
    AuditView(wxWindow* parent, const AuditServices* services);
    ~AuditView() override;

    AuditGraph& rootGraph() { return *root_; }
    AuditGraph* currentGraph() const { return current_; }
    wxWindow* viewport() const { return viewport_; }
    AuditModuleBar* moduleBar() const { return moduleBar_; }
    wxScrolledWindow* scrolledPanel() const { return panel_; }
    const std::vector<vellora::DataListener>& dataListeners() const { return listeners_; }
    // Draws the back buffer again when something changed since the last
    // paint; false (nothing drawn) otherwise. The paint handler's first half.
    bool redrawIfDirty();

    // How many full redraws showGraph has queued for after a switch.
    int queuedRedraws() const { return queuedRedraws_; }

    // ---- AuditViewHost -------------------------------------------------------------
    void showGraph(AuditGraph* graph) override;
    IWorkPage* hostPage() override;

    // ---- the view's operations ----------------------------------------------------------
    void graphChanged();
    void refreshGraph();
    void updateVirtualSize();
    void rebuildDataListeners();
    void clearDataListeners();
    // Places the nodes the user adds from the menu at that graph pixel.
    void setMenuPosition(int x, int y) { menuX_ = x; menuY_ = y; }
    // Adds object nodes for the objects, 10 pixels apart downwards from the
    // menu position (raised to the grid step, snapped when the grid is on).
    void addObjects(const std::vector<vellora::MetaObject*>& objects);
    void addNodeAtMenu(AuditNode* node);
    // Takes the new node: its dialog in create mode, modal; on OK the node
    // is placed at the menu position, else destroyed.
    void addConfiguredNode(AuditNode* node);
    // The Add Object dialog: the objects chosen, empty when cancelled.
    std::vector<vellora::MetaObject*> pickObjects();
    vellora::MetaObject* chooseObject(vellora::MetaObject* current);
    void publishSelection();
    // The shown graph's selection removed (menu Delete Node/Nodes).
    void deleteSelectedNodes();

    // Mouse and keys in graph pixels, as the viewport's handlers call them.
    void press(int x, int y, bool ctrl);
    void dragTo(int x, int y);
    void release();
    void hover(int x, int y);
    void doubleClick(int x, int y);
    bool arrowKey(int keyCode, bool ctrl);
    // Draws the shown graph into the back buffer's canvas.
    void drawGraph(korr::gui::wx::AggCanvas& canvas);

    // ---- AppView ------------------------------------------------------------------
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    void copy() override;
    void paste() override;
    bool deleteSelection() override;
    void refresh() override;
    // The appearance changed: the colours read again, the graph drawn again;
    // the event goes on.
    void onSettingsChanged(wxEvent& event) override;
    void updateTitle() override;
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool Show(bool show = true) override;

private:
    void bindColours();
    void onPaint();
    void onSize();
    void onListenerData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t);
    void onValuesChanged(const std::vector<vellora::ChangeDetail>& changes);
    void setLockedLayout(bool locked);
    wxPoint scrollOffset() const;
    korr::VdfObjectSelectDialog* picker(const korr::String& title);

    const AuditServices* services_;
    AuditModuleBar* moduleBar_ = nullptr;
    wxScrolledWindow* panel_ = nullptr;
    wxWindow* viewport_ = nullptr;
    std::unique_ptr<AuditGraph> root_;
    AuditGraph* current_ = nullptr;
    AuditHit hover_;
    AuditJunction* dragSource_ = nullptr;
    AuditNode* pressed_ = nullptr;
    bool pressOnGrip_ = false;
    bool dragging_ = false;
    int startX_ = 0;
    int startY_ = 0;
    int startW_ = 0;
    int startH_ = 0;
    std::unique_ptr<korr::gui::wx::AggCanvas> buffer_;
    bool dirty_ = true;
    bool painting_ = false;
    int menuX_ = 0;
    int menuY_ = 0;
    bool rubberBand_ = false;
    int bandX_ = 0;
    int bandY_ = 0;
    AuditRect band_;
    bool holdSize_ = false;
    wxSize heldSize_;
    std::array<korr::gui::wx::SmartColour, 13> colours_;
    wxWeakRef<korr::VdfObjectSelectDialog> picker_;
    const void* pickerDefinition_ = nullptr;
    std::vector<vellora::DataListener> listeners_;
    vellora::Ecu* listenerEcu_ = nullptr;
    korr::SignalConnectionTemporary changedConnection_;
    korr::SignalConnectionTemporary titleConnection_;
    korr::SignalConnectionTemporary valuesConnection_;
    int queuedRedraws_ = 0;
};

// Registers "AuditView" with the view registry (its factory hands every
// view the services) and enters the node kinds into the services.
void registerAuditViews(AuditServices& services);

} // namespace txcore
