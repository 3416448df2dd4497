#pragma once
// MetaModelView: the base of every view that shows one calibration object
// (a parameter, table, map, log map or log-map target) as a grid or a graph
// on a work page. It binds the view to the object's model (and tells the
// model it is attached: IModelView), shares its selection with the other
// views of the same object by the link mode, turns keys into selection
// moves and value increments (its own keyboard controller, with the
// object's "small_inc" and "large_inc" taken again at every bind), steps to
// the previous or next object of the same kind, copies and pastes sites,
// opens the set-value pop-up and keeps the live values of the object's
// parameters polled while it is shown. Every edit is one undo step. It finds
// its Session (models of other objects) through the view's IViewSession.
//
// The display itself (grid or graph) is the subclasses': they implement the
// selection operations below, and answer the following, trail, soft-range
// and axis-selection operations (the base's answers are those of a view
// without them).
//
// Colour overlay: a second object of the same shape whose values colour
// the display. The view keeps it in a proxy of its own (the overlay's name
// and object remembered), hands the proxy to the display (attachOverlay)
// and drops it when the session's model manager removes the overlay model.
// The session's object lists the overlay can be picked from are kept as
// overlay lists (tables for a table view; else maps, log maps, log-map
// targets and the manager's "User" list).
//
// Tool bar: a subclass that shows the object tool bar hands it in with
// setToolBar (IMetaModelViewToolBar); the view tells it when the model,
// the session, the overlay or the value mode changed.
//
// The caption of the docked window gets one button, "...", that lets the
// user pick the object to show (chooseObject); focus entering the view
// makes its object the session's current object.
//
// Main thread only.
#include "app/calmodel/IModelView.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/SiteSelection.h"
#include "app/live_data/ObjectParameterSubscription.h"
#include "app/object_views/FollowEcuHandler.h"
#include "app/object_views/GridKeyDispatcher.h"
#include "app/object_views/IKbdDelegate.h"
#include "app/object_views/IMetaModelViewToolBar.h"
#include "app/object_views/MetaModelLivePoller.h"
#include "app/object_views/TrailHandler.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <atomic>
#include <memory>
#include <vector>
#include <wx/weakref.h>

namespace vellora {
class MetaObject;
}

namespace korr::gui::wx {
class MenuPopup;
}

