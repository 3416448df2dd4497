#pragma once
// "Live Trim Control": one virtual pot-box channel per modifier of the
// session's definition, side by side (three wide at least, scrolling
// horizontally beyond), rebuilt when the session or its definition changes
// and kept when the same definition is set again. A channel shows the
// modifier with a knob, its value, steps of 1 and 10 ("<", ">", "<<",
// ">>"), "&Program" (the modifier folded into its map) and "Link..." (a
// controller through the link dialog, or the mouse wheel: then the wheel
// steps that channel anywhere in the program and a middle-button release
// programs it, until it is unlinked or another channel takes the wheel).
// Main thread only.
#include "app/controllers/ControllerModel.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/ScrolledWindow.h"
#include "gui/windows/Frame.h"

#include <memory>
#include <vector>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace vellora {
class Parameter;
class Vdf;
} // namespace vellora

namespace korr {
class EcuObjectDAQ;
namespace gui::wx {
class Knob;
}
} // namespace korr

namespace txcore {

class LiveTrimControlPanel;
class Session;

// Wheel rotation into whole steps of the wheel's delta; the rest is kept
// (toward zero) for the next event.
class WheelSteps
{
public:
    int add(int rotation, int delta);
    int rest() const { return rest_; }
    void clear() { rest_ = 0; }

private:
    int rest_ = 0;
};

class VirtualPotBoxChannel : public korr::gui::wx::Panel
{
public:
    VirtualPotBoxChannel(wxWindow* parent, Session& session, vellora::Parameter& modifier,
                         LiveTrimControlPanel* owner);
    ~VirtualPotBoxChannel() override;

    vellora::Parameter* modifier() const { return modifier_.get(); }
    void stepBy(int steps);
    void onTextEntered(const korr::String& text);
    void onKnobChanged();
    void refresh();
    void program();
    void toggleLink();
    void showLinkText(bool linked);

    korr::gui::wx::Knob* knob() const { return knob_; }
    wxTextCtrl* valueEdit() const { return edit_; }
    wxButton* stepButton(int steps) const;
    wxButton* programButton() const { return program_; }
    wxButton* linkButton() const { return link_; }

private:
    void onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes);
    void showValueText();
    ControllerTarget target() const;

    korr::GuardedPtr<Session> session_;
    korr::GuardedPtr<vellora::Parameter> modifier_;
    LiveTrimControlPanel* owner_ = nullptr;
    std::unique_ptr<korr::EcuObjectDAQ> daq_;
    korr::SignalConnectionTemporary changed_;
    korr::SignalConnectionTemporary volatileChanged_;
    korr::gui::wx::Knob* knob_ = nullptr;
    wxTextCtrl* edit_ = nullptr;
    std::vector<std::pair<int, wxButton*>> steps_;
    wxButton* program_ = nullptr;
    wxButton* link_ = nullptr;
};

// "Link": to a pot box (enabled only with one attached), to a controller or
// to the mouse wheel.
class VirtualPotBoxLinkDialog : public korr::gui::wx::Dialog
{
public:
    VirtualPotBoxLinkDialog(wxWindow* parent, bool potBoxAttached);
    wxButton* potBoxButton() const { return potBox_; }
    wxButton* controllerButton() const { return controller_; }
    wxButton* wheelButton() const { return wheel_; }

private:
    wxButton* potBox_ = nullptr;
    wxButton* controller_ = nullptr;
    wxButton* wheel_ = nullptr;
};

class LiveTrimControlPanel : public korr::gui::wx::ScrolledWindow
{
public:
    LiveTrimControlPanel(wxWindow* parent, Session& session);
    ~LiveTrimControlPanel() override;

    const std::vector<VirtualPotBoxChannel*>& channels() const { return channels_; }
    wxStaticText* emptyLabel() const { return empty_; }
    wxSize minimumSize() const { return minimum_; }

    // The link dialog, then a controller link or the wheel.
    void chooseLink(VirtualPotBoxChannel& channel);
    void linkWheel(VirtualPotBoxChannel& channel);
    void unlinkWheel(VirtualPotBoxChannel& channel);
    VirtualPotBoxChannel* wheelChannel() const { return wheelChannel_; }
    // The application's events while the wheel is linked: -1 to let one
    // go on, 1 when it was taken.
    int filterEvent(wxEvent& event);

private:
    Session& session_;
    std::vector<VirtualPotBoxChannel*> channels_;
    wxStaticText* empty_ = nullptr;
    VirtualPotBoxChannel* wheelChannel_ = nullptr;
    WheelSteps wheel_;
    korr::gui::wx::EventFilterEntry filter_;
    bool filtering_ = false;
    wxSize minimum_;
};

class LiveTrimControlFrame : public korr::gui::wx::Frame
{
public:
    explicit LiveTrimControlFrame(wxWindow* parent);
    ~LiveTrimControlFrame() override;

    void onSessionChanged(Session* session);
    // Follows the sessions the signal announces.
    void follow(korr::Signal<Session*>& sessionChanged);
    void rebuildPanel();
    LiveTrimControlPanel* panel() const { return panel_; }

private:
    Session* session_ = nullptr;
    korr::GuardedPtr<vellora::Vdf> definition_;
    korr::SignalConnectionTemporary reset_;
    korr::SignalConnectionTemporary sessionLink_;
    wxSizer* sizer_ = nullptr;
    LiveTrimControlPanel* panel_ = nullptr;
};

} // namespace txcore
