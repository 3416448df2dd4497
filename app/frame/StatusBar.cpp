#include "app/frame/StatusBar.h"

#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "app/status_panes/CommsStatePane.h"
#include "app/status_panes/StatePanes.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Label.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/gauge.h>

#include <algorithm>

namespace txcore {

namespace gw = korr::gui::wx;

namespace {

// Size grip, tool tips for the fields, an ellipsis at the end of long texts,
// the whole bar repainted on a resize.
constexpr long kBarStyle =
    wxSTB_SIZEGRIP | wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE;

constexpr int kFreezePane = 1;
constexpr int kCommsPane = 8;
constexpr int kAutoStorePane = 6;

} // namespace

std::array<int, StatusBar::kFieldCount> StatusBar::fieldWidths(const std::array<int, 9>& paneWidths)
{
    std::array<int, kFieldCount> widths{};
    widths[0] = -1;
    widths[kGaugeField] = kGaugeWidth;
    for (int i = 0; i < 8; ++i)
        widths[kFirstPaneField + i] = paneWidths[i] - 2;
    widths[kFieldCount - 1] = paneWidths[kCommsPane] + 20;
    return widths;
}

StatusBar::StatusBar(wxFrame* frame) : wxStatusBar(frame, wxID_ANY, kBarStyle, "statusBar")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_SIZE, &StatusBar::onSize, this);
    Bind(wxEVT_PAINT, &StatusBar::onPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &StatusBar::onEraseBackground, this);
    // The label keeps the size of field 0 whatever its text, and ends a text
    // too long for it with an ellipsis, as the bar's own fields would.
    label_ = new gw::Label(this, korr::translate(" "), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    label_->SetName("StatusBarLabel");
    SetFieldsCount(kFieldCount);
    gauge_ = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, wxDefaultSize,
                         wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
    gauge_->SetName("StatusBarProgress");
    panes_ = {
        new ExtendedLimitsPane(this),  new FreezeStatePane(this),  new HoldStatePane(this),
        new CoarseFineStatePane(this), new KeyModeStatePane(this), new PcLoggingStatePane(this),
        new AutoStoreStatePane(this),  new EEStatePane(this),      new CommsStatePane(this)};
    std::array<int, 9> paneWidths{};
    int paneHeight = 0;
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        paneWidths[i] = panes_[i]->GetSize().x;
        paneHeight = std::max(paneHeight, panes_[i]->GetSize().y);
    }
    const std::array<int, kFieldCount> widths = fieldWidths(paneWidths);
    SetStatusWidths(kFieldCount, widths.data());
    // Room for the panes, which sit one pixel below the top of their fields.
    SetMinHeight(paneHeight + 2);
    gauge_->SetSize(kGaugeWidth, kGaugeHeight);
    gauge_->Hide();
    if (gw::isCustomTheme()) {
        SetBackgroundColour(gw::systemColour(15));
        SetForegroundColour(gw::systemColour(18));
    }
    label_->SetForegroundColour(gw::systemColour(18));
    label_->setDoubleBuffered();
    frame->SetStatusBar(this);
}

StatusBar::~StatusBar()
{
    releaseTimer();
    for (auto& c : commsConnections_)
        c.disconnect();
    for (auto& c : calibrationConnections_)
        c.disconnect();
}

CommsStatePane* StatusBar::commsPane() const
{
    return static_cast<CommsStatePane*>(panes_[kCommsPane]);
}

FreezeStatePane* StatusBar::freezePane() const
{
    return static_cast<FreezeStatePane*>(panes_[kFreezePane]);
}

AutoStoreStatePane* StatusBar::autoStorePane() const
{
    return static_cast<AutoStoreStatePane*>(panes_[kAutoStorePane]);
}

bool StatusBar::holdsAnimTimer() const
{
    return timer_.isValid();
}

void StatusBar::DoUpdateStatusText(int field)
{
    wxStatusBar::DoUpdateStatusText(field);
    // Only field 0 carries text; the other fields hold controls.
    if (field == 0)
        label_->SetLabel(GetStatusText(0));
}

void StatusBar::onSize(wxSizeEvent& event)
{
    // The library's handling first: it works out the fields for the new size
    // (and passes the event on).
    wxStatusBar::OnSize(event);
    wxRect rect;
    if (GetFieldRect(0, rect))
        // A frame narrower than the fixed fields leaves field 0 no room (its
        // width goes negative): the label then shrinks to nothing.
        label_->SetSize(labelX(rect.x, gw::dpiPercent(this)), rect.y, std::max(0, rect.width),
                        rect.height);
    if (GetFieldRect(kGaugeField, rect))
        gauge_->Move(rect.x + 3, rect.y + 1);
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (GetFieldRect(kFirstPaneField + int(i), rect))
            panes_[i]->Move(rect.x + 3, rect.y + 1);
    commsPane()->Refresh();
    Refresh();
    Update();
}

void StatusBar::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

void StatusBar::onEraseBackground(wxEraseEvent&) {}

void StatusBar::setProgress(double fraction)
{
    // The gauge is handed values within its range: an ended operation
    // reported as -1 shows an empty gauge, as a control limited to its range
    // shows it, and the toolkit's checks of the range stay quiet.
    const double scaled = kGaugeRange * fraction;
    const int value =
        scaled <= 0 ? 0 : (scaled >= kGaugeRange ? kGaugeRange : static_cast<int>(scaled));
    if (value != gauge_->GetValue())
        gauge_->SetValue(value);
    if (fraction >= 0 && fraction < 1) {
        gauge_->Show();
        hideCountdown_ = -1;
        releaseTimer();
        return;
    }
    if (!timer_.isValid()) {
        timer_ = gw::AnimTimer::shared();
        tick_ = timer_->tick.connect(this, &StatusBar::onProgressTick);
    }
    hideCountdown_ = int(korr::UserSettings::instance().uiFps());
}

void StatusBar::onProgressTick()
{
    if (hideCountdown_ > 0) {
        --hideCountdown_;
        return;
    }
    if (hideCountdown_ == 0) {
        gauge_->Hide();
        hideCountdown_ = -1;
    }
    releaseTimer();
}

void StatusBar::releaseTimer()
{
    tick_.disconnect();
    tick_ = {};
    timer_ = nullptr;
}

void StatusBar::attachPanes(StatePaneSource& source)
{
    for (StatePane* pane : panes_)
        pane->attach(source);
}

void StatusBar::setSession(Session* session)
{
    vellora::Ecu* ecu = session ? session->ecu() : nullptr;
    if (!ecu)
        return;
    for (auto& c : commsConnections_)
        c.disconnect();
    for (auto& c : calibrationConnections_)
        c.disconnect();
    commsConnections_.clear();
    calibrationConnections_.clear();
    CommsStatePane* comms = commsPane();
    commsConnections_.push_back(ecu->commsStatusChanged.connect(
        comms, [comms](std::uint32_t status) { comms->setCommsStatus(status); }));
    AutoStoreStatePane* autoStore = autoStorePane();
    calibrationConnections_.push_back(
        ecu->calChanged.connect(autoStore, [autoStore](const std::vector<vellora::ChangeDetail>&) {
            autoStore->Refresh();
        }));
    calibrationConnections_.push_back(
        ecu->calibrationReset.connect(autoStore, [autoStore] { autoStore->Refresh(); }));
    autoStore->Refresh();
}

} // namespace txcore
