/*
 * Implements the status bar panes for extended limits, freeze, hold, coarse/fine, key mode, PC
 * logging, automatic storing and the EE state. In attach, most panes connect to the signal of the
 * state they show, and a signal leads to a repaint in which look() asks the source again. Double
 * clicks send a request to the source or one of its objects and do not set the pane's own state.
 * The freeze and PC logging panes do keep a copy of their state, which setFrozen and setState
 * update. Before attach, source() is null and the panes show their plain look.
 */
#include "app/status_panes/StatePanes.h"

#include "app/calmodel/HoldMode.h"
#include "app/mediator/EcuMediator.h"
#include "app/settings/KeyModeConfig.h"
#include "app/status_panes/StatePaneSource.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/ButtonBase.h"

#include <wx/datetime.h>
#include <wx/dc.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::translate;

// ---------------------------------------------------------------- extended limits

ExtendedLimitsPane::ExtendedLimitsPane(wxWindow* parent) : StatePane(parent, "ExtendedLimitsPane")
{
    fixSizeForWidth(boldTextWidth("_EXT_"));
    SetToolTip(translate("Extended Limits Mode.  Enable to edit values outside of defined range"));
}

StatePaneLook extendedLimitsLook(bool on, int secondsSinceMidnight)
{
    const korr::String text = translate("EXT");
    // The blink follows the parity of the clock's second, so no phase is stored: second 36000 is
    // highlighted, 36001 normal, 36002 highlighted again.
    return on && secondsSinceMidnight % 2 == 0 ? highlightedStateLook(text) : normalStateLook(text);
}

ExtendedLimitsPane::~ExtendedLimitsPane()
{
    releaseTimer();
}

void ExtendedLimitsPane::attach(StatePaneSource& source)
{
    StatePane::attach(source);
    // The connection is made only if the mediator exists at this moment, so following the flag
    // depends on attaching after it was made.
    if (EcuMediator* mediator = source.mediator())
        mediator->extendedLimitsChanged.connect(this, [this](bool) { onFlagChanged(); });
    // The signal tells of changes only; this call starts the blink for a flag that is already on.
    onFlagChanged();
}

bool ExtendedLimitsPane::flag() const
{
    EcuMediator* mediator = source() ? source()->mediator() : nullptr;
    return mediator && mediator->extendedLimits();
}

StatePaneLook ExtendedLimitsPane::look() const
{
    const wxDateTime now = wxDateTime::Now();
    return extendedLimitsLook(flag(),
                              now.GetHour() * 3600 + now.GetMinute() * 60 + now.GetSecond());
}

bool ExtendedLimitsPane::holdsAnimTimer() const
{
    return timer_.isValid();
}

void ExtendedLimitsPane::onFlagChanged()
{
    // Only switching on is handled here. When the flag goes off, the timer stays until the next
    // onTick. The isValid test keeps a repeated report from connecting a second time.
    if (flag() && !timer_.isValid()) {
        timer_ = gw::AnimTimer::shared();
        if (timer_.isValid())
            tick_ = timer_->tick.connect(this, &ExtendedLimitsPane::onTick);
    }
    repaintNow();
}

void ExtendedLimitsPane::onTick()
{
    Refresh();
    // Lets go of the timer from within its own tick, after the last repaint was requested, so a
    // pane that no longer blinks takes no more ticks.
    if (!flag())
        releaseTimer();
}

void ExtendedLimitsPane::releaseTimer()
{
    // The connection is cut while the timer it belongs to is still held; the pointer is dropped
    // last.
    tick_.disconnect();
    tick_ = {};
    timer_ = nullptr;
}

void ExtendedLimitsPane::doubleClickAction()
{
    if (EcuMediator* mediator = source() ? source()->mediator() : nullptr)
        mediator->setExtendedLimits(!mediator->extendedLimits());
}

// ---------------------------------------------------------------- freeze

FreezeStatePane::FreezeStatePane(wxWindow* parent)
    : StatePane(parent, "FreezeStatePane"), icon_(gw::loadIcon("freeze.png"))
{
    // Sized for an icon instead of text: a line height of 16 gives 22 by 20.
    const int line = guiLineHeight();
    fixSize(wxSize(line + 6, line + 4));
    SetToolTip(toolTipFor(false));
}

korr::String FreezeStatePane::toolTipFor(bool frozen, const korr::String& shortcut)
{
    korr::String text =
        korr::String(translate("Freeze %0.")).arg(frozen ? translate("ON") : translate("OFF"));
    // An empty shortcut leaves the sentence out. Frozen with shortcut F7, the untranslated text is
    // "Freeze ON. Toggle with F7".
    if (!shortcut.empty())
        text += korr::String(translate(" Toggle with ")) + shortcut;
    return text;
}

