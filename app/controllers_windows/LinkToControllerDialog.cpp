/*
 * Lets the user choose a device, a value signal and a button signal for one target, and turns the
 * choice into a link when the dialog is accepted. The dialog listens to the selected device:
 * selectDevice adds the listener and releaseDevice removes it, so device_ must be changed through
 * these two. With auto detect on, incoming events fill the controls, and an encoder's button can
 * accept the dialog by itself. The rows of the device choice match names_ by index, and
 * fillDevices rebuilds both when the manager's configuration changes. The last device, the window
 * geometry and the auto detect option are kept in the user settings.
 */
#include "app/controllers_windows/LinkToControllerDialog.h"

#include "app/controllers/ControllerManager.h"
#include "app/controllers_windows/LinkedControllersDialog.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"

#include <wx/button.h>

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace txcore {

namespace {

// The order must match the texts appended to valueType_ in the constructor, because a row number
// is used directly as an index here: row 2, "Jog Wheel", is JogWheel.
const ControllerSignalType kValueTypes[] = {ControllerSignalType::Encoder, ControllerSignalType::CC,
                                            ControllerSignalType::JogWheel};
// Tied to the rows of buttonType_ in the same way. Its row "Encoder" means EncoderButton.
const ControllerSignalType kButtonTypes[] = {ControllerSignalType::EncoderButton,
                                             ControllerSignalType::Button};

// The id and the type below belong together: restoreLastDevice wants both to match.
const korr::String kLastDevice("LinkToControllerDialog/lastDevice");
const korr::String kLastDeviceType("LinkToControllerDialog/lastDeviceType");
const korr::String kGeometry("LinkToControllerDialog/geometry");

// A null or empty text gives a bare line across the full width, as used above the buttons. The
// line takes all the space the label leaves.
wxSizer* divider(wxWindow* parent, const char* text, const char* helpId)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (text && *text) {
        auto* label = new wxStaticText(parent, wxID_ANY, korr::translate(korr::String(text)));
        if (helpId)
            korr::assignHelpId(helpId, label);
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 korr::gui::wx::scaleByDpiValue(parent, 5));
    }
    row->Add(new wxStaticLine(parent), 1, wxALIGN_CENTER_VERTICAL);
    return row;
}

wxSpinCtrl* spin(wxWindow* parent, const char* helpId)
{
    auto* control = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
    // GTK's spin buttons learn their width only once shown.
    control->SetMinSize(wxSize(
        std::max(control->GetBestSize().GetWidth(), korr::gui::wx::scaleByDpiValue(parent, 130)),
        -1));
    korr::assignHelpId(helpId, control);
    return control;
}

// Gives the row of a type in its table, or wxNOT_FOUND for a type of the other table. The array's
// length comes from the template, so a longer table needs no change here.
template <std::size_t N>
int indexOf(const ControllerSignalType (&types)[N], ControllerSignalType type)
{
    for (std::size_t i = 0; i < N; ++i)
        if (types[i] == type)
            return int(i);
    return wxNOT_FOUND;
}

} // namespace

