/*
 * Builds a floating window with one channel per modifier of the session's definition. The frame
 * listens for session and definition changes and replaces its panel; the panel creates the
 * channels and decides which one holds the mouse wheel. A channel's knob, text field and step
 * buttons all write to the same modifier, and the ECU's change signals lead back to the channel to
 * update knob and text. While a channel holds the wheel, an application-wide event filter turns
 * wheel rotation into steps for it through WheelSteps.
 */
#include "app/controllers_windows/LiveTrimControl.h"

#include "app/controllers/ControllerManager.h"
#include "app/frame/AppMainFrame.h"
#include "app/help/ContextHelp.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/EcuObjectDAQ.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "core/ports/HidPort.h"
#include "core/ports/ZSBDevice.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/EncoderKnobRenderer.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Knob.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace txcore {

namespace {

constexpr std::uint8_t kRawWrite = 2;
constexpr int kLinkToMenuId = 6000;

int answer(korr::DialogAnswer a)
{
    return int(a);
}

// The modifier's range, for the knob: its minimum and maximum, else its
// display range.
std::pair<double, double> rangeOf(vellora::Parameter& modifier, vellora::ICalibration* calibration)
{
    vellora::Var minimum = modifier.minimum(calibration);
    vellora::Var maximum = modifier.maximum(calibration);
    // One missing limit is enough to ask for the display range, and both values are handed over
    // for it.
    if (minimum.isUndefined() || maximum.isUndefined())
        modifier.viewRange(minimum, maximum, calibration);
    double low = minimum.isDefined() ? minimum.toDouble() : 0.0;
    double high = maximum.isDefined() ? maximum.toDouble() : 1.0;
    // Callers divide by high - low, so an empty or non-finite range becomes 0 to 1; limits of 5
    // and 5, for instance, are replaced. A range with low above high passes as it is and turns the
    // knob's direction round: from 10 to 0, position 0.25 means 7.5.
    if (!std::isfinite(low) || !std::isfinite(high) || low == high) {
        low = 0.0;
        high = 1.0;
    }
    return {low, high};
}

// Gives null when the image does not load; callers then lay out their text without an icon.
wxStaticBitmap* infoIcon(wxWindow* parent)
{
    const wxBitmap bitmap = korr::gui::wx::loadBitmap("info.png");
    return bitmap.IsOk() ? new wxStaticBitmap(parent, wxID_ANY, bitmap) : nullptr;
}

bool potBoxAttached()
{
    return !korr::potBoxSerials().empty();
}

} // namespace

// ---- WheelSteps ----

int WheelSteps::add(int rotation, int delta)
{
    // Collects rotation until it makes whole notches and carries the remainder to the next call.
    // With a delta of 120, three events of 50 leave 50, then 100, then give one step and leave 30.
    // A delta of zero or less would make the division below meaningless and is ignored.
    if (delta <= 0)
        return 0;
    // Rotations stay small; the sum is held so that no run of events can
    // overflow it.
    const long long sum = std::clamp<long long>((long long)rest_ + rotation,
                                                -(long long)(delta)*1000, (long long)(delta)*1000);
    if (std::llabs(sum) < delta) {
        rest_ = int(sum);
        return 0;
    }
    // Integer division truncates towards zero, so both directions behave alike: -150 with a delta
    // of 120 gives -1 step and leaves -30. The remainder thus stays smaller than one notch.
    const long long steps = sum / delta;
    rest_ = int(sum - steps * delta);
    // The clamp above limits one call to 1000 steps either way, so the conversion to int loses
    // nothing.
    return int(steps);
}

// ---- VirtualPotBoxChannel ----

