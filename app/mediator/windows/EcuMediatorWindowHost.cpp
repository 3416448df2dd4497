#include "app/mediator/windows/EcuMediatorWindowHost.h"

#include "app/help/ContextHelp.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/EcuBaudRateDialog.h"
#include "gui/windows/ModalLoop.h"

#include <wx/toplevel.h>

namespace txcore {

namespace {

// The help topic of the page on ECU connections.
constexpr int kConnectionHelpTopic = 1;

} // namespace

std::optional<std::uint32_t> chooseBaudRate(wxWindow* over, std::uint32_t current)
{
    // The window that asks is a progress dialog, which closes itself when
    // its run ends, taking its child windows with it: the dialog belongs to
    // the window below it, and only shows centred on it.
    wxWindow* owner = over && over->GetParent() ? wxGetTopLevelParent(over->GetParent()) : nullptr;
    EcuBaudRateDialog dialog(owner);
    if (over) {
        const wxRect asking = over->GetScreenRect();
        const wxSize size = dialog.GetSize();
        dialog.Move(asking.x + (asking.width - size.x) / 2,
                    asking.y + (asking.height - size.y) / 2);
    }
    dialog.setRate(current);
    const int answer =
        korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); });
    if (answer != dialog.okId)
        return std::nullopt;
    // A field left empty reads as 0: that is no rate to run a line at.
    const unsigned int rate = dialog.customRate();
    if (rate == 0)
        return std::nullopt;
    return rate;
}

EcuMediatorWindowHost::EcuMediatorWindowHost(std::function<EcuMediator*()> mediator)
    : mediator_(std::move(mediator))
{}

void EcuMediatorWindowHost::verifyCalibration()
{
    if (EcuMediator* mediator = mediator_ ? mediator_() : nullptr)
        (void)mediator->verifyCalibration();
}

void EcuMediatorWindowHost::detectBaudRate()
{
    if (EcuMediator* mediator = mediator_ ? mediator_() : nullptr)
        mediator->detectBaudRate();
}

void EcuMediatorWindowHost::setBaudRate(wxWindow* parent)
{
    EcuMediator* mediator = mediator_ ? mediator_() : nullptr;
    if (!mediator)
        return;
    const std::optional<std::uint32_t> rate = chooseBaudRate(parent, mediator->currentBaudRate());
    // The dialog's modal loop may have outlived the mediator.
    mediator = mediator_();
    if (rate && mediator)
        mediator->changeBaudRate(*rate);
}

void EcuMediatorWindowHost::showBaudRateHelp()
{
    (void)korr::showContextHelp(kConnectionHelpTopic);
}

} // namespace txcore
