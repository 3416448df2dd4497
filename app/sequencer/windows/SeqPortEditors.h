#pragma once
// The port steps' editors that are windows, and the services that give them
// to the property page: CanPortComboBox, the list of the CAN adapters present
// when it is made (read-only, one row per adapter, its name shown), which
// emits `changed` with the identity of each valid row that becomes current;
// the serial device name's edit with its "..." button, which opens "Select
// Serial Port" on the port of the edit's text and, on OK, takes the chosen
// port's device.
//
// The combo box opens on the row of the property's current adapter (the
// same kind and device), so that the page shows what the step holds; a
// blank or absent identity selects no row. Main thread only.
#include "app/ports/CanPortIDModel.h"
#include "app/sequencer/SeqPortProperties.h"
#include "core/foundation/signals/Signal.h"
#include "core/runtime/system/ComPorts.h"
#include "gui/controls/ModelComboBox.h"

#include <functional>
#include <memory>
#include <vector>

namespace txcore {

class CanPortComboBox : public korr::gui::wx::ModelComboBox
{
public:
    // `style` adds to the read-only style (a grid cell's editor has no border).
    CanPortComboBox(wxWindow* parent, const std::vector<korr::CanPortID>& ports, long style = 0);
    ~CanPortComboBox() override;

    korr::CanPortIDModel& ports() { return *model_; }
    // The row of the same adapter becomes current (none: no row), without
    // emitting `changed`.
    void selectIdentity(const korr::CanPortID& id);

    korr::Signal<const korr::CanPortID&> changed;

protected:
    void onCurrentChanged(const korr::ModelIndex& index) override;

private:
    std::unique_ptr<korr::CanPortIDModel> model_;
    bool selecting_ = false;
};

// The services of the sequencer view: the default adapters and ports, these
// editors, and the comms monitor that `monitor` gives (none when empty).
class SeqWindowPortServices : public SeqPortServices
{
public:
    explicit SeqWindowPortServices(std::function<std::shared_ptr<korr::CaptureSink>()> monitor = {})
        : monitor_(std::move(monitor))
    {}

    std::shared_ptr<korr::CaptureSink> commsMonitor() override;
    wxWindow* makeCanPortEditor(wxWindow* parent, int style, const korr::CanPortID& current,
                                std::function<void(const korr::CanPortID&)> choose) override;
    wxWindow* makeSerialPortEditor(wxWindow* parent, int style, const korr::String& current,
                                   std::function<void(const korr::String&)> commit) override;

    // The serial ports "Select Serial Port" lists: the machine's unless set.
    void setSerialPortList(std::function<std::vector<korr::ComPortEntry>()> list)
    {
        serialPorts_ = std::move(list);
    }

private:
    std::function<std::shared_ptr<korr::CaptureSink>()> monitor_;
    std::function<std::vector<korr::ComPortEntry>()> serialPorts_;
};

} // namespace txcore
