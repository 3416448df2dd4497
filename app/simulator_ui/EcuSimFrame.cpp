#include "app/simulator_ui/EcuSimFrame.h"

#include "app/frame/AppMainFrame.h"
#include "app/simulator/SimInterfaces.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>
#include <optional>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/sizer.h>

namespace txcore {

namespace wxk = korr::gui::wx;

EcuSimFrameImpl::EcuSimFrameImpl(wxWindow* parent, EcuSimKind kind, const korr::String& title,
                                 EcuSimPanelServices services)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT, "frame")
{
    panel_ = new EcuSimPanel(this, kind, std::move(services));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel_, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    panel_->fitToDisplay(*this);
    // Beside the main frame, not over the map the user works on.
    if (parent) {
        const wxWindow* main = wxGetTopLevelParent(parent);
        const int index = wxDisplay::GetFromWindow(main);
        const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
        SetPosition(simulatorWindowPlace(area, main->GetScreenRect(), GetSize()));
    }
    Bind(wxEVT_CLOSE_WINDOW, &EcuSimFrameImpl::onClose, this);
}

wxPoint simulatorWindowPlace(const wxRect& area, const wxRect& main, const wxSize& size)
{
    const auto within = [](int at, int low, int length, int room) {
        return std::max(low, std::min(at, low + room - length));
    };
    const int top = within(main.GetTop(), area.GetTop(), size.GetHeight(), area.GetHeight());
    if (area.GetRight() - main.GetRight() >= size.GetWidth())
        return {main.GetRight() + 1, top};
    if (main.GetLeft() - area.GetLeft() >= size.GetWidth())
        return {main.GetLeft() - size.GetWidth(), top};
    return {std::max(area.GetLeft(), area.GetRight() + 1 - size.GetWidth()),
            std::max(area.GetTop(), area.GetBottom() + 1 - size.GetHeight())};
}

void EcuSimFrameImpl::onClose(wxCloseEvent& event)
{
    panel_->detachTick();
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    event.Veto();
    if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top != this)
        top->SetFocus();
    Hide();
}

EcuSimFrame::EcuSimFrame(wxWindow* parent, EcuSimPanelServices services)
    : EcuSimFrameImpl(parent, EcuSimKind::Serial,
                      korr::translate("ECU Simulator - %1").arg(wxk::appName()),
                      std::move(services))
{}

void EcuSimFrame::loadDefinition()
{
    // The port settings changed: a serial window takes the port's unit.
    panel()->state().takePortEcu();
    panel()->loadDefinition();
}

EthernetEcuSimFrame::EthernetEcuSimFrame(wxWindow* parent, EcuSimPanelServices services)
    : EcuSimFrameImpl(parent, EcuSimKind::Ethernet,
                      korr::translate("ETHERNET ECU Simulator - %1").arg(wxk::appName()),
                      std::move(services))
{}

EcuSimFrame* showEcuSimulator()
{
    return dynamic_cast<EcuSimFrame*>(ecuSimulatorWindow().show());
}

EthernetEcuSimFrame* showEthernetEcuSimulator()
{
    return dynamic_cast<EthernetEcuSimFrame*>(ethernetEcuSimulatorWindow().show());
}

namespace {

// The windows float on the program's main frame (the application's top
// window may still be the splash, which goes with its children).
wxWindow* mainWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<AppMainFrame*>(window); frame && !frame->IsBeingDeleted())
            return frame;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

class WindowFront : public ISimulatorFront
{
public:
    void showAndRun(EcuSimulation&) override
    {
        EcuSimFrame* frame = showEcuSimulator();
        if (frame && !frame->panel()->isEngineRunning())
            frame->panel()->toggleRunning();
    }
};

class BoxMessageSink : public ISimMessageSink
{
public:
    void showMessage(const korr::String& text) override { wxk::showError(text, wxOK); }
};

struct Registered
{
    std::optional<simhooks::FrontHook::Scope> front;
    std::optional<simhooks::MessageSinkHook::Scope> sink;
    SingleInstanceWindow::Factory serial;
    SingleInstanceWindow::Factory ethernet;

    ~Registered()
    {
        ecuSimulatorWindow().setFactory(std::move(serial));
        ethernetEcuSimulatorWindow().setFactory(std::move(ethernet));
        for (wxWindow* window :
             {ecuSimulatorWindow().window(), ethernetEcuSimulatorWindow().window()})
            if (window)
                window->Destroy();
    }
};

} // namespace

std::shared_ptr<void> registerEcuSimulatorWindows(EcuSimPanelServices services)
{
    auto registered = std::make_shared<Registered>();
    registered->serial = ecuSimulatorWindow().setFactory(
        [services]() -> wxWindow* { return new EcuSimFrame(mainWindow(), services); });
    registered->ethernet = ethernetEcuSimulatorWindow().setFactory(
        [services]() -> wxWindow* { return new EthernetEcuSimFrame(mainWindow(), services); });
    registered->front.emplace(std::make_shared<WindowFront>());
    registered->sink.emplace(std::make_shared<BoxMessageSink>());
    return registered;
}

} // namespace txcore
