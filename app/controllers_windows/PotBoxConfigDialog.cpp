/*
 * Builds a dialog that ties pot box encoders to calibration objects and mirrors the links held by
 * the ControllerManager. Data flows both ways: applyRow turns a row's controls into links and
 * saves them, while loadRow turns a stored link back into control values and a knob position.
 * Session and device changes run through fillObjects, fillDevices and selectDevice, which leave
 * objects_, names_ and device_ in step with the choices on screen. Controller events light an
 * ActivityFade per row, and the shared animation timer dims it until the knob is dark again.
 */
#include "app/controllers_windows/PotBoxConfigDialog.h"

#include "app/controllers/ControllerManager.h"
#include "app/session/Session.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/EncoderKnobRenderer.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Knob.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace txcore {

// The level is worked out from the time since light(), not step by step, so uneven ticks do not
// change how long a glow lasts. With the default times, 200 ms after lighting gives 1.0, 550 ms
// gives (550 - 300) / 500 off full, so 0.5, and 800 ms gives 0.
bool ActivityFade::update(std::int64_t nowMs)
{
    if (level == 0.0)
        return false;
    // The difference is taken modulo 2^32 ms, so a time earlier than litAtMs becomes a huge age
    // and the glow goes dark at once.
    const double t = double(std::uint32_t(nowMs - litAtMs)) / 1000.0 - holdTime;
    if (t < 0.0)
        level = 1.0;
    else if (t >= fadeTime)
        level = 0.0;
    else
        level = std::min(1.0, 1.0 - t / fadeTime);
    // The call that reaches 0 still returns true, so the caller draws the dark state once; later
    // calls return false at the top.
    return true;
}