namespace korr {

class PropertyCategory;

class AbstractMetaObjectListModel;
class IMetaObjectModel;
class MetaModelView;

enum class SelectionLinkMode : int
{
    Default = 0,
    Enabled = 1,
    Disabled = 2,
};

class MetaModelView : public txcore::AppViewPanel,
                      public IKbdDelegate,
                      public IModelView,
                      public txcore::IMetaModelScriptView
{
public:
    MetaModelView(wxWindow* parent, const wxString& name, long style = wxTAB_TRAVERSAL);
    ~MetaModelView() override;

    // ---- What the display implements ----
    virtual SiteSelection& siteSelection() = 0;
    virtual void setSiteSelection(const ModelSelection& selection) = 0;
    virtual bool moveSelectionBy(int dx, int dy) = 0;
    virtual bool expandSelectionBy(int dx, int dy) = 0;
    virtual void collapseSelection() = 0;
    virtual bool selectToEdge(int dx, int dy) = 0;
    virtual bool expandSelectionToEdge(int dx, int dy) = 0;
    // Shows another model; implementations call bindModel first.
    virtual void setModel(IMetaObjectModel* model) = 0;
    // The model the display shows (a proxy, or the object model).
    virtual IMetaObjectModel* displayModel() = 0;
    // Bit 0 rows and columns exchanged, bit 1 columns reversed, bit 2 rows.
    virtual int orientation() const { return 0; }
    virtual String titleSuffix() const { return String(); }
    // The ECU connection or the calibration changed: the view's live-data
    // watches are taken anew. The view hears of it from its session's ECU
    // (what the ECU stands for changed, or a calibration was attached or
    // detached) and runs it on the main thread after the other listeners,
    // once for a burst of notices.
    virtual void rebindLiveData() {}

    // ---- What the display may answer (the base: a view without them) ----
    // Lets the user pick the object to show (the caption's button).
    virtual void chooseObject() {}
    // Display items of the context menu (such as a colour submenu).
    virtual void addDisplayMenuItems(gui::wx::MenuPopup& menu) {}
    // Repaints with background erase.
    virtual void redraw();
    // 0 both directions, 1 rows, 2 columns as the user sees them (rows and
    // columns exchanged on a transposed display); one undo step.
    virtual void interpolate(int mode);
    virtual bool canCut() const { return false; }
    virtual bool canDelete() const { return false; }
    // Run before the model is reset by refresh.
    virtual void onRefresh() {}
    virtual void setSoftSelectionRange(double range) {}
    virtual double softSelectionRange() const { return 0.0; }
    virtual void setFollowMode(FollowMode mode) {}
    virtual FollowMode followMode() const { return FollowMode::Off; }
    // Table views offer tables as overlays, the others maps and log maps.
    virtual bool isTableView() const { return false; }
    virtual bool supportsTrails() const { return false; }
    virtual void toggleTrails() {}
    virtual void configureTrails() {}
    virtual void resetTrails() {}
    virtual bool trailsEnabled() const { return false; }
    virtual void setTrailMode(TrailMode mode) {}
    virtual TrailMode trailMode() const { return TrailMode::Default; }
    // One axis's selection as text (the "Selected (Axis n)" property).
    virtual String selectedAxisText(int axis) const { return String(); }
    virtual void setSelectedAxisText(const String& text, int axis) {}
    // Hands the overlay proxy (or null) to the display.
    virtual void attachOverlay(IMetaObjectModel* proxyOrNull) {}
    // What the view's script object offers: the corrections dialog of an
    // editor whose object has one (a log map), and the reset of a log-map
    // capture; views without them answer false and do nothing.
    bool canShowCorrectionsDialog() const override;
    bool showCorrectionsDialog() override;
    // Sets every gathered weight of the model's log-map capture to 0;
    // nothing without a model or a log-map handler.
    void resetLogMapCapture() override;

    // ---- Default values ----
    // Whether the object is a definition item whose definition offers its
    // items' default values (its "no default values" flag clear).
    bool offersDefaultValues() const;
    // Whether the object is a definition item with default data.
    bool hasDefaultData() const;
    // Writes the object's default values into its calibration as one undo
    // step, through the model's ECU (on line the unit takes them); an
    // object with fewer defaults than sites repeats its last one. False
    // when nothing was reset: no model, no default data or no calibration
    // attached to the item's definition.
    bool resetToDefaults();
    bool onDefaultsReset(bool checked, ActionEventArgs& args) override;
    // Its script type, MetaModelView.
    txcore::IViewScriptTemplate* scriptTemplate(txcore::IViewScriptContext& context) override;

    // ---- The base's operations ----
    void bindModel(IMetaObjectModel* model);
    IMetaObjectModel* objectModel() const;
    vellora::MetaObject* metaObject() const;
    const String& objectName() const { return objectName_; }
    String composeTitle() const;
    // The script the function tool ran last on this view (empty: none).
    const String& lastFunctionScript() const { return lastFunctionScript_; }
    void setLastFunctionScript(const String& script) { lastFunctionScript_ = script; }
    bool isTitleChanged() const { return composeTitle() != lastTitle_; }

    void setLinkMode(SelectionLinkMode mode);
    SelectionLinkMode linkMode() const { return linkMode_; }
    bool isSelectionLinked() const;
    // Emits selectionChanged and hands the selection to the other linked
    // views of the model.
    void propagateSelection();

    // The increments: the embedded controller unless another is set (null:
    // the embedded one again).
    void setKeyboardController(KeyboardController* controller);
    KeyboardController& keyboardController() { return *controller_; }
    double defaultSmallIncrement() const { return defaultSmall_; }
    double defaultLargeIncrement() const { return defaultLarge_; }
    // The increment in scaled units (the stored one when scaled stepping is
    // on, else the scaled width of that many raw counts) and back (a raw
    // count never 0 for a non-real object: at least one count either way).
    double scaledIncrement(double increment) const;
    double incrementFromScaled(double amount) const;

    // Previous or next object of the same kind, wrapping.
    bool canStepObject() const;
    void stepObject(int delta);

    // The notice of an object missing from the definition: "%0 is not
    // available for %1".
    String unavailableText() const;
    bool unavailableNoticeShown() const { return notice_ != nullptr; }
    void showUnavailableNotice(bool show, wxWindow* display);

    // The selection as text, and back (the "Selected" property).
    String selectedText() const;
    void setSelectedText(const String& text);
    // Shows the session's model of the named object (the "Object" property).
    void setObjectByName(const String& name);
    // Whether the object qualifies for the scaled increments: its scaling
    // chain ends in objects that can be scaled and store no real raw values.
    bool offersRealIncrements() const;

    // ---- Colour overlay ----
    // The overlay's model (or none): given to the overlay proxy with the
    // view's orientation, its object remembered, the proxy handed to the
    // display; overlayChanged when the object changed.
    virtual void setOverlayModel(IMetaObjectModel* model);
    vellora::MetaObject* overlayObject() const { return overlayObject_.get(); }
    const String& overlayObjectName() const { return overlayName_; }
    // Shows the session's model of the object as the overlay (none: no
    // overlay).
    void showOverlayObject(vellora::MetaObject* object);
    // Whether the view takes the overlay a grid of the same model on its
    // page picks (the map graph does).
    virtual bool followsGridOverlay() const { return false; }
    // The overlay's object name (empty: none), picked by name from the
    // overlay lists; the "overlay" property over them (not saved: the
    // views write "overlay_model").
    String overlayChoice() const;
    void setOverlayChoice(const String& name);
    void defineOverlayProperty(PropertyModel& model, PropertyCategory* category);
    MetaObjectModelProxy& overlayProxy() { return overlay_; }
    // The object lists the overlay is picked from (set with the session).
    const std::vector<GuardedPtr<AbstractMetaObjectListModel>>& overlayLists() const
    {
        return overlayLists_;
    }
    // The overlay proxy's value mode; the tool bar follows.
    virtual void setValueMode(ValueMode mode);
    ValueMode valueMode() const { return overlay_.valueMode(); }

    // ---- Tool bar ----
    // The subclass's tool bar (a child window of the view), or null.
    void setToolBar(IMetaModelViewToolBar* toolBar);
    IMetaModelViewToolBar* viewToolBar() const;

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    // The two halves of defineProperties, for views that put their own
    // properties between them: "object" (the shown object's name; setting
    // it attaches the view by name), then the properties of every view.
    void defineObjectProperty(PropertyModel& model, const String& description);
    void defineViewProperties(PropertyModel& model);
    void copy() override;
    void paste() override;
    void selectNone() override;
    void refresh() override;
    void updateTitle() override;
    void changeObject(int step) override;
    bool canChangeObject() override;
    // The parameters behind the model's object.
    void collectReferencedObjects(txcore::ViewObjectList& list) override;
    void collectObjects(txcore::ViewObjectList& list) override;
    bool Show(bool show = true) override;
    void setSession(txcore::IViewSession* session) override;
    void setDockedWindow(txcore::DockedWindow* window, txcore::DockedWindowInfo* tab) override;
    void onViewFocused() override;

    // ---- IKbdDelegate ----
    bool extendSelection(int dx, int dy) override;
    bool moveSelection(int dx, int dy) override;
    bool moveCursor(int dx, int dy) override;
    bool extendSelectionToEdge(int dx, int dy) override;
    bool moveCursorToEdge(int dx, int dy) override;
    bool stepValue(int direction, int kind, bool scaled) override;
    bool clearSelection() override;
    bool startEdit(const String& text, wxWindow** popup) override;
    void navigate(wxNavigationKeyEvent& event) override;
    wxWindow* currentCellPosition(wxRect& cell) override;

    // ---- IModelView ----
    void setObjectAvailable(bool available) override;
    void closeView() override;

    Signal<> selectionChanged;
    Signal<> overlayChanged;

protected:
    void onKeyDown(wxKeyEvent& event);
    // Whether the view hears the ECU's change notices itself; a view whose
    // owner passes the rebind on answers false.
    virtual bool hearsEcuChanges() const { return true; }
    virtual void onOverlayProxyReset();

private:
    String functionExpression_;
    SelectionLinkMode linkMode_ = SelectionLinkMode::Default;
    GuardedPtr<IMetaObjectModel> model_;
    KeyboardController* controller_;
    KeyboardController embedded_;
    double defaultLarge_ = 16.0;
    double defaultSmall_ = 1.0;
    String lastTitle_;
    txcore::ObjectParameterSubscription live_;
    // The object's memory outside the calibration regions, polled while
    // the view is shown.
    MetaModelLivePoller poller_;
    String lastFunctionScript_;
    String objectName_;
    wxWindow* notice_ = nullptr;
    SignalConnectionTemporary previewConnection_;
    bool propagating_ = false;
    MetaObjectModelProxy overlay_;
    String overlayName_;
    GuardedPtr<vellora::MetaObject> overlayObject_;
    std::vector<GuardedPtr<AbstractMetaObjectListModel>> overlayLists_;
    SignalConnectionTemporary overlayResetConnection_;
    SignalConnectionTemporary modelRemovedConnection_;
    IMetaModelViewToolBar* toolBar_ = nullptr;
    wxWeakRef<wxWindow> toolBarWindow_;
    // The session ECU's change notices, and what a posted rebind checks:
    // the view still lives, and no rebind is pending yet.
    void followEcuChanges(txcore::IViewSession* session);
    struct RebindState
    {
        std::atomic<bool> pending{false};
    };
    SignalConnectionTemporary ecuConnections_[2];
    std::shared_ptr<RebindState> rebindState_ = std::make_shared<RebindState>();
};

} // namespace korr
