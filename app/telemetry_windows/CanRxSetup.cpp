/*
 * Shows the CAN receive messages of a calibration for editing, with a tab for each channel and a
 * row for each message, inside an application view or a floating frame. Showing a calibration
 * rebuilds the channel list and then the pages over it; rows keep plain pointers into that list,
 * so they are always removed before it changes. Edits go from a row's controls into the
 * calibration, and the row then reads the stored state back. Live words take another path: rows
 * register data listeners with the ECU, incoming data only raises a flag, and a shared timer
 * redraws the text. Listeners are kept just for the rows of the selected page that is shown.
 */
#include "app/telemetry_windows/CanRxSetup.h"

#include "app/help/HelpIdRegistry.h"
#include "app/settings/UserSettings.h"
#include "app/telemetry/model/CanIdTable.h"
#include "app/telemetry/model/CanRxChannel.h"
#include "app/telemetry/model/CanSetupChecks.h"
#include "app/telemetry/model/TelemetryStream.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScrolledWindow.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/ClientTabInfo.h"
#include "gui/windows/TabControl.h"

#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

// Keeps the window above its parent, with a tool window's small title bar.
constexpr long kRxFrameStyle =
    wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_TOOL_WINDOW;
constexpr int kRxBorder = 5;

} // namespace

// ---- a row -----------------------------------------------------------------

CANRxMessagePanel::CANRxMessagePanel(wxWindow* parent, CANRxChannelPage& page,
                                     korr::CANRxMessage* message)
    : Panel(parent, "CANRxMessagePanel", wxTAB_TRAVERSAL), page_(page), message_(message),
      clicked_(std::make_shared<Clicked>())
{
    // The value text may change on every tick; drawing through a buffer avoids flicker.
    SetDoubleBuffered(true);
    number_ = new gw::Label(this, String(std::to_string(message ? message->messageNumber() : 0)));
    idLabel_ = new gw::Label(this, translate("ID"));
    idEdit_ = new gw::TextEdit(this, String());
    // Room for eight hexadecimal digits with their prefix, enough for the largest 29-bit
    // identifier, 0x1FFFFFFF.
    const int idWidth = idEdit_->GetTextExtent("0x00000000").x + 10;
    idEdit_->SetMinSize(wxSize(idWidth, -1));
    extended_ = new gw::CheckBox(this, translate("Ext"));
    extended_->SetToolTip(translate("Use Extended ID"));
    value_ = new gw::Label(this, String());
    // Digits of one width keep the words in place while their values change.
    wxFont mono(wxFontInfo(GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    value_->SetFont(mono);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(number_, 0, wxALIGN_CENTER_VERTICAL | wxALL, kRxBorder);
    sizer->Add(idLabel_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, kRxBorder);
    sizer->Add(idEdit_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, kRxBorder);
    sizer->Add(extended_, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, kRxBorder);
    // The words stand apart from the check box's label.
    sizer->AddSpacer(2 * kRxBorder);
    sizer->Add(value_, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, kRxBorder);
    SetSizer(sizer);

    // Makes a handler that remembers whether an input control was hit, which the page needs to
    // decide about the focus. Skipping comes first, so normal handling goes on unless a slot
    // revokes it.
    const auto click = [this](bool onControl) {
        return [this, onControl](wxMouseEvent& event) {
            event.Skip();
            // The signal is held while it runs: a slot may destroy the row.
            const std::shared_ptr<Clicked> signal = clicked_;
            signal->emit(this, event, onControl);
        };
    };
    // Mouse events do not travel up to the parent window in wxWidgets, so each child needs its own
    // handler for the whole row to react.
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(number_),
                        static_cast<wxWindow*>(idLabel_), static_cast<wxWindow*>(value_)})
        w->Bind(wxEVT_LEFT_DOWN, click(false));
    for (wxWindow* w : {static_cast<wxWindow*>(idEdit_), static_cast<wxWindow*>(extended_)}) {
        w->Bind(wxEVT_LEFT_DOWN, click(true));
        // The clicked control keeps the keyboard, also when the click first
        // brought the window forward (which hands the focus to its first
        // control).
        w->Bind(wxEVT_LEFT_UP, [w](wxMouseEvent& event) {
            event.Skip();
            // The deferred call runs from a later event, when the control may be gone; the weak
            // reference then reads as null.
            const wxWeakRef<wxWindow> target(w);
            w->CallAfter([target] {
                if (target && wxWindow::FindFocus() != target.get())
                    target->SetFocus();
            });
        });
    }

    idEdit_->editingFinished.connect(this, [this](const String& text) { onIdCommitted(text); });
    extended_->toggled.connect(this, [this](bool on) { onExtendedToggled(on); });
    // Without a shared timer the row still works, but arriving data does not redraw its text.
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        tick_ = timer->connect([this] { onTick(); });

    // IsShown() tells only this window's own state, so rows on a page that is not selected start
    // listening too. The view's followSelectedTab() stops those once the pages exist.
    if (IsShown())
        addListeners();
    applyColours();
    refresh();
}