// Builds the controls, connects the events and fills the device list, but leaves choosing a device
// to a posted message. The caller can thus set target, scale and signals first.
LinkToControllerDialog::LinkToControllerDialog(wxWindow* parent, ControllerManager& manager,
                                               korr::UserSettings& settings)
    : Dialog(parent, korr::translate(korr::String("Link to Controller")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "LinkToControllerDialog"),
      manager_(manager), settings_(settings)
{
    const int gap = korr::gui::wx::scaleByDpiValue(this, 5);
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(divider(this, "Link To", "LinkToControllerDialog/linkToDivider"), 0,
                 wxEXPAND | wxALL, gap);

    output_ = new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Output")));
    output_->SetFont(output_->GetFont().Bold());
    korr::assignHelpId("LinkToControllerDialog/linkTo", output_);
    content->Add(output_, 0, wxLEFT | wxRIGHT, gap * 2);

    auto* scaleRow = new wxBoxSizer(wxHORIZONTAL);
    auto* multiplierLabel =
        new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Multiplier")));
    korr::assignHelpId("LinkToControllerDialog/multiplierLabel", multiplierLabel);
    multiplier_ = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxSP_ARROW_KEYS, -65535.0, 65535.0, 1.0, 0.1);
    multiplier_->SetDigits(3);
    korr::assignHelpId("LinkToControllerDialog/multiplier", multiplier_);
    zeroCenter_ = new wxCheckBox(this, wxID_ANY, korr::translate(korr::String("Zero Center")));
    korr::assignHelpId("LinkToControllerDialog/zeroCenter", zeroCenter_);
    scaleRow->Add(multiplierLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    scaleRow->Add(multiplier_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap * 2);
    scaleRow->Add(zeroCenter_, 0, wxALIGN_CENTER_VERTICAL);
    content->Add(scaleRow, 0, wxALL, gap * 2);

    content->Add(divider(this, "Controller", "LinkToControllerDialog/controllerDivider"), 0,
                 wxEXPAND | wxALL, gap);
    auto* grid = new wxFlexGridSizer(5, gap, gap * 2);
    // Column 1 holds the device and type choices, which take up the extra width when the dialog is
    // widened.
    grid->AddGrowableCol(1);
    deviceLabel_ = new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Device")));
    // The registered id, without the blanks the label's id once carried.
    korr::assignHelpId("LinkToControllerDialog/deviceLabel", deviceLabel_);
    deviceChoice_ = new wxChoice(this, wxID_ANY);
    korr::assignHelpId("LinkToControllerDialog/device", deviceChoice_);
    grid->Add(deviceLabel_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(deviceChoice_, 1, wxEXPAND);
    // The device row has just two controls, and the three spacers fill its five columns. Without
    // them the value row would start beside the device choice.
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    grid->AddSpacer(0);

    valueCheck_ = new wxCheckBox(this, wxID_ANY, korr::translate(korr::String("Value")));
    valueCheck_->SetValue(true);
    korr::assignHelpId("LinkToControllerDialog/valueCheckbox", valueCheck_);
    valueType_ = new wxChoice(this, wxID_ANY, wxDefaultPosition,
                              wxSize(korr::gui::wx::scaleByDpiValue(this, 170), -1));
    for (const char* text : {"Encoder", "CC", "Jog Wheel"})
        valueType_->Append(korr::translate(korr::String(text)));
    valueType_->SetSelection(0);
    korr::assignHelpId("LinkToControllerDialog/valueType", valueType_);
    valueIndex_ = spin(this, "LinkToControllerDialog/valueParam");
    auto* valueChannelLabel =
        new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Channel")));
    korr::assignHelpId("LinkToControllerDialog/valueChannelLabel", valueChannelLabel);
    valueChannel_ = spin(this, "LinkToControllerDialog/valueChannel");
    // The list order is the column order. The choice alone expands into the growing column; the
    // others keep their width.
    for (wxWindow* w : std::initializer_list<wxWindow*>{valueCheck_, valueType_, valueIndex_,
                                                        valueChannelLabel, valueChannel_})
        grid->Add(w, 0, wxALIGN_CENTER_VERTICAL | (w == valueType_ ? wxEXPAND : 0));

    buttonCheck_ = new wxCheckBox(this, wxID_ANY, korr::translate(korr::String("Button")));
    buttonCheck_->SetValue(true);
    korr::assignHelpId("LinkToControllerDialog/buttonCheckbox", buttonCheck_);
    buttonType_ = new wxChoice(this, wxID_ANY, wxDefaultPosition,
                               wxSize(korr::gui::wx::scaleByDpiValue(this, 170), -1));
    for (const char* text : {"Encoder", "Button"})
        buttonType_->Append(korr::translate(korr::String(text)));
    buttonType_->SetSelection(0);
    korr::assignHelpId("LinkToControllerDialog/buttonType", buttonType_);
    buttonIndex_ = spin(this, "LinkToControllerDialog/buttonParam");
    auto* buttonChannelLabel =
        new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Channel")));
    korr::assignHelpId("LinkToControllerDialog/buttonChannelLabel", buttonChannelLabel);
    buttonChannel_ = spin(this, "LinkToControllerDialog/buttonChannel");
    for (wxWindow* w : std::initializer_list<wxWindow*>{buttonCheck_, buttonType_, buttonIndex_,
                                                        buttonChannelLabel, buttonChannel_})
        grid->Add(w, 0, wxALIGN_CENTER_VERTICAL | (w == buttonType_ ? wxEXPAND : 0));
    content->Add(grid, 0, wxEXPAND | wxALL, gap * 2);

    autoDetect_ = new wxCheckBox(this, wxID_ANY, korr::translate(korr::String("Auto Detect")));
    // Read here but written back in accept, so cancelling leaves the option as it was.
    autoDetect_->SetValue(settings_.options().controllerAutoDetect);
    korr::assignHelpId("LinkToControllerDialog/autoDetect", autoDetect_);
    content->Add(autoDetect_, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap * 2);

    content->Add(divider(this, "Messages", "LinkToControllerDialog/messagesDivider"), 0,
                 wxEXPAND | wxALL, gap);
    messages_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                               wxSize(-1, korr::gui::wx::scaleByDpiValue(this, 90)),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2);
    korr::assignHelpId("LinkToControllerDialog/messages", messages_);
    content->Add(messages_, 1, wxEXPAND | wxLEFT | wxRIGHT, gap * 2);
    content->Add(divider(this, nullptr, nullptr), 0, wxEXPAND | wxALL, gap);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* manage = new wxButton(this, wxID_ANY, korr::translate(korr::String("Manage...")));
    korr::assignHelpId("LinkToControllerDialog/manageButton", manage);
    auto* ok = new wxButton(this, wxID_OK, korr::translate(korr::String("&Ok")));
    korr::assignHelpId("LinkToControllerDialog/okButton", ok);
    auto* cancel = new wxButton(this, wxID_CANCEL, korr::translate(korr::String("&Cancel")));
    korr::assignHelpId("LinkToControllerDialog/cancelButton", cancel);
    ok->SetDefault();
    buttons->Add(manage, 0);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok, 0, wxRIGHT, gap);
    buttons->Add(cancel, 0);
    content->Add(buttons, 0, wxEXPAND | wxALL, gap * 2);
    SetSizerAndFit(content);

    // wx sends this event for the user's choice and not for SetSelection, so fillDevices and
    // selectDevice can set the row without coming back into onDeviceChosen.
    deviceChoice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onDeviceChosen(); });
    manage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Uses this dialog's parent where there is one, because a child window of this dialog
        // would be destroyed along with it.
        openLinkedControllersDialog(GetParent() ? GetParent() : this, manager_, target_);
    });
    // The lambda holds this, so the destructor has to disconnect it.
    listChanged_ = manager_.configurationChanged.connect([this] { fillDevices(); });
    // The dialog is created with new and its opener keeps no owning pointer, so closing it must
    // also delete it.
    destroyOnClose = true;
    // Comes after SetSizerAndFit, which would otherwise replace the restored size with the fitted
    // one.
    korr::gui::wx::restoreGeometry(*this, settings_, kGeometry);
    fillDevices();
    // The dialog may be destroyed before the message is delivered; the guarded pointer is then
    // null and nothing happens.
    korr::GuardedPtr<LinkToControllerDialog> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        if (LinkToControllerDialog* dialog = self.get())
            dialog->restoreLastDevice();
    }));
}

