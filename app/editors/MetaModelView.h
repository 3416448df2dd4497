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
// selection operations below.
//
// Main thread only.
#include "app/calmodel/IModelView.h"
#include "app/calmodel/SiteSelection.h"
#include "app/editors/GridKeyDispatcher.h"
#include "app/editors/IKbdDelegate.h"
#include "app/live_data/ObjectParameterSubscription.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

namespace vellora {
class MetaObject;
}

namespace korr {

class IMetaObjectModel;

enum class SelectionLinkMode : int
{
    Default = 0,
    Enabled = 1,
    Disabled = 2,
};

class MetaModelView : public txcore::AppViewPanel, public IKbdDelegate, public IModelView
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

    // ---- The base's operations ----
    void bindModel(IMetaObjectModel* model);
    IMetaObjectModel* objectModel() const;
    vellora::MetaObject* metaObject() const;
    const String& objectName() const { return objectName_; }
    String composeTitle() const;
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

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    void copy() override;
    void paste() override;
    void selectNone() override;
    void refresh() override;
    void updateTitle() override;
    void changeObject(int step) override;
    bool canChangeObject() override;
    void collectObjects(txcore::ViewObjectList& list) override;
    bool Show(bool show = true) override;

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

protected:
    void onKeyDown(wxKeyEvent& event);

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
    String objectName_;
    wxWindow* notice_ = nullptr;
    SignalConnectionTemporary previewConnection_;
    bool propagating_ = false;
};

} // namespace korr