// The timer and the ECU both hold callbacks into this row, so both are released before its members
// go.
CANRxMessagePanel::~CANRxMessagePanel()
{
    tick_.disconnect();
    removeListeners();
}

void CANRxMessagePanel::onDataReceived(const vellora::DataListenerRecord&, std::uint32_t,
                                       std::uint32_t)
{
    // Only marks the change. However many samples arrive between two ticks, onTick() redraws once.
    valuesChanged_ = true;
}

// Registers one listener for each word of the message. Does nothing without an ECU or a message,
// or when listeners are already held, so repeated calls do not register twice.
void CANRxMessagePanel::addListeners()
{
    vellora::Ecu* ecu = page_.view().ecu();
    if (!ecu || !message_ || !listeners_.empty())
        return;
    for (unsigned i = 0; i < korr::CANRxMessage::kWordCount; ++i) {
        vellora::Parameter* word = message_->word(i);
        if (!word)
            continue;
        const vellora::EcuDataRef range = word->wholeDataRef(ecu);
        vellora::DataListener listener;
        listener.callback =
            vellora::DataListenerCallback::of<CANRxMessagePanel,
                                              &CANRxMessagePanel::onDataReceived>(this);
        listener.address = range.address;
        listener.size = range.size;
        listener.page = range.page;
        listener.serial = i;
        try {
            // Only listeners the ECU accepted are kept, so removeListeners() takes back exactly
            // what this row registered.
            if (ecu->addDataListener(listener))
                listeners_.push_back(listener);
        } catch (const vellora::DuplicateDataListenerException&) {
            // Two words at one place: the first listener serves both.
        }
    }
    // Remembers the ECU the listeners went to, because removal must reach that same object
    // whatever the view shows by then. The guarded pointer reads as null if it has been destroyed.
    listening_ = korr::GuardedPtr<vellora::Ecu>(ecu);
    // Told once after the loop, not once for each word.
    ecu->commsApi().dataListenersChanged();
    updateValueLabel();
}

void CANRxMessagePanel::removeListeners()
{
    vellora::Ecu* ecu = listening_.get();
    // Noted before the list is cleared, so the communication layer hears of a change only if there
    // was one.
    const bool had = !listeners_.empty();
    if (ecu)
        for (const vellora::DataListener& listener : listeners_)
            ecu->removeDataListener(listener);
    listeners_.clear();
    listening_ = korr::GuardedPtr<vellora::Ecu>();
    if (ecu && had)
        ecu->commsApi().dataListenersChanged();
}

void CANRxMessagePanel::updateListening(bool shown)
{
    if (shown) {
        addListeners();
    } else {
        // With no listeners left, the update that follows blanks the text, so no old value stays
        // on display as if it were live.
        removeListeners();
        updateValueLabel();
    }
}

// Brings the controls in line with the stored message. The check box comes first because the ID
// text is formatted according to its state.
void CANRxMessagePanel::refresh()
{
    if (!message_)
        return;
    if (message_->extendedOption()) {
        extended_->Enable(true);
        extended_->SetValue(message_->isExtended());
    } else {
        extended_->Enable(false);
    }
    if (korr::CanIdAccessor* id = message_->idAccessor()) {
        idEdit_->Enable(true);
        const String text = korr::canIdShownText(id, extended_->GetValue(), page_.view().hexIds());
        // Equal text is not set again, which leaves the caret and selection alone.
        if (idEdit_->text() != text)
            idEdit_->setText(text);
    } else {
        idEdit_->Enable(false);
    }
    updateValueLabel();
}