VirtualPotBoxChannel::VirtualPotBoxChannel(wxWindow* parent, Session& session,
                                           vellora::Parameter& modifier,
                                           LiveTrimControlPanel* owner)
    : Panel(parent, "VirtualPotBoxChannel", wxTAB_TRAVERSAL), session_(&session),
      modifier_(&modifier), owner_(owner), daq_(std::make_unique<korr::EcuObjectDAQ>())
{
    const int gap = korr::gui::wx::scaleByDpiValue(this, 5);
    auto* box = new korr::gui::wx::DivBoxSizer(this, modifier.displayName(session.ecu()));
    if (vellora::Ecu* ecu = session.ecu()) {
        const auto changed = [this](const std::vector<vellora::ChangeDetail>& changes) {
            onCalibrationChanged(changes);
        };
        // Both signals share one handler, so a change reported by either reaches knob and text the
        // same way.
        changed_ = ecu->calChanged.connect(changed);
        volatileChanged_ = ecu->volatileChanged.connect(changed);
        daq_->setEcu(ecu);
        daq_->registerObject(&modifier);
    }
    wxClientDC dc(this);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The widget sizes derive from the width of "<<<" in the GUI font, with a scaled floor of 12,
    // so knob and text field grow with font and display scale.
    const int w =
        std::max(dc.GetTextExtent("<<<").GetWidth(), korr::gui::wx::scaleByDpiValue(this, 12));

    knob_ = new korr::gui::wx::Knob(
        this, korr::RCPtr<korr::gui::gfx::KnobRenderer>(new korr::gui::gfx::EncoderKnobRenderer));
    knob_->SetMinSize(wxSize(w * 4, w * 4));
    knob_->SetBackgroundColour(GetBackgroundColour());
    // Meant for turns by the user; refresh() suppresses the knob's signals while it moves the knob
    // itself.
    knob_->valueChanged.connect(this, [this](double) { onKnobChanged(); });
    knob_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        // The modifier can disappear while the channel still exists, in which case no menu is
        // offered.
        if (!modifier_.get())
            return;
        wxMenu menu;
        menu.Append(kLinkToMenuId, korr::translate(korr::String("&Link to controller...")));
        menu.Bind(wxEVT_MENU, [this](wxCommandEvent&) {
            ControllerManager::instance().showLinkDialog(target(), wxTheApp->GetTopWindow());
        });
        // The menu lives on the stack, which works because PopupMenu() returns only after the menu
        // has been dismissed.
        PopupMenu(&menu);
    });
    // wxSHAPED keeps the knob's proportions while it grows with the channel.
    box->Add(knob_, 1, wxALIGN_CENTER | wxSHAPED | wxALL, gap);

    // The validator has no variable behind it and serves only to filter what can be typed.
    // wxTE_PROCESS_ENTER is required for the Enter event bound below.
    edit_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_CENTRE | wxTE_PROCESS_ENTER,
                           wxFloatingPointValidator<double>(nullptr, wxNUM_VAL_NO_TRAILING_ZEROES));
    edit_->SetMinSize(wxSize(w * 4, -1));
    edit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { onTextEntered(edit_->GetValue()); });
    box->Add(edit_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    // Gives two rows, "<" with ">" for single steps and "<<" with ">>" for ten. The signed step
    // count is captured by value in each handler and stored beside its button for stepButton().
    for (const auto& row : {std::pair{-1, 1}, std::pair{-10, 10}}) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        for (int steps : {row.first, row.second}) {
            auto* button = new wxButton(this, wxID_ANY,
                                        steps == -1    ? "<"
                                        : steps == 1   ? ">"
                                        : steps == -10 ? "<<"
                                                       : ">>",
                                        wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
            button->Bind(wxEVT_BUTTON, [this, steps](wxCommandEvent&) { stepBy(steps); });
            steps_.emplace_back(steps, button);
            line->Add(button, 0, steps < 0 ? wxRIGHT : 0, gap);
        }
        box->Add(line, 0, wxALIGN_CENTER | wxBOTTOM, gap);
    }
    program_ = new wxButton(this, wxID_ANY, korr::translate(korr::String("&Program")));
    program_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { program(); });
    box->Add(program_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    link_ = new wxButton(this, wxID_ANY, korr::translate(korr::String("Link...")));
    link_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { toggleLink(); });
    box->Add(link_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(box);
    // refresh() sets only the knob, so the text needs its own call.
    refresh();
    showValueText();
}

VirtualPotBoxChannel::~VirtualPotBoxChannel()
{
    // The connected handlers hold a pointer to this channel and must not be called once it is
    // gone.
    changed_.disconnect();
    volatileChanged_.disconnect();
}

ControllerTarget VirtualPotBoxChannel::target() const
{
    ControllerTarget target;
    target.assign(modifier_.get());
    return target;
}

// Finds a button by its signed step count: -10, -1, 1 or 10. Other counts give null.
wxButton* VirtualPotBoxChannel::stepButton(int steps) const
{
    for (const auto& [n, button] : steps_)
        if (n == steps)
            return button;
    return nullptr;
}