void FreezeStatePane::attach(StatePaneSource& source)
{
    StatePane::attach(source);
    source.freezeChanged().connect(this, [this] { setFrozen(this->source()->isFrozen()); });
    source.startupFinished().connect(this, [this] { updateToolTip(); });
    source.shortcutsChanged().connect(this, [this] { updateToolTip(); });
    // Assigned directly, since setFrozen returns early when the flag equals the initial value, and
    // the tool tip would then miss the shortcut.
    frozen_ = source.isFrozen();
    updateToolTip();
    repaintNow();
}

void FreezeStatePane::updateToolTip()
{
    SetToolTip(toolTipFor(frozen_, source() ? source()->freezeShortcutText() : korr::String()));
}

StatePaneLook FreezeStatePane::look() const
{
    // The text is empty because paintPane puts the icon on top; the look supplies only the fill.
    return frozen_ ? highlightedStateLook(korr::String()) : normalStateLook(korr::String());
}

void FreezeStatePane::setFrozen(bool frozen)
{
    // A repeated report costs neither a tool tip update nor a repaint.
    if (frozen == frozen_)
        return;
    frozen_ = frozen;
    updateToolTip();
    repaintNow();
}

void FreezeStatePane::doubleClickAction()
{
    if (source())
        source()->toggleFrozen();
}

void FreezeStatePane::paintPane(wxDC& dc)
{
    // The base fills the whole client area, so it has to run before the icon is drawn.
    StatePane::paintPane(dc);
    // When frozen, the icon is recoloured white to stand out on the red fill of the highlighted
    // look.
    const wxBitmap bitmap =
        gw::bitmapForWindow(frozen_ ? gw::colourisedBitmap(icon_, gw::dpiPercent(this), *wxWHITE)
                                    : icon_.bitmapFor(this),
                            this);
    if (!bitmap.IsOk())
        return;
    const wxSize client = GetClientSize();
    const wxSize shown = bitmap.GetLogicalSize();
    dc.DrawBitmap(bitmap, (client.x - shown.x) / 2, (client.y - shown.y) / 2, true);
}

// ---------------------------------------------------------------- hold, coarse/fine, key mode

HoldStatePane::HoldStatePane(wxWindow* parent) : StatePane(parent, "HoldStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901"));
}

void HoldStatePane::attach(StatePaneSource& source)
{
    StatePane::attach(source);
    source.holdMode().changed.connect(this, [this](korr::HoldMode) { repaintNow(); });
}

StatePaneLook HoldStatePane::look() const
{
    // A pane without a source is drawn as Off.
    switch (source() ? source()->holdMode().mode() : korr::HoldMode::Off) {
    case korr::HoldMode::Min:
        return highlightedStateLook(translate("Hold Min"));
    case korr::HoldMode::Max:
        return highlightedStateLook(translate("Hold Max"));
    default:
        return normalStateLook(translate("Hold OFF"));
    }
}

void HoldStatePane::doubleClickAction()
{
    if (!source())
        return;
    korr::HoldModeHandler& hold = source()->holdMode();
    // Steps through the mode numbers 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 is 0. This relies
    // on the enum having just these three values.
    hold.setMode((int(hold.mode()) + 1) % 3);
}

CoarseFineStatePane::CoarseFineStatePane(wxWindow* parent)
    : StatePane(parent, "CoarseFineStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678"));
}

void CoarseFineStatePane::attach(StatePaneSource& source)
{
    StatePane::attach(source);
    source.coarseChanged().connect(this, [this] { repaintNow(); });
}

StatePaneLook CoarseFineStatePane::look() const
{
    return source() && source()->isCoarse() ? highlightedStateLook(translate("Coarse"))
                                            : normalStateLook(translate("Fine"));
}

void CoarseFineStatePane::doubleClickAction()
{
    if (source())
        source()->toggleCoarse();
}

KeyModeStatePane::KeyModeStatePane(wxWindow* parent) : StatePane(parent, "KeyModeStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901234"));
}

void KeyModeStatePane::attach(StatePaneSource& source)
{
    StatePane::attach(source);
    // The signal's value is ignored; the repaint makes look() read isEnabled() again.
    source.keyMode().enabledChanged.connect(this, [this](bool) { repaintNow(); });
}

StatePaneLook KeyModeStatePane::look() const
{
    return source() && source()->keyMode().isEnabled()
               ? highlightedStateLook(translate("Key Mode ON"))
               : normalStateLook(translate("Key Mode OFF"));
}

