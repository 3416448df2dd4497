/*
 * Turns a comms status word into a pane state number, and that number into a label, icon, tool tip
 * and colours. setCommsStatus is where a new state enters; it also takes the shared animation
 * timer on entering state 3 and lets go of it on any other state. While the timer is held, its
 * ticks run through onBlinkTick to blinkStep, which flips the colour phase and repaints. Painting
 * derives label and colours afresh from state_ and highlight_, so those two must be set before a
 * repaint is asked for.
 */
#include "app/status_panes/CommsStatePane.h"

#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/ButtonBase.h"

#include <wx/dc.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::translate;

namespace {

constexpr std::uint32_t kConnected = 0x01;
constexpr std::uint32_t kOnline = 0x02;
constexpr std::uint32_t kErrors = 0x08;
constexpr std::uint32_t kOffline = 0x10;

constexpr int kOfflineState = 3;
constexpr std::uint64_t kBlinkMs = 500;

const wxColour kGreen(0, 127, 0);

} // namespace

int commsPaneState(std::uint32_t status)
{
    // The order of the tests is the priority, and the first match wins: 0x13 gives 3 although the
    // online bit is set, 0x0B gives 4, and 0x12 gives 0 because nothing counts without bit 0.
    if (!(status & kConnected))
        return 0;
    if (status & kOffline)
        return 3;
    if (status & kErrors)
        return 4;
    if (status & kOnline)
        return 2;
    return 1;
}

CommsPaneText commsPaneText(int state)
{
    switch (state) {
    case 0:
        return {translate("Disconnected"), translate("Disconnected"), "disconnect.png"};
    case 1:
        return {translate("Connecting"), translate("Establishing connection"), "search.png"};
    case 2:
        return {translate("Online"), translate("Online"), "connect.png"};
    case 3:
        return {translate("Offline"), translate("Offline"), "error.png"};
    case 4:
        return {translate("Errors"), translate("Online, experiencing comms errors"), "warning.png"};
    default:
        return {};
    }
}

CommsPaneColours commsPaneColours(int state, bool highlight, const wxColour& paneText)
{
    switch (state) {
    case 0:
        return {wxColour(), paneText};
    case 3:
        return highlight ? CommsPaneColours{*wxRED, *wxWHITE} : CommsPaneColours{*wxWHITE, *wxRED};
    case 4:
        return {*wxRED, *wxWHITE};
    default:
        return {kGreen, *wxWHITE};
    }
}

CommsStatePane::CommsStatePane(wxWindow* parent) : StatePane(parent, "CommsStatePane")
{
    // The width comes from eighteen digits rather than from a label, so it stays the same through
    // all states and translations.
    fixSizeForWidth(boldTextWidth("012345678901234567"));
    setCommsStatus(0);
}

CommsStatePane::~CommsStatePane()
{
    releaseTimer();
}

bool CommsStatePane::holdsAnimTimer() const
{
    return timer_.isValid();
}

void CommsStatePane::setCommsStatus(std::uint32_t status)
{
    state_ = commsPaneState(status);
    const CommsPaneText text = commsPaneText(state_);
    icon_ = text.icon.empty() ? gw::Icon() : gw::loadIcon(text.icon);
    toolTip_ = text.toolTip;
    SetToolTip(toolTip_);
    // Runs with no timer held as well, first from the constructor, so releaseTimer must cope with
    // an empty connection and a null pointer.
    if (state_ != kOfflineState) {
        releaseTimer();
    } else if (!timer_.isValid()) {
        // A repeated report of the state keeps the running blink.
        timer_ = gw::AnimTimer::shared();
        tick_ = timer_->tick.connect(this, &CommsStatePane::onBlinkTick);
        // A new blink starts with the red phase at full length, whatever phase the previous one
        // ended in.
        stopwatch_.restart();
        highlight_ = true;
    }
    repaintWithParent();
}

void CommsStatePane::onBlinkTick()
{
    blinkStep(stopwatch_.elapsedMs());
}

void CommsStatePane::blinkStep(std::uint64_t elapsedMs)
{
    // The flip happens on the first tick at or after 500 ms: with ticks every 200 ms, those at 200
    // and 400 are dropped and the one at 600 flips.
    if (state_ != kOfflineState || elapsedMs < kBlinkMs)
        return;
    highlight_ = !highlight_;
    stopwatch_.restart();
    repaintWithParent();
}

void CommsStatePane::releaseTimer()
{
    tick_.disconnect();
    tick_ = {};
    timer_ = nullptr;
}

void CommsStatePane::repaintWithParent()
{
    Refresh();
    if (wxWindow* parent = GetParent()) {
        parent->Refresh();
        parent->Update();
    }
}

StatePaneLook CommsStatePane::look() const
{
    const CommsPaneColours colours = commsPaneColours(state_, highlight_, GetForegroundColour());
    return {commsPaneText(state_).label, colours.fill, colours.text, true};
}

void CommsStatePane::paintPane(wxDC& dc)
{
    const wxSize client = GetClientSize();
    // The pane's own ground first: state 0 draws no fill of its own.
    paintStateLook(dc, client, normalStateLook(korr::String()), GetFont());
    int iconWidth = 0;
    const wxBitmap bitmap = gw::bitmapForWindow(icon_.bitmapFor(this), this);
    if (bitmap.IsOk()) {
        const wxSize shown = bitmap.GetLogicalSize();
        dc.DrawBitmap(bitmap, 0, (client.y - shown.y) / 2, true);
        iconWidth = shown.x;
    }
    const StatePaneLook shown = look();
    if (state_ != 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(shown.background));
        // The fill runs to the right edge: an icon 16 wide in a pane 120 wide gives a start at 21
        // and a width of 99. Without an icon the start is 5.
        dc.DrawRectangle(iconWidth + 5, 0, client.x - iconWidth - 5, client.y);
    }
    if (shown.text.empty())
        return;
    dc.SetFont(GetFont());
    dc.SetTextForeground(shown.foreground);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(shown.text, iconWidth + 6, 1);
}

} // namespace txcore
