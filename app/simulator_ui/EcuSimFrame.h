#pragma once
// The simulator windows: a floating tool frame over the application's top
// window holding one EcuSimPanel, serial ("ECU Simulator - <product>") or
// Ethernet ("ETHERNET ECU Simulator - <product>"). Closing a window the user
// may keep hides it: its waveforms stop, the engine runs on, and asking for
// it again shows the same window. A close that cannot be vetoed destroys it.
//
// registerEcuSimulatorWindows fills, for the life of what it returns, the
// simulator commands' window factories, the simulator's front (the
// "Simulator" port shows the serial window and runs it when stopped) and its
// message sink. Main thread only.
#include "app/simulator_ui/EcuSimPanel.h"
#include "core/foundation/base/GuardedObject.h"

#include <memory>
#include <wx/frame.h>

namespace txcore {

class EcuSimFrameImpl : public wxFrame, public korr::GuardedObject
{
public:
    EcuSimFrameImpl(wxWindow* parent, EcuSimKind kind, const korr::String& title,
                    EcuSimPanelServices services);
    EcuSimPanel* panel() const { return panel_; }

private:
    void onClose(wxCloseEvent& event);

    EcuSimPanel* panel_ = nullptr;
};

class EcuSimFrame : public EcuSimFrameImpl, public IEcuSimulatorDefinitionReload
{
public:
    EcuSimFrame(wxWindow* parent, EcuSimPanelServices services);
    void loadDefinition() override;
};

class EthernetEcuSimFrame : public EcuSimFrameImpl
{
public:
    EthernetEcuSimFrame(wxWindow* parent, EcuSimPanelServices services);
};

// The window of the kind, made when none lives, shown; null while no windows
// are registered.
EcuSimFrame* showEcuSimulator();
EthernetEcuSimFrame* showEthernetEcuSimulator();

// Where a simulator window of `size` opens beside the main frame at `main`
// on a display whose client area is `area`: right of the frame where the
// display has room, else left of it, level with its top; where neither side
// has room, in the display's bottom-right corner, over the frame's docked
// tool windows rather than over the document in its middle. Always within
// the area as far as the size allows.
wxPoint simulatorWindowPlace(const wxRect& area, const wxRect& main, const wxSize& size);

// Installs the windows; they go when the returned holder goes.
std::shared_ptr<void> registerEcuSimulatorWindows(EcuSimPanelServices services);

} // namespace txcore