PotBoxConfigDialog::PotBoxConfigDialog(wxWindow* parent, ControllerManager& manager, Clock clock)
    : Dialog(parent, korr::translate(korr::String("Potbox Configuration")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "PotBoxConfigDialog"),
      manager_(manager), clock_(std::move(clock))
{
    destroyOnClose = true;
    const int gap = korr::gui::wx::scaleByDpiValue(this, 5);
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxBoxSizer(wxHORIZONTAL);
    heading->Add(new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Device"))), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    heading->Add(new wxStaticLine(this), 1, wxALIGN_CENTER_VERTICAL);
    content->Add(heading, 0, wxEXPAND | wxALL, gap);
    auto* deviceRow = new wxBoxSizer(wxHORIZONTAL);
    deviceRow->Add(new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Serial #"))), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    deviceChoice_ = new wxChoice(this, wxID_ANY);
    korr::assignHelpId("PotBoxConfigDialog/devices", deviceChoice_);
    deviceRow->Add(deviceChoice_, 1, wxEXPAND);
    content->Add(deviceRow, 0, wxEXPAND | wxALL, gap * 2);

    auto* grid = new wxGridSizer(2, gap * 2, gap * 2);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        // With no hold time the button's glow starts to fade at the moment it was last lit.
        row.button.holdTime = 0.0;
        row.button.fadeTime = 0.1;
        auto* cell = new wxBoxSizer(wxHORIZONTAL);
        auto* renderer = new korr::gui::gfx::EncoderKnobRenderer;
        // This plain pointer does not own the renderer: the counted pointer given to the knob
        // does. It is kept so that the event and timer handlers can set the highlights directly.
        row.renderer = renderer;
        row.knob =
            new korr::gui::wx::Knob(this, korr::RCPtr<korr::gui::gfx::KnobRenderer>(renderer));
        row.knob->SetMinSize(korr::gui::wx::scaleByDpi(this, 80, 80));
        row.knob->setPosition(0.5);
        cell->Add(row.knob, 0, wxALL, gap);
        auto* fields = new wxBoxSizer(wxVERTICAL);
        row.object = new wxChoice(this, wxID_ANY, wxDefaultPosition,
                                  wxSize(korr::gui::wx::scaleByDpiValue(this, 160), -1));
        fields->Add(row.object, 0, wxEXPAND | wxBOTTOM, gap);
        auto* scaleRow = new wxBoxSizer(wxHORIZONTAL);
        scaleRow->Add(new wxStaticText(this, wxID_ANY, korr::translate(korr::String("Scale"))), 0,
                      wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        row.scale =
            new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, -65535.0, 65535.0, 1.0, 0.1);
        scaleRow->Add(row.scale, 1);
        fields->Add(scaleRow, 0, wxEXPAND | wxBOTTOM, gap);
        row.zeroCenter =
            new wxCheckBox(this, wxID_ANY, korr::translate(korr::String("Zero Center")));
        fields->Add(row.zeroCenter, 0);
        cell->Add(fields, 1, wxEXPAND | wxALL, gap);
        grid->Add(cell, 1, wxEXPAND);
        // The handlers capture this copy by value, because the loop variable is gone by the time
        // they run.
        const int index = int(i);
        row.object->Bind(wxEVT_CHOICE, [this, index](wxCommandEvent&) { applyRow(index); });
        row.scale->Bind(wxEVT_SPINCTRLDOUBLE,
                        [this, index](wxSpinDoubleEvent&) { applyRow(index); });
        row.zeroCenter->Bind(wxEVT_CHECKBOX, [this, index](wxCommandEvent&) { applyRow(index); });
    }
    content->Add(grid, 1, wxEXPAND | wxALL, gap);
    auto* ok = new wxButton(this, wxID_OK, korr::translate(korr::String("OK")));
    korr::assignHelpId("PotBoxConfigDialog/okButton", ok);
    content->Add(ok, 0, wxALIGN_RIGHT | wxALL, gap * 2);
    SetSizerAndFit(content);

    deviceChoice_->Bind(wxEVT_CHOICE,
                        [this](wxCommandEvent&) { selectDevice(deviceChoice_->GetSelection()); });
    connections_.push_back(manager_.configurationChanged.connect([this] { fillDevices(); }));
    connections_.push_back(manager_.linkAdded.connect(
        [this](const std::shared_ptr<ControllerDevice>& device, const ControllerSignalID& id,
               const ControllerTarget&, const ControllerScale&) {
            // The index check comes before loadRow, which uses the index on rows_ unchecked. Links
            // of other devices or other signal types leave the rows alone.
            if (device && device == device_ && isValueSignal(id.type) && id.index < rows_.size())
                loadRow(id.index);
        }));
    connections_.push_back(
        manager_.linkRemoved.connect([this](const std::shared_ptr<ControllerDevice>& device,
                                            const ControllerSignalID& id, const ControllerTarget&) {
            // Only the object falls back to "(none)". Scale and zero centre keep what they show,
            // and applyRow uses them if an object is picked in this row again.
            if (device && device == device_ && id.index < rows_.size() && !loading_)
                rows_[id.index].object->SetSelection(0);
        }));
    if (korr::gui::wx::AnimTimer* timer = korr::gui::wx::AnimTimer::shared())
        connections_.push_back(timer->tick.connect([this] { onAnimTick(); }));
    // This must stay last: it fills the device choice and each row's controls, so all of them have
    // to exist by now.
    setSession(manager_.session());
}

PotBoxConfigDialog::~PotBoxConfigDialog()
{
    // The handlers capture this, so they are cut off before the device is let go and before the
    // members they use are destroyed.
    for (const auto& connection : connections_)
        connection.disconnect();
    release();
}

std::int64_t PotBoxConfigDialog::now() const
{
    // Lighting and fading must read the same clock, since update() subtracts one time from the
    // other.
    if (clock_)
        return clock_();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The order matters: the objects come first, because loadRow looks up a link's object in objects_
// to find the entry to select.
void PotBoxConfigDialog::setSession(Session* session)
{
    session_ = session;
    fillObjects();
    fillDevices();
    // The rows' choices were refilled: they show the links again, also when
    // the box chosen is still the one the rows were loaded for.
    for (int row = 0; row < int(rows_.size()); ++row)
        loadRow(row);
}

// Entry i of each row's choice stands for objects_[i], with null at 0 for "(none)". Modifiers come
// first, then the other parameters, then the options. loadRow and applyRow both rely on this
// match, so list and choices must be filled together.
void PotBoxConfigDialog::fillObjects()
{
    objects_.assign(1, nullptr);
    Session* session = session_.get();
    vellora::Vdf* vdf = session ? session->vdf() : nullptr;
    if (vdf) {
        for (int i = 0; i < vdf->parameterCount(); ++i)
            if (vellora::Parameter* p = vdf->parameterAt(i); p && p->isModifier())
                objects_.push_back(p);
        for (int i = 0; i < vdf->parameterCount(); ++i)
            if (vellora::Parameter* p = vdf->parameterAt(i); p && !p->isModifier())
                objects_.push_back(p);
        vdf->forEachItem([&](vellora::VdfItem& item) {
            if (vellora::Option* option = item.asOption())
                objects_.push_back(option);
        });
    }
    for (Row& row : rows_) {
        row.object->Clear();
        row.object->Append(korr::translate(korr::String("(none)")));
        for (std::size_t i = 1; i < objects_.size(); ++i)
            row.object->Append(objects_[i]->name());
        row.object->SetSelection(0);
    }
}

void PotBoxConfigDialog::fillDevices()
{
    // The selection is read before Clear() loses it, and is kept by position. With entry 1 chosen
    // and only one box left, 1 is out of range and entry 0 is taken; the same happens when nothing
    // was selected.
    const int kept = deviceChoice_->GetSelection();
    deviceChoice_->Clear();
    names_.clear();
    for (const ControllerDeviceName& name : manager_.attachedDevices())
        if (name.type == ControllerDeviceType::KorrPotBox)
            names_.push_back(name);
    for (const ControllerDeviceName& name : names_)
        deviceChoice_->Append(name.name);
    if (names_.empty()) {
        selectDevice(-1);
        return;
    }
    const int selection = kept >= 0 && std::size_t(kept) < names_.size() ? kept : 0;
    deviceChoice_->SetSelection(selection);
    // Setting the selection in code sends no choice event, so the device is selected explicitly.
    selectDevice(selection);
}

void PotBoxConfigDialog::release()
{
    // The device is shared and may outlive this dialog, so the listener is removed before the
    // reference is dropped.
    if (device_)
        device_->removeListener(this);
    device_.reset();
}

void PotBoxConfigDialog::selectDevice(int index)
{
    if (index < 0 || std::size_t(index) >= names_.size()) {
        release();
        return;
    }
    // Keeping an open device spares a reopen when the list is refilled, but the rows are not
    // reloaded on this path; setSession does that itself.
    if (device_ && device_->name().name == names_[std::size_t(index)])
        return;
    release();
    device_ = manager_.openDevice(names_[std::size_t(index)]);
    if (device_)
        device_->addListener(this);
    // This also runs when opening gave no device: the rows then show "(none)" and the default
    // scale, and applyRow does nothing.
    for (int row = 0; row < int(rows_.size()); ++row)
        loadRow(row);
}

// Shows the stored link of one encoder. Without a device or a link, target and scale keep their
// defaults and the knob sits in the middle of -128 to 128.
void PotBoxConfigDialog::loadRow(int index)
{
    Row& row = rows_[std::size_t(index)];
    ControllerTarget target;
    ControllerScale scale;
    const bool linked =
        device_ && manager_.findLink(device_->name().name,
                                     {ControllerSignalType::Encoder, 0, std::uint16_t(index)},
                                     &target, &scale);
    // While this is set, applyRow returns at once, so filling the controls cannot write a link
    // back. It also keeps linkRemoved from resetting the choice.
    loading_ = true;
    int selection = 0;
    vellora::EcuObject* object = nullptr;
    if (linked) {
        Session* session = session_.get();
        target.resolve(session ? session->vdf() : nullptr);
        object = target.resolvedObject();
        // The search starts at 1 to pass over the null entry. An object that is not in the list
        // leaves "(none)" selected, though the knob below still shows its value.
        for (std::size_t i = 1; i < objects_.size(); ++i)
            if (objects_[i] == object)
                selection = int(i);
    }
    row.object->SetSelection(selection);
    row.scale->SetValue(scale.multiplier);
    row.zeroCenter->SetValue(scale.zeroCenter);
    loading_ = false;
    Session* session = session_.get();
    vellora::ICalibration* calibration = session ? session->ecu() : nullptr;
    if (object) {
        vellora::Var minimum, maximum;
        object->viewRange(minimum, maximum, calibration);
        const double low = minimum.isDefined() ? minimum.toDouble() : -128.0;
        const double high = maximum.isDefined() ? maximum.toDouble() : 128.0;
        const vellora::Var value = object->readScaled(vellora::SiteIndex(), calibration);
        row.knob->setRange(low, high);
        // The position is a fraction of the range: from -10 to 30, a value of 0 gives 10 / 40 =
        // 0.25. An empty range would divide by zero, so it gives the middle, as does an undefined
        // value.
        row.knob->setPosition(
            high != low && value.isDefined() ? (value.toDouble() - low) / (high - low) : 0.5);
    } else {
        row.knob->setRange(-128.0, 128.0);
        row.knob->setPosition(0.5);
    }
}

void PotBoxConfigDialog::applyRow(int index)
{
    if (loading_ || !device_)
        return;
    Row& row = rows_[std::size_t(index)];
    const ControllerSignalID encoder{ControllerSignalType::Encoder, 0, std::uint16_t(index)};
    const ControllerSignalID button{ControllerSignalType::EncoderButton, 0, std::uint16_t(index)};
    // The choice is read before the manager is called, because the linkAdded and linkRemoved
    // handlers write to these same controls. Entry 0 and "nothing selected" (-1) both end as null,
    // which unlinks.
    const int selection = row.object->GetSelection();
    vellora::EcuObject* object = selection > 0 && std::size_t(selection) < objects_.size()
                                     ? objects_[std::size_t(selection)]
                                     : nullptr;
    if (object) {
        ControllerTarget target;
        target.assign(object);
        manager_.link(device_, encoder, button, target,
                      {row.scale->GetValue(), row.zeroCenter->GetValue()});
    } else {
        // Both signals are unlinked, as they were linked as a pair; otherwise the push button
        // would stay linked to the old object.
        manager_.unlinkSignal(device_, encoder);
        manager_.unlinkSignal(device_, button);
    }
    manager_.saveConfiguration();
}

void PotBoxConfigDialog::onControllerEvent(ControllerDevice& device, const ControllerEvent& event)
{
    if (&device != device_.get() || event.id.index >= rows_.size())
        return;
    Row& row = rows_[event.id.index];
    // A report without movement does not light the knob.
    if (event.id.type == ControllerSignalType::Encoder && event.delta != 0) {
        row.turn.light(now());
        // The highlight is set here as well as in onAnimTick, so the glow shows without waiting
        // for the next tick.
        row.renderer->pointerHighlight = row.turn.level;
    } else if (event.id.type == ControllerSignalType::EncoderButton && event.pressed != row.held) {
        // Only a change of state gets here, so repeated reports of a held button do nothing. The
        // release lights the glow again, which makes the fade count from the release: 50 ms later
        // it is at half.
        row.held = event.pressed;
        row.button.light(now());
        row.renderer->captionHighlight = row.button.level;
    }
    // The knob's figure is drawn anew only when its canvas is invalidated.
    row.knob->canvas().invalidate();
}

void PotBoxConfigDialog::onAnimTick()
{
    // One time serves all rows, so glows lit together fade together.
    const std::int64_t at = now();
    for (Row& row : rows_) {
        bool changed = false;
        if (row.turn.update(at)) {
            row.renderer->pointerHighlight = row.turn.level;
            changed = true;
        }
        // A held button is not updated, so its glow stays full however long it is down.
        if (!row.held && row.button.update(at)) {
            row.renderer->captionHighlight = row.button.level;
            changed = true;
        }
        if (changed)
            row.knob->canvas().invalidate();
    }
}

} // namespace txcore