void CANRxMessagePanel::updateValueLabel()
{
    // Words are shown only while listeners are held; a calibration that is no ECU therefore leaves
    // this blank.
    const String text = message_ && !listeners_.empty()
                            ? korr::canRxWordsText(*message_, page_.view().calibration())
                            : String();
    if (String(value_->GetLabel()) == text)
        return;
    value_->SetLabel(text);
    // A longer text widens the row (the list scrolls sideways) rather than
    // being cut.
    const int width = value_->GetTextExtent(text).x;
    // The minimum width only grows, so the row does not jump back and forth as values get shorter
    // and longer. FitInside() then gives the list its new scrolling range.
    if (width > value_->GetMinSize().x) {
        value_->SetMinSize(wxSize(width, -1));
        Layout();
        if (wxWindow* list = GetParent()) {
            list->Layout();
            list->FitInside();
        }
    }
}

void CANRxMessagePanel::onIdCommitted(const String& text)
{
    // The text is read in the base on display: "100" is 256 with Hex IDs on and 100 with it off.
    // The result can be ignored because refresh() puts the stored ID back, which replaces an entry
    // that was not taken.
    if (korr::CanIdAccessor* id = message_ ? message_->idAccessor() : nullptr)
        (void)id->setIdFromText(text.trimmed(), page_.view().hexIds() ? 16 : 10);
    refresh();
}

void CANRxMessagePanel::onExtendedToggled(bool on)
{
    if (vellora::Option* flag = message_ ? message_->extendedOption() : nullptr)
        korr::writeOptionInteger(*flag, on ? 1 : 0);
    // The ID's text depends on the flag, so it is formatted again.
    refresh();
}

void CANRxMessagePanel::onTick()
{
    if (!valuesChanged_)
        return;
    // Cleared before the words are read, so data that comes later raises it again for the next
    // tick.
    valuesChanged_ = false;
    updateValueLabel();
    Refresh();
    // Paints at once instead of waiting for the next paint event.
    Update();
}

void CANRxMessagePanel::setSelected(bool on)
{
    if (selected_ == on)
        return;
    selected_ = on;
    applyColours();
    Refresh();
}

void CANRxMessagePanel::applyColours()
{
    const wxColour background = gw::systemColour(selected_ ? 13 : 15);
    const wxColour text = gw::systemColour(selected_ ? 14 : 18);
    // The ID field is left out and keeps its own colours, so it still looks editable in a selected
    // row.
    for (wxWindow* w : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(number_),
                        static_cast<wxWindow*>(idLabel_), static_cast<wxWindow*>(extended_),
                        static_cast<wxWindow*>(value_)}) {
        w->SetBackgroundColour(background);
        w->SetForegroundColour(text);
    }
}

// ---- a page ----------------------------------------------------------------

CANRxChannelPage::CANRxChannelPage(wxWindow* parent, CANRxSetupView& view,
                                   korr::CANRxChannel* channel)
    : Panel(parent, "CANRxChannelPage", wxTAB_TRAVERSAL), view_(view), channel_(channel)
{
    list_ = new gw::ScrolledWindow();
    list_->create(this, wxHSCROLL | wxVSCROLL | wxBORDER_NONE, "panel");
    list_->SetBackgroundColour(gw::systemColour(15));
    auto* rows = new wxBoxSizer(wxVERTICAL);
    int step = 0;
    if (channel_)
        for (unsigned i = 0; i < channel_->messageCount(); ++i) {
            // The list window owns the rows and dividers as their parent; the vectors filled below
            // only refer to them.
            auto* row = new CANRxMessagePanel(list_, *this, channel_->messageAt(i));
            rows->Add(row, 0, wxEXPAND);
            auto* divider = new gw::LabelDivider(list_, String());
            divider->SetMaxSize(wxSize(-1, 3));
            rows->Add(divider, 0, wxEXPAND);
            row->clicked().connect(this, [this](CANRxMessagePanel* r, wxMouseEvent& e, bool c) {
                onRowClicked(r, e, c);
            });
            rows_.push_back(row);
            dividers_.push_back(divider);
            // One vertical scroll step is a row and its divider. The divider counts for 3 pixels
            // at most, the same limit as its maximum size.
            step = row->GetBestSize().y + std::min(3, divider->GetBestSize().y);
        }
    list_->SetSizer(rows);
    // Without rows the step is still 0, and a scroll rate of 0 would switch vertical scrolling
    // off, hence at least 1.
    list_->SetScrollRate(gw::scaleByDpiValue(this, 10), std::max(1, step));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);

    // Only a shown page's rows watch the ECU.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        updateListening(event.IsShown());
    });
}