LinkToControllerDialog::~LinkToControllerDialog()
{
    // Saved first, while the window and its size still exist.
    korr::gui::wx::saveGeometry(*this, settings_, kGeometry);
    listChanged_.disconnect();
    // The manager or others may still hold the device, and it must not go on calling a listener
    // that has been destroyed.
    releaseDevice();
}

// Ends listening before giving up the share, which might be the last one. Without a device it does
// nothing, so callers need not check.
void LinkToControllerDialog::releaseDevice()
{
    if (device_)
        device_->removeListener(this);
    device_.reset();
}

void LinkToControllerDialog::setTarget(const ControllerTarget& target)
{
    target_ = target;
    output_->SetLabel(target.name);
    // The new name may need more or less room than the old label.
    Layout();
}

void LinkToControllerDialog::setZeroCentre(bool on)
{
    zeroCenter_->SetValue(on);
}

void LinkToControllerDialog::setMultiplier(double multiplier)
{
    multiplier_->SetValue(multiplier);
}

// A type that is not in the value table leaves the type row as it is, while index and channel are
// taken over in either case.
void LinkToControllerDialog::setValueSignal(const ControllerSignalID& id)
{
    if (const int i = indexOf(kValueTypes, id.type); i != wxNOT_FOUND)
        valueType_->SetSelection(i);
    valueIndex_->SetValue(id.index);
    valueChannel_->SetValue(id.channel);
}

