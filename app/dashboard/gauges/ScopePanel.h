#pragma once
// ScopePanel: the workspace view "Scope", a dashboard view that plots ECU
// parameters against time in its Scope widget (its only child). It owns the
// channel list through the widget, publishes the settings as properties,
// saves the channels with the work page's layout, feeds the live values of
// its channels' parameters into the widget (ScopeParamModel) while it is
// shown, and answers the script calls Scope.putData and Scope.clear.
//
// Properties: "parameter" (the first channel's; setting it takes the
// parameter's display range, else its value range, as that channel's
// limits), "amplitude", "offset", "minimum" and "maximum" (the first
// channel's limits; their range is the first channel's parameter's, none
// without one), "time_per_division", "draw_axes", "draw_legend",
// "axis_font_size" (the axis labels' point size; no default, a new scope
// takes the window font's) and "scope_type". Without channels "parameter"
// changes nothing and reads empty, "minimum" and "maximum" read 0 and 1.
//
// Saved form: the element "channels" with one "channel" per channel, keys
// "param", "id", "min", "min_t", "max", "max_t", "percent_mul",
// "percent_offset", "draw_axis", "axis_column", "colour". Loading resolves
// each channel's parameter in the session's definition; a parameter that is
// not there leaves its channel in place without one (it draws nothing). At
// most kMaxChannels channels are read; loaded channels get new ids. The
// binary archive stores the properties only.
//
// A sample for a channel the scope does not have only advances the time
// base; a hidden view takes no live values but keeps its data. The title is
// "<first channel's parameter> : Scope", or "Scope" without one. Main
// thread only.
#include "app/dashboard/gauges/Scope.h"
#include "app/dashboard/gauges/ScopeParamModel.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/ViewKinds.h"
#include "core/foundation/base/GuardedObject.h"

#include <vector>

namespace korr {
template <class T>
class VdfObjectModel;
}

namespace txcore {

class ScopeConfigDialog;

class ScopePanel : public AppViewPanel, public IScopeScriptView, public IGaugeView
{
public:
    // The most channels a saved layout gives a scope.
    static constexpr std::size_t kMaxChannels = 64;

    explicit ScopePanel(wxWindow* parent);
    ~ScopePanel() override;

    Scope* scope() const { return scope_; }
    ScopeParamModel& parameterModel() { return model_; }
    // The open configuration dialog, or null.
    ScopeConfigDialog* configDialog() const { return dialog_.get(); }
    // The widget's channels, replaced as a whole; the parameter rows follow.
    void setChannels(const std::vector<ScopeChannelInfo>& channels);
    const std::vector<ScopeChannelInfo>& channels() const { return scope_->channels(); }
    // The range of "minimum" and "maximum": the first channel's parameter's
    // lower end and its width; 0 and 0 (a plain number) without one.
    static void limitsRange(const std::vector<ScopeChannelInfo>& channels, double& low,
                            double& span);
    // The parameters the "Channel" property and the dialog offer.
    korr::AbstractMetaObjectListModel* parameterChoices() const;

    void putData(unsigned channel, std::uint64_t micros, const vellora::Var& value);
    void clear();

    // The properties' accessors.
    korr::TMetaObjectID<vellora::Parameter> parameter() const;
    void setParameterId(const korr::TMetaObjectID<vellora::Parameter>& id);
    double amplitude() const { return amplitude_; }
    void setAmplitude(double amplitude);
    double offset() const { return offset_; }
    void setOffset(double offset);
    double minimum() const;
    void setMinimum(double value);
    double maximum() const;
    void setMaximum(double value);
    double timePerDivision() const { return scope_->timePerDivision(); }
    void setTimePerDivision(double milliseconds);
    bool drawAxes() const { return scope_->drawAxes(); }
    void setDrawAxes(bool on);
    bool drawLegend() const { return scope_->drawLegend(); }
    void setDrawLegend(bool on);
    unsigned axisFontSize() const;
    void setAxisFontSize(unsigned points);
    ScopeType scopeType() const { return scope_->scopeType(); }
    void setScopeType(ScopeType type);

    // IScopeScriptView
    void clearScope() override { clear(); }
    void putData(std::int32_t channel, std::uint64_t timestamp, const vellora::Var& value) override;
    // IGaugeView: the channel a new scope is made for.
    void setParameter(vellora::Parameter* parameter) override;

    // wxWindow
    bool Show(bool show = true) override;

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectReferencedObjects(ViewObjectList& list) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour&) override {}
    void refresh() override;
    // Opens the configuration dialog beside the view (one while it lives).
    void configure() override;
    void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab) override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;

private:
    void propertiesChanged();
    void applyZoom();
    void rebuildRows();
    void onRowValue(int row, std::uint64_t micros, const vellora::Var& value);
    vellora::Vdf* definition() const;

    Scope* scope_ = nullptr;
    double amplitude_ = 1.0;
    double offset_ = 0.0;
    ScopeParamModel model_;
    // The channel of each parameter row.
    std::vector<unsigned> rowChannels_;
    korr::RCPtr<korr::VdfObjectModel<vellora::Parameter>> choices_;
    korr::GuardedPtr<ScopeConfigDialog> dialog_;
};

// Registers "ScopePanel" with the view registry.
void registerScopePanel();

} // namespace txcore