void CANRxChannelPage::updateListening(bool shown)
{
    // A row listens only if its page is shown and it is not itself hidden.
    for (CANRxMessagePanel* r : rows_)
        r->updateListening(shown && r->IsShown());
}

CANRxMessagePanel* CANRxChannelPage::row(int index) const
{
    // An index out of range, including a negative one, gives null.
    return index >= 0 && index < rowCount() ? rows_[std::size_t(index)] : nullptr;
}

void CANRxChannelPage::refreshRows()
{
    for (CANRxMessagePanel* r : rows_)
        r->refresh();
}

void CANRxChannelPage::onRowClicked(CANRxMessagePanel* clicked, wxMouseEvent& event, bool onControl)
{
    // A plain click leaves the clicked row as the only selected one. With Ctrl held the other rows
    // keep their state.
    if (!event.ControlDown())
        for (CANRxMessagePanel* r : rows_)
            if (r != clicked)
                r->setSelected(false);
    // A plain click always selects, even a row that is already selected; a Ctrl click toggles.
    clicked->setSelected(!clicked->isSelected() || !event.ControlDown());
    // Beside the controls, the list takes the focus and default handling is stopped so that it
    // cannot move the focus again. A click on a control is left alone, or the field would never
    // get its caret.
    if (!onControl) {
        list_->SetFocus();
        event.Skip(false);
    }
}

// ---- the view --------------------------------------------------------------