void KeyModeStatePane::doubleClickAction()
{
    if (!source())
        return;
    korr::KeyModeConfig& keys = source()->keyMode();
    keys.setEnabled(!keys.isEnabled());
}

// ---------------------------------------------------------------- PC logging

PcLoggingStatePane::PcLoggingStatePane(wxWindow* parent) : StatePane(parent, "PcLoggingStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901234"));
}

void PcLoggingStatePane::setState(int state)
{
    // There is no test for an equal value, so each call repaints at once.
    state_ = state;
    repaintNow();
}

void PcLoggingStatePane::doubleClickAction()
{
    if (!source())
        return;
    // Only state 0 asks for a start. State 1 goes to stopPcLogging like state 2, although its
    // label reads OFF.
    if (state_ == 0)
        source()->startPcLogging();
    else
        source()->stopPcLogging();
}

StatePaneLook PcLoggingStatePane::look() const
{
    // States 0 and 1 share the label and differ in colour, orange marking state 1; other values
    // fall back to the plain look.
    switch (state_) {
    case 1:
        return {translate("PC Logging OFF"), wxColour(255, 119, 0), *wxWHITE, false};
    case 2:
        return {translate("PC Logging ON"), wxColour(0, 170, 0), *wxWHITE, true};
    default:
        return normalStateLook(translate("PC Logging OFF"));
    }
}

// ---------------------------------------------------------------- auto store, EE

AutoStoreStatePane::AutoStoreStatePane(wxWindow* parent) : StatePane(parent, "AutoStoreStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901234"));
}

StatePaneLook AutoStoreStatePane::look() const
{
    EcuMediator* mediator = source() ? source()->mediator() : nullptr;
    // Without an automatic-storing object only the background shows.
    if (!mediator || !mediator->hasAutoStoreObject())
        return normalStateLook(korr::String());
    // On is white on black and Off is the red look, so here the highlighted colours mark the mode
    // being switched off.
    if (mediator->isAutoStoreOn())
        return {translate("Auto Store ON"), *wxBLACK, *wxWHITE, true};
    return highlightedStateLook(translate("Auto Store OFF"));
}

void AutoStoreStatePane::doubleClickAction()
{
    EcuMediator* mediator = source() ? source()->mediator() : nullptr;
    // The same condition as in look(), so a double click does nothing while the pane shows only
    // its background.
    if (mediator && mediator->hasAutoStoreObject())
        mediator->toggleAutoStore();
}

EEStatePane::EEStatePane(wxWindow* parent) : StatePane(parent, "EEStatePane")
{
    wxFont font = GetFont();
    font.SetPointSize(8);
    SetFont(font);
    const int scale = gw::screenDpiPercent();
    // Fixed pixels scaled by the screen's percentage, independent of the font: 150 gives 36 by 24.
    fixSize(wxSize(24 * scale / 100, 16 * scale / 100));
    SetToolTip(toolTipFor(false));
}

korr::String EEStatePane::toolTipFor(bool checksumError)
{
    return checksumError ? korr::String(translate("EE Checksum Error.\nECU may be busy writing to "
                                                  "non-volatile memory.\nDouble click to store "
                                                  "changes in ECU."))
                         : korr::String(translate("Double click to store changes in ECU.\n"));
}

void EEStatePane::attach(StatePaneSource& source)
{
    StatePane::attach(source);
    if (EcuMediator* mediator = source.mediator())
        mediator->checksumErrorChanged.connect(this, [this](bool) {
            // Both the tool tip and the repaint ask the mediator again instead of using the
            // signal's argument, so they agree with each other.
            SetToolTip(toolTipFor(checksumError()));
            repaintNow();
        });
    // The base attach has already repainted; only the tool tip still has to catch up with an error
    // present before attaching.
    SetToolTip(toolTipFor(checksumError()));
}

bool EEStatePane::checksumError() const
{
    // No source or no mediator counts as no error.
    EcuMediator* mediator = source() ? source()->mediator() : nullptr;
    return mediator && mediator->hasChecksumError();
}

StatePaneLook EEStatePane::look() const
{
    return checksumError() ? highlightedStateLook(translate("EE"))
                           : normalStateLook(korr::String());
}

void EEStatePane::doubleClickAction()
{
    EcuMediator* mediator = source() ? source()->mediator() : nullptr;
    vellora::Ecu* ecu = mediator ? mediator->ecu() : nullptr;
    // Storing needs an ECU object with open comms, otherwise the double click does nothing. It
    // does not depend on checksumError(), so it works in both looks, and the result of the commit
    // is dropped.
    if (ecu && ecu->commsApi().isOpen())
        (void)mediator->commitCalibration();
}

} // namespace txcore
