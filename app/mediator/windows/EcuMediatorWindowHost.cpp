#include "app/mediator/windows/EcuMediatorWindowHost.h"

#include "app/help/ContextHelp.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/windows/EcuBaudRateDialog.h"
#include "gui/windows/ModalLoop.h"

namespace txcore {

namespace {

// The help topic of the page on ECU connections.
constexpr int kConnectionHelpTopic = 1;

} // namespace

std::optional<std::uint32_t> chooseBaudRate(wxWindow* parent, std::uint32_t current)
{
    EcuBaudRateDialog dialog(parent);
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