CANRxSetupView::CANRxSetupView(wxWindow* parent)
    : AppViewPanel(parent, "CANRxSetupView"), channels_(std::make_unique<korr::CANRxChannelList>())
{
    SetBackgroundColour(gw::systemColour(15));
    hexIds_ = new gw::CheckBox(this, translate("Hex IDs"));
    tabs_ = new gw::TabControl(this, gw::TabControl::kPlainStrip);
    tabs_->SetMinSize(gw::scaleByDpi(this, 350, 150));
    close_ = new gw::Button(this, translate("&Close"));
    // The button shows only inside the floating frame. The cast works although that frame is still
    // being constructed, because it creates the view in its constructor's body, when its type is
    // already complete.
    close_->Show(dynamic_cast<CANRxSetupDialog*>(parent) != nullptr);
    // Set before toggled is connected below, so this does not run onHexIdsToggled().
    hexIds_->SetValue(korr::UserSettings::instance().canHexIds());

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(hexIds_, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    row->Add(close_, 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(tabs_, 1, wxEXPAND | wxALL, kRxBorder);
    sizer->Add(row, 0, wxEXPAND | wxALL, kRxBorder);
    SetSizer(sizer);
    const wxSize least = gw::scaleByDpi(this, 350, 500);
    const wxSize minimum = sizer->GetMinSize();
    // The scaled default size, or more in a direction where the contents need it.
    setBestSize(wxSize(std::max(least.x, minimum.x), std::max(least.y, minimum.y)));

    korr::AssignHelpId(*korr::helpIdRegistry.CANRxSetupView.hexIdsCheck, hexIds_);
    korr::AssignHelpId(*korr::helpIdRegistry.CANRxSetupView.channelTabs, tabs_);
    korr::AssignHelpId(*korr::helpIdRegistry.CANRxSetupView.closeButton, close_);

    hexIds_->toggled.connect(this, [this](bool on) { onHexIdsToggled(on); });
    tabs_->windowSelected.connect(this, [this](wxWindow*) { followSelectedTab(); });
    close_->clicked.connect(this, [this] {
        if (wxWindow* top = wxGetTopLevelParent(this))
            top->Close();
    });
}

// The pages must go here: the channel list is a member and would be destroyed before the base
// class destroys the child windows, leaving rows with pointers to messages that no longer exist.
// Signals are cut first so that none arrives in between.
CANRxSetupView::~CANRxSetupView()
{
    disconnect();
    clearPages();
}

void CANRxSetupView::disconnect()
{
    calChanged_.disconnect();
    changed_.disconnect();
    volatileChanged_.disconnect();
    gone_.disconnect();
    definitionGoes_.disconnect();
    definitionCame_.disconnect();
}

void CANRxSetupView::clearPages()
{
    // The rows go (and let go of their listeners) before the channels they
    // show.
    tabs_->removeAllPages();
    // Empties the list but keeps the object, so channels_ can be used at any time.
    channels_->rebuild(nullptr);
}

vellora::Ecu* CANRxSetupView::ecu() const
{
    // Null without a calibration and also for one that is not an ECU; rows then show their IDs but
    // no live words.
    return dynamic_cast<vellora::Ecu*>(calibration_);
}

void CANRxSetupView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    try {
        showCalibration(session ? session->calibration() : nullptr);
    } catch (const korr::Exception&) {
        // An invalid setup shows no channels; the command that opens the
        // window is unavailable for it.
    }
}

// Switches the view to another calibration, or to none with null. The old connections and pages go
// first, while what they refer to is still in place.
void CANRxSetupView::showCalibration(vellora::ICalibration* calibration)
{
    // Shows the busy cursor until the function is left, by an exception too.
    wxBusyCursor busy;
    disconnect();
    clearPages();
    calibration_ = nullptr;
    channels_->rebuild(calibration);
    // Set after rebuild(), so a setup that throws leaves the view with no calibration, pages or
    // connections. It must also come before the pages are made, since their rows call ecu() in
    // their constructors.
    calibration_ = calibration;
    if (!calibration)
        return;
    // Only this signal reloads the rows; the two after it are just passed on as valuesChanged.
    calChanged_ = calibration->calChanged.connect(
        this, [this](const std::vector<vellora::ChangeDetail>&) { refreshPages(); });
    changed_ = calibration->changed.connect(
        this, [this](const std::vector<vellora::ChangeDetail>&) { valuesChanged.emit(); });
    volatileChanged_ = calibration->volatileChanged.connect(
        this, [this](const std::vector<vellora::ChangeDetail>&) { valuesChanged.emit(); });
    // The view does not own the calibration, so everything that points to it is dropped when it is
    // destroyed.
    gone_ = calibration->destroyed.connect(this, [this](vellora::ICalibration*) {
        disconnect();
        clearPages();
        calibration_ = nullptr;
    });
    if (auto* ecu = dynamic_cast<vellora::Ecu*>(calibration)) {
        // The channels point into the definition: they go before it does and
        // are built again over the new one.
        definitionGoes_ = ecu->definitionAboutToReset.connect(this, [this] { clearPages(); });
        definitionCame_ = ecu->definitionReset.connect(this, [this] {
            // The rebuild waits for a later event because showCalibration() drops the very
            // connection this slot is called through. By then the view or its calibration may be
            // gone, so both are checked.
            const wxWeakRef<CANRxSetupView> self(this);
            CallAfter([self] {
                if (!self || !self->calibration_)
                    return;
                try {
                    // The pointer is passed by value, so it survives calibration_ being set to
                    // null inside.
                    self->showCalibration(self->calibration_);
                } catch (const korr::Exception&) {
                    // An invalid setup shows no channels.
                }
            });
        });
    }
    vellora::Vdf* vdf = calibration->vdf();
    for (unsigned i = 0; i < channels_->channelCount(); ++i) {
        korr::CANRxChannel* channel = channels_->channelAt(i);
        // Without a definition the tabs are numbered from 1, so the first is "CAN 1".
        const String name = vdf ? korr::canChannelTabName(*vdf, channel->channelNumber())
                                : String(String(translate("CAN %1")).arg(i + 1));
        tabs_->addPage(new CANRxChannelPage(tabs_, *this, channel), gw::ClientTabInfo(name));
    }
    // All new rows may be listening by now; this leaves only those of the current tab.
    followSelectedTab();
}

void CANRxSetupView::followSelectedTab()
{
    wxWindow* current = tabs_->currentWindow();
    for (int i = 0; i < pageCount(); ++i)
        if (CANRxChannelPage* p = page(i))
            p->updateListening(p == current && p->IsShown());
}

bool CANRxSetupView::hexIds() const
{
    return hexIds_->GetValue();
}

void CANRxSetupView::refreshPages()
{
    for (int i = 0; i < pageCount(); ++i)
        if (CANRxChannelPage* p = page(i))
            p->refreshRows();
}

int CANRxSetupView::pageCount() const
{
    return tabs_->pageCount();
}

CANRxChannelPage* CANRxSetupView::page(int index) const
{
    // Gives null for a window that is not a channel page, which is why callers test the result.
    return dynamic_cast<CANRxChannelPage*>(tabs_->windowAt(index));
}

void CANRxSetupView::onHexIdsToggled(bool on)
{
    korr::UserSettings& settings = korr::UserSettings::instance();
    // An unchanged value is not written again.
    if (settings.canHexIds() != on)
        settings.setCanHexIds(on);
    refreshPages();
}

void CANRxSetupView::onSettingsChanged(wxEvent& event)
{
    AppViewPanel::onSettingsChanged(event);
    // Picks up a change made elsewhere. When this view made the change, the box already agrees and
    // nothing is redrawn.
    const bool on = korr::UserSettings::instance().canHexIds();
    if (on != hexIds_->GetValue()) {
        hexIds_->SetValue(on);
        refreshPages();
    }
}

void CANRxSetupView::serialize(korr::Archive& archive)
{
    // Nothing of the view's own is archived; the Hex IDs choice lives in the user settings.
    AppView::serialize(archive);
}

gw::Icon CANRxSetupView::icon()
{
    return gw::loadIcon("can-signal.png");
}

// ---- the window ------------------------------------------------------------

CANRxSetupDialog::CANRxSetupDialog(wxWindow* parent)
    : Frame(parent, translate("CAN RX Setup"), kRxFrameStyle, wxString("frame"), wxSize(350, 500))
{
    view_ = new CANRxSetupView(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    // The base class got the size in unscaled pixels; it is scaled here, now that the window
    // exists.
    SetSize(gw::scaleByDpi(this, 350, 500));
    Centre(wxBOTH);
    // The frame deletes itself when closed, so it has to be created with new and not kept by a
    // plain pointer.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    // Loaded after the default size and centring, so that a saved geometry takes their place.
    if (korr::ISettings* user = korr::installedUserSettings())
        settings()->load(*user);
}

CANRxSetupDialog::~CANRxSetupDialog()
{
    // Saving still works here because the window itself exists until the base class destructor
    // runs.
    if (korr::ISettings* user = korr::installedUserSettings())
        settings()->save(*user);
}

// Widens the frame until the current page's rows fit without sideways scrolling: contents 480 wide
// in a list showing 340 add 140. It never narrows the frame.
void CANRxSetupDialog::widenToRows()
{
    Layout();
    auto* page = dynamic_cast<CANRxChannelPage*>(view_->tabs()->currentWindow());
    if (!page)
        return;
    // The page is laid out first, or the widths compared next could be out of date.
    page->Layout();
    const int extra = page->list()->GetVirtualSize().x - page->list()->GetClientSize().x;
    if (extra > 0)
        SetSize(wxSize(GetSize().x + extra, GetSize().y));
}

// The accessors refer to this frame, so the list must not outlive it; both callers drop it right
// after use.
std::unique_ptr<korr::SettingsPropertyList> CANRxSetupDialog::settings()
{
    auto list = std::make_unique<korr::SettingsPropertyList>();
    list->add(
        String(kGeometryKey), [this] { return korr::Variant(gw::geometryText(this)); },
        [this](const korr::Variant& value) { gw::applyGeometry(this, value.toString()); });
    return list;
}

void registerCanRxViews()
{
    korr::ViewRegistry::instance().registerView<CANRxSetupView>(String("CANRxSetupView"));
}

} // namespace txcore