void LinkToControllerDialog::setButtonSignal(const ControllerSignalID& id)
{
    if (const int i = indexOf(kButtonTypes, id.type); i != wxNOT_FOUND)
        buttonType_->SetSelection(i);
    buttonIndex_->SetValue(id.index);
    buttonChannel_->SetValue(id.channel);
}

// An empty id means no value signal; it results when the box is unticked or no type is selected.
// The spin controls stop at 100, so narrowing to 8 bits for the channel and 16 for the index loses
// nothing.
ControllerSignalID LinkToControllerDialog::valueSignal() const
{
    if (!valueCheck_->GetValue() || valueType_->GetSelection() == wxNOT_FOUND)
        return {};
    return {kValueTypes[valueType_->GetSelection()], std::uint8_t(valueChannel_->GetValue()),
            std::uint16_t(valueIndex_->GetValue())};
}

// Works like valueSignal but through kButtonTypes: row 0 with channel 0 and index 3 gives
// EncoderButton 3.
ControllerSignalID LinkToControllerDialog::buttonSignal() const
{
    if (!buttonCheck_->GetValue() || buttonType_->GetSelection() == wxNOT_FOUND)
        return {};
    return {kButtonTypes[buttonType_->GetSelection()], std::uint8_t(buttonChannel_->GetValue()),
            std::uint16_t(buttonIndex_->GetValue())};
}

// Rebuilds the rows and finds the current device again by name, as its row may have moved. If row
// 0 is unplugged, a device selected in row 1 stays selected in row 0.
void LinkToControllerDialog::fillDevices()
{
    deviceChoice_->Clear();
    names_ = manager_.attachedDevices();
    int selected = wxNOT_FOUND;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        deviceChoice_->Append(names_[i].name);
        if (device_ && names_[i] == device_->name().name)
            selected = int(i);
    }
    // The selected device is no longer attached, or none was selected. The first case must stop
    // the listening, the second does no harm.
    if (selected == wxNOT_FOUND)
        releaseDevice();
    deviceChoice_->SetSelection(selected);
}

// With no stored id, as on first use, the first attached device is taken. A stored device that is
// not attached leaves the selection alone and does not fall back to the first. If several names
// match, the last one wins.
void LinkToControllerDialog::restoreLastDevice()
{
    const korr::String id = settings_.value(kLastDevice).toString();
    const ControllerDeviceType type =
        controllerDeviceTypeFromName(settings_.value(kLastDeviceType).toString());
    const ControllerDeviceName* found = nullptr;
    for (const ControllerDeviceName& name : names_)
        if (name.type == type && name.uniqueId == id)
            found = &name;
    if (id.empty() && !names_.empty())
        found = &names_.front();
    if (found)
        selectDevice(manager_.openDevice(*found));
}

void LinkToControllerDialog::onDeviceChosen()
{
    const int selection = deviceChoice_->GetSelection();
    // No row, or one beyond names_, counts as choosing no device.
    if (selection == wxNOT_FOUND || std::size_t(selection) >= names_.size()) {
        releaseDevice();
        return;
    }
    // Choosing the current device again must not open it a second time.
    if (device_ && device_->name().name == names_[std::size_t(selection)])
        return;
    selectDevice(manager_.openDevice(names_[std::size_t(selection)]));
}