// Used by the step buttons and by the wheel; what one step amounts to is left to ControllerTarget.
// Only the knob is updated here, while the text follows in onCalibrationChanged() when the ECU
// reports the change.
void VirtualPotBoxChannel::stepBy(int steps)
{
    Session* session = session_.get();
    target().stepBy(double(steps), session ? session->ecu() : nullptr);
    refresh();
}

void VirtualPotBoxChannel::onTextEntered(const korr::String& text)
{
    vellora::Parameter* modifier = modifier_.get();
    Session* session = session_.get();
    // Modifier and session are held through pointers that can become null while the channel is
    // still on screen, so the methods that write or read the value check them first.
    if (!modifier || !session)
        return;
    modifier->writeText(text, vellora::SiteIndex(), kRawWrite, session->ecu());
    refresh();
}

void VirtualPotBoxChannel::onKnobChanged()
{
    vellora::Parameter* modifier = modifier_.get();
    Session* session = session_.get();
    if (!modifier || !session)
        return;
    const auto [low, high] = rangeOf(*modifier, session->ecu());
    // Maps the knob's position linearly onto the range, the inverse of the step in refresh(): with
    // a range of 10 to 30, position 0.25 writes 15, and refresh() turns 15 back into 0.25.
    const double value = knob_->position() * (high - low) + low;
    modifier->writeScaled(vellora::Var::ofDouble(value), vellora::SiteIndex(), kRawWrite,
                          session->ecu());
    // The knob is already where the user put it, so only the text is brought up to date.
    showValueText();
}

void VirtualPotBoxChannel::refresh()
{
    vellora::Parameter* modifier = modifier_.get();
    Session* session = session_.get();
    if (!modifier || !session)
        return;
    // Without this, setPosition() could run onKnobChanged() and write the displayed value back
    // into the calibration. The matching call at the end must be reached on every path, so an
    // early return must not be placed in between.
    knob_->suppressSignals(true);
    const auto [low, high] = rangeOf(*modifier, session->ecu());
    knob_->setRange(low, high);
    const vellora::Var value = modifier->readScaled(vellora::SiteIndex(), session->ecu());
    // An undefined value leaves the knob where it is. The divisor cannot be zero, because
    // rangeOf() never returns equal limits.
    if (value.isDefined())
        knob_->setPosition((value.toDouble() - low) / (high - low));
    knob_->suppressSignals(false);
}

void VirtualPotBoxChannel::showValueText()
{
    vellora::Parameter* modifier = modifier_.get();
    Session* session = session_.get();
    // ChangeValue() sends no text event, unlike SetValue().
    if (modifier && session)
        edit_->ChangeValue(modifier->valueText(vellora::SiteIndex(), session->ecu()));
}

void VirtualPotBoxChannel::onCalibrationChanged(const std::vector<vellora::ChangeDetail>& changes)
{
    vellora::Parameter* modifier = modifier_.get();
    if (!modifier)
        return;
    // The modifier's whole data area is compared with each changed range, so a write to part of it
    // counts too.
    const vellora::EcuDataRef whole = modifier->wholeDataRef();
    for (const auto& change : changes) {
        const vellora::EcuDataRef range{change.address, change.size, change.addressExtension};
        // Besides overlaps(), a plain comparison of address intervals that leaves out the address
        // extension also counts as a hit. It applies only when the modifier has an address and the
        // change is not empty.
        if (whole.overlaps(range) || (whole.hasAddress() && change.size != 0 &&
                                      whole.address < range.end() && range.address < whole.end())) {
            refresh();
            showValueText();
            // One hit is enough: knob and text are read afresh, so further changes in the same
            // batch would add nothing.
            return;
        }
    }
}

// Reached from the Program button and, while this channel holds the wheel, from a release of the
// middle mouse button.
void VirtualPotBoxChannel::program()
{
    if (vellora::Parameter* modifier = modifier_.get())
        modifier->programMap();
}

// The button's meaning depends on whether this channel holds the wheel at the moment. Links to
// controllers do not count here, so a channel linked only to a controller still opens the link
// choice.
void VirtualPotBoxChannel::toggleLink()
{
    if (!owner_)
        return;
    if (owner_->wheelChannel() == this) {
        owner_->unlinkWheel(*this);
        showLinkText(false);
        return;
    }
    owner_->chooseLink(*this);
}

// The panel calls this too, to reset the label of a channel that loses the wheel to another.
void VirtualPotBoxChannel::showLinkText(bool linked)
{
    link_->SetLabel(korr::translate(korr::String(linked ? "Unlink" : "Link...")));
}

// ---- VirtualPotBoxLinkDialog ----

