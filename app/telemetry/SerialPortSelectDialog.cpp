/*
 * Lists serial ports in a two-column grid and answers the name or device of the current row. Both
 * constructors end in build, one with the ports of the machine and one with a list from the
 * caller. The dialog owns the model while the grid only points at it, which sets the order of
 * teardown. Preselecting and reading the result both work on the grid's current row.
 */
#include "app/telemetry/SerialPortSelectDialog.h"

#include "app/help/HelpIdRegistry.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/sizer.h>

namespace korr {

namespace gw = gui::wx;

namespace {

std::vector<ComPortEntry> machinePorts()
{
    try {
        return enumerateComPorts();
    } catch (const SerialEnumException&) {
        // The ports cannot be listed: the list stays empty.
        return {};
    }
}

} // namespace

// The two columns show the same fields that selectPort and select compare, name and path, so a
// text read from the grid can be used to find its row again.
SerialPortEnumTraits::SerialPortEnumTraits()
{
    addField(translate("Name")).displayTextFunction = [](const ComPortEntry& e) { return e.name; };
    addField(translate("Device")).displayTextFunction = [](const ComPortEntry& e) {
        return e.path;
    };
}

SerialPortSelectDialog::SerialPortSelectDialog(wxWindow* parent)
    : Dialog(parent, translate("Select Serial Port"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    build(machinePorts());
}

SerialPortSelectDialog::SerialPortSelectDialog(wxWindow* parent,
                                               const std::vector<ComPortEntry>& ports)
    : Dialog(parent, translate("Select Serial Port"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    build(ports);
}

SerialPortSelectDialog::~SerialPortSelectDialog()
{
    // model_ is a member and is destroyed before the base class destroys its child windows.
    // Without this the grid would outlive the model it points at.
    grid_->setModel(nullptr);
}

void SerialPortSelectDialog::build(const std::vector<ComPortEntry>& ports)
{
    model_ = std::make_unique<SerialPortModel>();
    grid_ = new gw::ModelGridAuto(this, wxBORDER_THEME);
    gw::Button* ok = gw::makeOkButton(this);
    gw::Button* cancel = gw::makeCancelButton(this);
    AssignHelpId(*helpIdRegistry.SerialPortSelectDialog.list, grid_);
    AssignHelpId(*helpIdRegistry.SerialPortSelectDialog.okButton, ok);
    AssignHelpId(*helpIdRegistry.SerialPortSelectDialog.cancelButton, cancel);
    const int border = gw::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The grid takes all extra height when the dialog is resized; the button row below keeps its
    // own.
    column->Add(grid_, 1, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    // The model is filled before the grid sees it, so the grid starts with the complete list.
    for (const ComPortEntry& port : ports)
        model_->append(port);

    gw::attachHeaderView(grid_);
    grid_->setModel(model_.get());
    // Activating a row ends the dialog the way OK does, with that row as the result.
    grid_->activated.connect(this, [this](ModelIndex) { accept(); });
    // The size is set explicitly, because SetSizer does not fit the window to its contents.
    SetSize(gw::scaleByDpi(this, 320, 480));
}

// The row is used directly as an index into the model's items, hence the check at both ends; an
// empty list has no valid row. The pointer refers into the model, so use it at once and do not
// keep it across a change of the ports.
const ComPortEntry* SerialPortSelectDialog::current() const
{
    const int row = grid_->currentRow();
    if (row < 0 || row >= model_->count())
        return nullptr;
    return &model_->items()[std::size_t(row)];
}

void SerialPortSelectDialog::selectWhere(const std::function<bool(const ComPortEntry&)>& match)
{
    // Stops at the first match, so of several equal entries the topmost is selected.
    for (int row = 0; row < model_->count(); ++row)
        if (match(model_->items()[std::size_t(row)])) {
            grid_->selectRow(row);
            return;
        }
}

void SerialPortSelectDialog::select(const String& device)
{
    selectWhere([&](const ComPortEntry& e) { return e.path == device; });
}

void SerialPortSelectDialog::selectPort(const String& name)
{
    selectWhere([&](const ComPortEntry& e) { return e.name == name; });
}

String SerialPortSelectDialog::selectedName() const
{
    const ComPortEntry* entry = current();
    // Returns a copy, which stays valid after the dialog and its model are gone.
    return entry ? entry->name : String();
}

String SerialPortSelectDialog::selectedDevice() const
{
    const ComPortEntry* entry = current();
    return entry ? entry->path : String();
}

} // namespace korr