// Moves the dialog to another device in a fixed order: leave the old one, clear its messages, then
// listen to the new one and remember it in the settings.
void LinkToControllerDialog::selectDevice(const std::shared_ptr<ControllerDevice>& device)
{
    // Keeps the message log, and keeps the dialog from being added twice as a listener of the same
    // device.
    if (device == device_)
        return;
    releaseDevice();
    messages_->Clear();
    device_ = device;
    // Replacing a device by null empties the choice and leaves the stored last device unchanged.
    if (!device) {
        deviceChoice_->SetSelection(wxNOT_FOUND);
        return;
    }
    device->addListener(this);
    const ControllerDeviceName name = device->name().name;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name)
            deviceChoice_->SetSelection(int(i));
    // Stored on selection and not in accept, so a dialog that is later cancelled has set it too.
    settings_.setValue(kLastDevice, korr::Variant(name.uniqueId));
    settings_.setValue(kLastDeviceType, korr::Variant(controllerDeviceTypeName(name.type)));
}

// Fills the controls from the event if auto detect is on, then logs it, and may end by accepting
// the dialog. Events are logged with auto detect off as well.
void LinkToControllerDialog::onControllerEvent(ControllerDevice& device,
                                               const ControllerEvent& event)
{
    // Ignores events from a device other than the selected one.
    if (!device_ || &device != device_.get())
        return;
    const ControllerDeviceInfo info = device.name();
    bool acceptNow = false;
    if (autoDetect_->GetValue()) {
        const ControllerSignalID& id = event.id;
        if (isValueSignal(id.type)) {
            setValueSignal(id);
            // Turning an encoder also proposes its own button, if the device has one of that
            // index. With 4 encoder buttons, encoder 2 brings button 2; a CC or jog wheel sets
            // just the value side.
            if (id.type == ControllerSignalType::Encoder && id.index < info.encoderButtons)
                setButtonSignal({ControllerSignalType::EncoderButton, id.channel, id.index});
        } else if (isButtonSignal(id.type)) {
            setButtonSignal(id);
            // An encoder's button names both signals at once, so nothing is left to choose: button
            // 1 sets EncoderButton 1 and Encoder 1 and accepts. A plain Button has no value signal
            // to go with it, so the dialog stays open.
            if (id.type == ControllerSignalType::EncoderButton && id.index < info.encoders) {
                setValueSignal({ControllerSignalType::Encoder, id.channel, id.index});
                acceptNow = true;
            }
        }
    }
    // Has to be asked before the text is appended, since appending moves the end.
    const bool atEnd = messages_->GetInsertionPoint() == messages_->GetLastPosition();
    messages_->AppendText(korr::String("%0 %1 channel %2\n")
                              .arg(controllerSignalTypeName(event.id.type))
                              .arg(korr::String(std::to_string(event.id.index)))
                              .arg(korr::String(std::to_string(event.id.channel))));
    if (atEnd)
        messages_->ShowPosition(messages_->GetLastPosition());
    // Must stay the last step: accepting closes the dialog, which deletes itself on closing, so no
    // member may be used afterwards.
    if (acceptNow)
        accept();
}

// Saves the auto detect option in any case, but touches links just when a device is selected.
// Without one, existing links of the target stay as they are.
void LinkToControllerDialog::accept()
{
    settings_.options().controllerAutoDetect = autoDetect_->GetValue();
    settings_.save();
    // A copy of its own keeps the device for the calls below. A configuration change on the way
    // runs fillDevices, which can reset device_.
    if (const std::shared_ptr<ControllerDevice> device = device_) {
        const ControllerScale scale{multiplier_->GetValue(), zeroCenter_->GetValue()};
        // Old links of the target go first, so that the new one replaces them. In the other order
        // the new link would be removed as well.
        manager_.unlinkTarget(target_);
        manager_.link(device, valueSignal(), buttonSignal(), target_, scale);
        manager_.saveConfiguration();
    }
    Dialog::accept();
}

} // namespace txcore