VirtualPotBoxLinkDialog::VirtualPotBoxLinkDialog(wxWindow* parent, bool potBoxAttached)
    : Dialog(parent, korr::translate(korr::String("Link")))
{
    const int gap = korr::gui::wx::scaleByDpiValue(this, 5);
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* infoRow = new wxBoxSizer(wxHORIZONTAL);
    if (wxStaticBitmap* icon = infoIcon(this))
        infoRow->Add(icon, 0, wxALL, gap);
    auto* info = new wxStaticText(
        this, wxID_ANY,
        korr::translate(korr::String(
            "This sets up a linkage to an external controller.\nIf using the mouse, then this "
            "will take over the mouse wheel until \nthe virtual pot box window is closed or the "
            "channel is unlinked.\nIf linking the mouse wheel does not appear to work, click "
            "'Help'\n")));
    korr::assignHelpId("VirtualPotBoxLinkDialog/info", info);
    infoRow->Add(info, 1, wxALL, gap);
    content->Add(infoRow, 0, wxEXPAND | wxALL, gap);

    // Adds one full-width button that closes the dialog with the given code. A code of 0 binds no
    // closing handler, which is how Help keeps the dialog open. The reference captures are fine
    // because the helper is used only inside this constructor.
    const auto button = [&](const char* text, const char* helpId, int code) {
        auto* b = new wxButton(this, wxID_ANY, korr::translate(korr::String(text)));
        korr::assignHelpId(helpId, b);
        if (code != 0)
            b->Bind(wxEVT_BUTTON, [this, code](wxCommandEvent&) { endModal(code); });
        content->Add(b, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap * 2);
        return b;
    };
    // Shares the answer Yes with the controller button below: both lead chooseLink() to the
    // controller link dialog. Ok stands for the mouse wheel.
    potBox_ = button("Link to USB &PotBox...", "VirtualPotBoxLinkDialog/linkPotBox",
                     answer(korr::DialogAnswer::Yes));
    potBox_->Enable(potBoxAttached);
    controller_ = button("Link to &Controller...", "VirtualPotBoxLinkDialog/linkController",
                         answer(korr::DialogAnswer::Yes));
    wheel_ = button("Link to &Mouse Wheel", "VirtualPotBoxLinkDialog/linkWheel",
                    answer(korr::DialogAnswer::Ok));
    // With the standard id wxID_CANCEL, wxWidgets closes the dialog itself, and chooseLink() then
    // does nothing.
    auto* cancel = new wxButton(this, wxID_CANCEL, korr::translate(korr::String("&Cancel")));
    korr::assignHelpId("VirtualPotBoxLinkDialog/cancelButton", cancel);
    content->Add(cancel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap * 2);
    auto* help = button("&Help", "VirtualPotBoxLinkDialog/helpButton", 0);
    help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { korr::showContextHelp(3); });
    SetSizerAndFit(content);
}

// ---- LiveTrimControlPanel ----

LiveTrimControlPanel::LiveTrimControlPanel(wxWindow* parent, Session& session)
    : ScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxBORDER_NONE,
                     "panel"),
      session_(session)
{
    // The channels depend on both ECU and definition, so the panel refuses to exist without them.
    // LiveTrimControlFrame::rebuildPanel() checks for both before constructing one.
    vellora::Ecu* ecu = session.ecu();
    if (!ecu)
        throw korr::Exception(korr::String("Invalid ECU pointer"));
    vellora::Vdf* vdf = session.vdf();
    if (!vdf)
        throw korr::Exception(korr::String("Invalid ECU definition pointer"));
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const int spacer = korr::gui::wx::scaleByDpiValue(this, 5);
    wxSize channelSize = korr::gui::wx::scaleByDpi(this, 100, 100);
    for (int i = 0; i < vdf->parameterCount(); ++i) {
        vellora::Parameter* parameter = vdf->parameterAt(i);
        if (!parameter || !parameter->isModifier())
            continue;
        // The gap goes in before every channel but the first, so none is left at either end.
        if (!channels_.empty())
            row->AddSpacer(spacer);
        auto* channel = new VirtualPotBoxChannel(this, session, *parameter, this);
        channels_.push_back(channel);
        row->Add(channel, 1, wxEXPAND);
        // The last channel's best size stands for all of them in the minimum size below; the
        // scaled 100 by 100 applies only when there are no modifiers.
        channelSize = channel->GetBestSize();
    }
    if (channels_.empty()) {
        empty_ = new wxStaticText(
            this, wxID_ANY, korr::translate(korr::String("No modifiers available\nfor this ECU.")),
            wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
        row->Add(empty_, 1, wxALIGN_CENTER | wxALL, spacer);
    }
    SetSizer(row);
    // Room is asked for at most three channels, and the others are reached by scrolling. Five
    // channels 120 wide with a gap of 5 give 3 * 125 = 375. The height includes the horizontal
    // scroll bar.
    const int shown = std::min<int>(int(channels_.size()), 3);
    minimum_ = wxSize(shown * (channelSize.GetWidth() + spacer),
                      channelSize.GetHeight() +
                          korr::gui::wx::scaleByDpiValue(
                              this, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this)));
    SetScrollRate(1, 0);
    FitInside();
}

