#pragma once
// korr::SerialPortSelectDialog: "Select Serial Port", the pick of one of the
// machine's serial ports: a list of their names and devices (sortable by
// either column), OK and Cancel; a double click or Enter on a row is OK.
// The list is filled from enumerateComPorts once, in the constructor; when
// the ports cannot be listed it stays empty. With no current row the
// selected name and device are empty. Modal, main thread only.
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "core/runtime/system/ComPorts.h"
#include "gui/widgets/Dialog.h"

#include <memory>
#include <vector>

namespace korr {

namespace gui::wx {
class Button;
class ModelGridAuto;
} // namespace gui::wx

struct SerialPortEnumTraits : FieldTraits<ComPortEntry>
{
    SerialPortEnumTraits();
};

using SerialPortModel = DequeModel<ComPortEntry, SerialPortEnumTraits>;

class SerialPortSelectDialog : public gui::wx::Dialog
{
public:
    explicit SerialPortSelectDialog(wxWindow* parent);
    // Over the given ports instead of the machine's.
    SerialPortSelectDialog(wxWindow* parent, const std::vector<ComPortEntry>& ports);
    ~SerialPortSelectDialog() override;

    // The first row whose device is exactly `device` becomes current; none
    // leaves the current row as it is.
    void select(const String& device);
    // The same by the port's name (as the sequencer's port fields keep it).
    void selectPort(const String& name);
    // The current row's name and device; empty without a current row.
    String selectedName() const;
    String selectedDevice() const;
    String selectedPort() const { return selectedName(); }

    SerialPortModel& ports() const { return *model_; }
    gui::wx::ModelGridAuto* grid() const { return grid_; }

private:
    void build(const std::vector<ComPortEntry>& ports);
    void selectWhere(const std::function<bool(const ComPortEntry&)>& match);
    const ComPortEntry* current() const;

    std::unique_ptr<SerialPortModel> model_;
    gui::wx::ModelGridAuto* grid_ = nullptr;
};

} // namespace korr
