#include "app/simulator_ui/EcuStringsCommand.h"

#include "app/simulator/EcuSimulation.h"
#include "app/simulator_ui/EcuSimStringsDialog.h"
#include "app/views/commands/PlainCommands.h"

#include <wx/app.h>

namespace txcore {

namespace {

// The dialog over the running serial simulator.
class SimulatorStringsDialog : public EcuSimStringsDialog
{
public:
    using EcuSimStringsDialog::EcuSimStringsDialog;

    bool Show(bool show = true) override
    {
        if (show) {
            EcuSimulation* simulation =
                EcuSimulation::existingInstance(EcuSimulation::Mode::Serial);
            setDefinition(simulation ? simulation->definition() : nullptr);
        }
        return EcuSimStringsDialog::Show(show);
    }
};

// The factory this file installs (told from another by its type).
struct StringsFactory
{
    wxWindow* operator()() const
    {
        auto* dialog = new SimulatorStringsDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        dialog->destroyOnClose = true;
        return dialog;
    }
};

} // namespace

std::shared_ptr<void> installEcuStringsCommand()
{
    SingleInstanceWindow& window = ecuSimulatorWindow();
    if (window.available())
        return {};
    window.setFactory(StringsFactory{});
    return std::shared_ptr<void>(nullptr, [&window](void*) {
        SingleInstanceWindow::Factory current = window.setFactory({});
        if (!current.target<StringsFactory>())
            window.setFactory(std::move(current));
    });
}

} // namespace txcore