LiveTrimControlPanel::~LiveTrimControlPanel()
{
    // The application holds a filter entry pointing at this panel, so it must be withdrawn before
    // the panel goes, also when a channel is still linked to the wheel.
    if (filtering_)
        if (auto* app = dynamic_cast<korr::gui::wx::App*>(wxTheApp))
            app->removeEventFilter(filter_);
}

void LiveTrimControlPanel::chooseLink(VirtualPotBoxChannel& channel)
{
    // The pot box is looked for each time the dialog opens, so one plugged in meanwhile enables
    // its button.
    auto* dialog = new VirtualPotBoxLinkDialog(this, potBoxAttached());
    const int result = dialog->ShowModal();
    dialog->Destroy();
    if (result == answer(korr::DialogAnswer::Yes)) {
        ControllerTarget target;
        target.assign(channel.modifier());
        ControllerManager::instance().showLinkDialog(target, wxTheApp->GetTopWindow());
    } else if (result == answer(korr::DialogAnswer::Ok)) {
        linkWheel(channel);
    }
}

void LiveTrimControlPanel::linkWheel(VirtualPotBoxChannel& channel)
{
    // The wheel serves one channel at a time: the previous holder gets its "Link..." label back
    // before the new one takes over.
    if (wheelChannel_ && wheelChannel_ != &channel)
        wheelChannel_->showLinkText(false);
    wheelChannel_ = &channel;
    // Part of a notch turned for the previous channel must not count towards this one's first
    // step.
    wheel_.clear();
    channel.showLinkText(true);
    // The filter is added once and stays while the wheel moves between channels, since
    // filterEvent() looks up wheelChannel_ on each event.
    if (!filtering_) {
        if (auto* app = dynamic_cast<korr::gui::wx::App*>(wxTheApp)) {
            filter_ =
                korr::gui::wx::EventFilterEntry::member<LiveTrimControlPanel,
                                                        &LiveTrimControlPanel::filterEvent>(this);
            app->addEventFilter(filter_);
            filtering_ = true;
        }
    }
}

// Ignores a channel that does not hold the wheel, so the current link survives such a call. The
// label is left to the caller; toggleLink() resets it.
void LiveTrimControlPanel::unlinkWheel(VirtualPotBoxChannel& channel)
{
    if (wheelChannel_ != &channel)
        return;
    wheelChannel_ = nullptr;
    wheel_.clear();
    if (filtering_)
        if (auto* app = dynamic_cast<korr::gui::wx::App*>(wxTheApp))
            app->removeEventFilter(filter_);
    filtering_ = false;
}

// Sees events of the whole application before their windows do. Returning -1 lets an event go on
// as usual, and 1 marks it as handled and stops it. The wheel therefore drives the linked channel
// wherever the pointer is, and other windows do not scroll meanwhile.
int LiveTrimControlPanel::filterEvent(wxEvent& event)
{
    VirtualPotBoxChannel* channel = wheelChannel_;
    if (!channel)
        return -1;
    const wxEventType type = event.GetEventType();
    // The press is swallowed along with the release, so the window under the pointer does not
    // receive half a click. Programming happens on release.
    if (type == wxEVT_MIDDLE_DOWN)
        return 1;
    if (type == wxEVT_MIDDLE_UP) {
        channel->program();
        return 1;
    }
    if (type == wxEVT_MOUSEWHEEL) {
        // The event type checked above guarantees that this is a wxMouseEvent.
        const auto& wheel = static_cast<wxMouseEvent&>(event);
        if (const int steps = wheel_.add(wheel.GetWheelRotation(), wheel.GetWheelDelta()))
            channel->stepBy(steps);
        // Wheel events that do not complete a notch are consumed as well; WheelSteps keeps their
        // rotation for the next one.
        return 1;
    }
    return -1;
}

