#pragma once
// LogMapControlView ("LogMapControlView"): the work-page view that drives
// automapping of one log map. It shows the live state of the log map's
// handler (how much of the weight before a change the current site has
// gathered, the target error and the change that would be made) and carries
// the start/stop toggle, "Restart Capturing", "&Apply One Adjustment" and the
// handler's settings in three sections that the appearance flags hide.
// Caption "%0 Log Map Control". The shown values are refreshed on the ticks
// of the shared animation timer while the view is shown, and only after the
// handler announced an update. Registered by registerLogMapControlView().
// Main thread only.
#include "app/calmodel/LogMapHandler.h"
#include "app/calmodel/SiteSelection.h"
#include "app/object_views/MetaModelView.h"
#include "app/views/IObjectView.h"
#include "app/workspace/Views.h"

#include <memory>

class wxChoice;
class wxSizer;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;

namespace korr {

class MetaObjectModelProxy;
namespace gui::wx {
class Button;
class ToggleButton;
} // namespace gui::wx

class LogMapControlView : public MetaModelView,
                          public txcore::IObjectView,
                          public txcore::IObjectModelView
{
public:
    explicit LogMapControlView(wxWindow* parent);
    ~LogMapControlView() override;

    // ---- Texts of the shown values ----
    // Below 1000 in magnitude three significant digits, else three decimals.
    static double roundForDisplay(double value);
    // "0.0" for exactly 0, "+0.000" / "-0.000" for a rounded magnitude below
    // 0.001, else the rounded value.
    static String targetErrorText(double error);
    // "%1 (%2% raw)".
    static String mapAdjustmentText(double change, double percentRaw);
    // "%0 %": the whole percent of the weight before change, at most 100.
    static String capturingText(double siteWeight, double weightBeforeChange);

    LogMapHandler* handler() const { return handler_.get(); }
    vellora::LogMap* logMap() const { return logMap_; }
    // Attaches to the session's model of the log map (the "object" form).
    void attachLogMap(vellora::LogMap* logMap);

    // The appearance flags; a change re-applies the sections.
    void setShowAdvancedControls(bool on) { setFlag(showAdvanced_, on); }
    void setShowTargetControls(bool on) { setFlag(showTarget_, on); }
    void setShowModificationControls(bool on) { setFlag(showModification_, on); }
    void setShowMaximumControls(bool on) { setFlag(showMaximum_, on); }
    bool showAdvancedControls() const { return showAdvanced_; }
    bool showTargetControls() const { return showTarget_; }
    bool showModificationControls() const { return showModification_; }
    bool showMaximumControls() const { return showMaximum_; }
    bool targetingShown() const;
    bool modificationsShown() const;
    bool limitsShown() const;

    // What the start/stop toggle does when pressed.
    void setAutomapping(bool on);
    bool automappingPressed() const;
    // Runs on every tick of the shared timer: the shown values anew when the
    // handler announced an update since the last one.
    void refreshValues();
    bool isDirty() const { return dirty_; }

    // The controls, for tests and the help ids.
    gui::wx::ToggleButton* toggleButton() const { return toggle_; }
    gui::wx::Button* restartButton() const { return restart_; }
    gui::wx::Button* applyButton() const { return apply_; }
    wxStaticText* capturingLabel() const { return capturing_; }
    wxStaticText* targetErrorLabel() const { return targetError_; }
    wxStaticText* mapAdjustmentLabel() const { return mapAdjustment_; }
    wxTextCtrl* targetAccuracyEdit() const { return edits_[0]; }
    wxTextCtrl* weightBeforeChangeEdit() const { return edits_[1]; }
    wxTextCtrl* multiplierEdit() const { return edits_[2]; }
    wxTextCtrl* offsetEdit() const { return edits_[3]; }
    wxTextCtrl* maxAbsolutePositiveEdit() const { return edits_[4]; }
    wxTextCtrl* maxAbsoluteNegativeEdit() const { return edits_[5]; }
    wxTextCtrl* maxPercentPositiveEdit() const { return edits_[6]; }
    wxTextCtrl* maxPercentNegativeEdit() const { return edits_[7]; }
    wxChoice* methodChoice() const { return method_; }

    // ---- MetaModelView ----
    SiteSelection& siteSelection() override { return selection_; }
    void setSiteSelection(const ModelSelection& selection) override;
    bool moveSelectionBy(int, int) override { return false; }
    bool expandSelectionBy(int, int) override { return false; }
    void collapseSelection() override {}
    bool selectToEdge(int, int) override { return false; }
    bool expandSelectionToEdge(int, int) override { return false; }
    void setModel(IMetaObjectModel* model) override;
    IMetaObjectModel* displayModel() override;
    String titleSuffix() const override { return String(" Log Map Control"); }
    void chooseObject() override;
    void resetLogMapCapture() override;

    // ---- AppView ----
    void defineProperties(PropertyModel& model) override;
    void serialize(Archive& archive) override;
    void addContextMenuItems(gui::wx::MenuPopup& menu, txcore::MenuStyle style,
                             wxContextMenuEvent* event) override;
    gui::wx::Icon icon() override;
    void setPageBackground(const wxColour& colour) override { SetBackgroundColour(colour); }
    bool Show(bool show = true) override;

    // ---- IObjectView ----
    void setViewObject(txcore::IViewSession* session, vellora::MetaObject* object) override;
    void setViewModel(txcore::IViewSession* session, IMetaObjectModel* model) override;
    vellora::MetaObject* viewObject() const override;
    // The shown model is going (the session removed it): the view forgets
    // its log map and handler and leaves its page.
    void closeView() override;

private:
    void build();
    void setFlag(bool& flag, bool on);
    void applySectionVisibility();
    void restyleToggle();
    void fillControls();
    void onControlChanged();
    void setEditNumber(int index, double value);

    bool showAdvanced_ = true;
    bool showTarget_ = true;
    bool showModification_ = true;
    bool showMaximum_ = true;
    bool dirty_ = true;
    bool updatingControls_ = false;
    vellora::LogMap* logMap_ = nullptr;
    GuardedPtr<LogMapHandler> handler_;
    SignalConnectionTemporary handlerConnection_;
    SignalConnectionTemporary timerConnection_;

    wxStaticText* capturing_ = nullptr;
    wxStaticText* targetError_ = nullptr;
    wxStaticText* mapAdjustment_ = nullptr;
    wxTextCtrl* edits_[8] = {};
    wxChoice* method_ = nullptr;
    gui::wx::ToggleButton* toggle_ = nullptr;
    gui::wx::Button* restart_ = nullptr;
    gui::wx::Button* apply_ = nullptr;
    wxStaticBoxSizer* automapping_ = nullptr;
    wxStaticBoxSizer* targeting_ = nullptr;
    wxStaticBoxSizer* modifications_ = nullptr;
    wxStaticBoxSizer* limits_ = nullptr;
    wxSizer* outer_ = nullptr;

    SiteSelection selection_;
    std::unique_ptr<MetaObjectModelProxy> proxy_;
};

// Registers "LogMapControlView" with the view registry.
void registerLogMapControlView();

} // namespace korr
