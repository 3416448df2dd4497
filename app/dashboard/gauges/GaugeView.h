#pragma once
// GaugeView: the base of the dashboard gauges, workspace views that show the
// live value of one ECU parameter, their input. It draws nothing and owns no
// value pipeline (each gauge owns a ParameterHandler, which it gives
// parameterLinkHolder() as its session); it supplies what the gauges share:
// the caption button "dock_dotdotdot.png" that starts the object selection
// ("Pick Channel"), the hook that tells a gauge of the ECU's comms-status
// changes, the gauge's object made the session's current object when the
// gauge takes the focus, the focus taken on a left press (so that the view
// commands reach the gauge clicked on), left presses passed on to the view's
// docked window (the event goes on to the other handlers too), and the test
// whether the session's ECU delivers live values.
//
// A null session keeps the ECU and its connection; giving the same session
// again reconnects to its ECU once. The ECU is watched: once it has gone
// isLive() is false and no notification arrives. Main thread only.
#include "app/calmodel/MetaObjectID.h"
#include "app/live_data/ParameterLink.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/ViewKinds.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"

#include <vector>

namespace vellora {
class Ecu;
class Parameter;
} // namespace vellora

namespace txcore {

class Session;

class GaugeView : public AppViewPanel, public IGaugeView
{
public:
    using CaptionButtons = std::vector<korr::RCPtr<korr::RCObject>>;

    explicit GaugeView(wxWindow* parent);
    ~GaugeView() override;

    // The gauge's own caption buttons appended to the list: the object
    // selection while canSelectObject().
    virtual void addCaptionButtons(CaptionButtons& list);
    // "Pick Channel" for the session, the input's object preselected; a
    // parameter chosen becomes the input. The view takes the focus anyway.
    virtual void selectObject();
    virtual bool canSelectObject() { return true; }
    virtual void setInput(const korr::TMetaObjectID<vellora::Parameter>& input) = 0;
    virtual korr::TMetaObjectID<vellora::Parameter> input() = 0;
    // The ECU's comms status changed: gauges mark their drawing stale.
    virtual void onCommsStatusChanged() {}

    // The id of the object, marked resolved, as the input.
    void setInputObject(vellora::Parameter* parameter);
    // IGaugeView: the channel a new gauge is made for (the view catalogue).
    void setParameter(vellora::Parameter* parameter) override { setInputObject(parameter); }
    // The session's ECU still lives and delivers live values.
    bool isLive() const;
    vellora::Ecu* ecu() const { return ecu_.get(); }
    // The session as the live-data link's holder of ECU, definition and
    // calibration (for the gauge's ParameterHandler).
    IParameterLinkHolder* parameterLinkHolder() { return &holder_; }

    // AppView
    void setSession(IViewSession* session) override;
    // The input's parameter and those behind it.
    void collectReferencedObjects(ViewObjectList& list) override;
    // The gauge's input parameter.
    void collectObjects(ViewObjectList& list) override;
    // The view's own part, as every view stores it.
    void serialize(korr::Archive& archive) override;
    void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab) override;
    void onViewFocused() override;

    // A left press at a screen position: the docked window may start moving.
    virtual void forwardMousePress(int button, const wxPoint& screenPosition);

private:
    class Holder : public IParameterLinkHolder
    {
    public:
        vellora::Ecu* linkEcu() const override;
        vellora::Vdf* linkDefinition() const override;
        vellora::ICalibration* linkCalibration() const override;
        korr::Model* linkParameterModel() override;
        korr::GuardedPtr<Session> session;
    };

    void onLeftDown(wxMouseEvent& event);

    korr::GuardedPtr<vellora::Ecu> ecu_;
    korr::SignalConnectionTemporary commsConnection_;
    Holder holder_;
};

} // namespace txcore