// ---- LiveTrimControlFrame ----

LiveTrimControlFrame::LiveTrimControlFrame(wxWindow* parent)
    : Frame(parent, korr::translate(korr::String("Live Trim Control")),
            wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT,
            "LiveTrimControlFrame", wxSize(400, 500))
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    sizer_ = new wxBoxSizer(wxVERTICAL);
    auto* info = new wxBoxSizer(wxHORIZONTAL);
    if (wxStaticBitmap* icon = infoIcon(this))
        info->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                  korr::gui::wx::scaleByDpiValue(this, 5));
    auto* text = new wxStaticText(
        this, wxID_ANY,
        korr::translate(korr::String(
            "Trim values are not permanently stored until applied to their base map")));
    korr::assignHelpId("LiveTrimControlFrame/info", text);
    info->Add(text, 1, wxALIGN_CENTER_VERTICAL);
    sizer_->Add(info, 0, wxEXPAND | wxALL, korr::gui::wx::scaleByDpiValue(this, 5));
    SetSizer(sizer_);
    SetSize(korr::gui::wx::scaleByDpi(this, 400, 500));
    if (parent)
        CentreOnParent();
    // Comes after the default size and centring, so that a saved geometry takes precedence.
    if (AppMainFrame* frame = AppMainFrame::instance())
        korr::gui::wx::restoreGeometry(*this, frame->userSettings(),
                                       korr::String("LiveTrimControlFrame/geometry"));
}

LiveTrimControlFrame::~LiveTrimControlFrame()
{
    if (AppMainFrame* frame = AppMainFrame::instance())
        korr::gui::wx::saveGeometry(*this, frame->userSettings(),
                                    korr::String("LiveTrimControlFrame/geometry"));
    // Both handlers capture this frame, so they are cut off before its members are destroyed.
    reset_.disconnect();
    sessionLink_.disconnect();
}

// Replaces any signal followed before. Nothing here asks for the current session, so the frame
// stays without a panel until the signal is next emitted or onSessionChanged() is called.
void LiveTrimControlFrame::follow(korr::Signal<Session*>& sessionChanged)
{
    sessionLink_.disconnect();
    sessionLink_ = sessionChanged.connect([this](Session* session) { onSessionChanged(session); });
}

void LiveTrimControlFrame::onSessionChanged(Session* session)
{
    // A repeated session is ignored if its panel exists; if it has none, for instance because the
    // definition was not there yet, the build is tried again.
    if (session == session_ && (panel_ || !session))
        return;
    session_ = session;
    // The old ECU's reset must no longer rebuild this frame. The new connection catches a
    // definition replaced while the session stays the same.
    reset_.disconnect();
    if (session && session->ecu())
        reset_ = session->ecu()->definitionReset.connect([this] { rebuildPanel(); });
    rebuildPanel();
}

void LiveTrimControlFrame::rebuildPanel()
{
    // Gives a definition only when session and ECU exist too, which meets the conditions the
    // panel's constructor throws on.
    vellora::Vdf* vdf = session_ && session_->ecu() ? session_->vdf() : nullptr;
    if (vdf) {
        if (vdf == definition_.get() && panel_)
            return;
        definition_ = vdf;
    } else {
        // The guarded definition may already have become null while its panel is still shown, so
        // both are tested; only when neither is left is there nothing to remove.
        if (!definition_.get() && !panel_)
            return;
        definition_ = nullptr;
    }
    // The old panel goes before a new one is made. Its destructor withdraws the wheel filter, so a
    // wheel link does not carry over to the new channels.
    if (panel_) {
        sizer_->Detach(panel_);
        panel_->Destroy();
        panel_ = nullptr;
    }
    if (definition_.get() && session_) {
        panel_ = new LiveTrimControlPanel(this, *session_);
        sizer_->Add(panel_, 1, wxEXPAND | wxALL, korr::gui::wx::scaleByDpiValue(this, 5));
    }
    // Fitted also without channels, so that the info line and the label
    // are never cut.
    sizer_->Fit(this);
    Layout();
    // The minimum comes from the new panel's channels, so it is set anew after each rebuild; the
    // extra 10 covers the border of 5 on each side at normal scale.
    if (panel_)
        SetMinSize(panel_->minimumSize() + wxSize(10, 10));
    Refresh();
}

} // namespace txcore
