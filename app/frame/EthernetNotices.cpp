#include "app/frame/EthernetNotices.h"

#include "app/ports/PortKeys.h"
#include "app/ports/PortSettings.h"
#include "app/settings/UserSettings.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/ethernet/ZEthernetBroadcastListener.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/windows/Notification.h"

#include <algorithm>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

constexpr int kInformation = 3;
constexpr int kWarning = 2;

// Shown: the controller still lists it (a closed notice may live on in a
// caller's copy).
gw::NotificationPtr shown(const std::weak_ptr<gw::Notification>& weak)
{
    gw::NotificationPtr notification = weak.lock();
    if (!notification)
        return nullptr;
    const auto& list = gw::NotificationController::instance().notifications();
    return std::find(list.begin(), list.end(), notification) != list.end() ? notification : nullptr;
}

void close(std::weak_ptr<gw::Notification>& weak)
{
    if (gw::NotificationPtr notification = weak.lock())
        gw::closeNotification(notification);
    weak.reset();
}

} // namespace

void BroadcastConnectDelegate::run(IEthernetNoticeHost& host, korr::UserSettings& settings) const
{
    if (!host.frameReady())
        return;
    // The five keys, then one save for all of them.
    const PortSettings ports(settings);
    ports.portType(String(portkey::SelectedType)).setValue(korr::PortEthernet);
    ports.text(String(portkey::ZethernetHost)).setValue(broadcast.senderAddress);
    ports.integer(String(portkey::ZethernetPort)).setValue(broadcast.senderPort);
    ports.integer(String(portkey::ZethernetSerial)).setValue(broadcast.serial);
    ports.text(String(portkey::SelectedName))
        .setValue(String(korr::translate("Ethernet %0:%1"))
                      .arg(broadcast.senderAddress)
                      .arg(static_cast<int>(broadcast.senderPort)));
    settings.saveIfDirty();
    if (connect == 1)
        host.connectEcu();
}

EthernetNotices::EthernetNotices(IEthernetNoticeHost& host, korr::UserSettings& settings,
                                 vellora::ZEthernetBroadcastListener& listener)
    : host_(host), settings_(settings), listener_(listener)
{}

EthernetNotices::~EthernetNotices()
{
    listener_.beaconReceived.disconnect(this);
    listener_.firewallStatusChanged.disconnect(this);
    listener_.errorText.disconnect(this);
    close(discovery_);
    close(error_);
}

void EthernetNotices::connectListener()
{
    listener_.beaconReceived.connect(this, &EthernetNotices::onBroadcast);
    listener_.firewallStatusChanged.connect(this, &EthernetNotices::onFirewallStatus);
    listener_.errorText.connect(this, &EthernetNotices::onError);
}

String EthernetNotices::noticeHtml(const String& plain)
{
    String html;
    std::size_t start = 0;
    const std::wstring text = plain.toStdWString();
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        html += gw::notificationText(String(text.substr(start, end - start)));
        if (end == std::wstring::npos)
            break;
        html += String("<br/>");
        start = end + 1;
    }
    return html;
}

gw::NotificationPtr EthernetNotices::discoveryNotice() const
{
    return shown(discovery_);
}

gw::NotificationPtr EthernetNotices::errorNotice() const
{
    return shown(error_);
}

void EthernetNotices::onBroadcast(const vellora::ZEthernetBroadcast& broadcast)
{
    if (!host_.frameReady())
        return;
    settings_.updateSelectedEthernetEcu(korr::ethernetEcuRecord(broadcast));

    vellora::Ecu* ecu = host_.ecu();
    if (!ecu)
        return;
    const vellora::CommsApi& comms = ecu->commsApi();
    if (comms.isOpen() && comms.state() != vellora::CommsState::Failing)
        return;
    if (broadcast.senderAddress != String("127.0.0.1") &&
        settings_.ethernetToasterMode() == korr::EthernetToasterMode::linkLocalOnly)
        return;

    if (discoveryNotice()) {
        if (shownBroadcast_ && shownBroadcast_->isSame(broadcast))
            return;
        close(discovery_);
    }

    korr::GuardedPtr<EthernetNotices> self(this);
    std::vector<gw::NotificationButton> buttons;
    for (const std::uint8_t connect : {std::uint8_t(0), std::uint8_t(1)}) {
        const BroadcastConnectDelegate delegate{broadcast, connect};
        buttons.push_back({connect ? korr::translate("Connect") : korr::translate("Set Selected"),
                           String(),
                           [self, delegate] {
                               if (self)
                                   delegate.run(self->host_, self->settings_);
                           },
                           false});
    }
    const String message = String(korr::translate("<b>Ethernet ECU Discovered</b><br/>")) +
                           noticeHtml(broadcast.description());
    discovery_ = gw::showNotification(kInformation, gw::loadIcon("connect.png"), message, buttons);
    shownBroadcast_ = broadcast;
}

void EthernetNotices::onFirewallStatus(const vellora::ZEthernetFirewallStatus& status)
{
    String message;
    if (status.firewallEnabled && (!status.portAllowed || status.portRestricted))
        message = korr::translate("A firewall may be blocking ethernet ECU discovery.\n\nPlease "
                                  "review your system firewall configuration.");
    else if (!status.error.empty())
        message = String(korr::translate("An error occurred whilst querying the firewall:\n\n")) +
                  status.error;
    showEthernetError(message, String("Firewall"));
}

void EthernetNotices::showEthernetError(const String& text, const String& title)
{
    close(error_);
    if (!text.empty())
        error_ = makeEthernetErrorNotice(text, title);
}

void EthernetNotices::showEthernetNoReplies()
{
    close(error_);
    const String message =
        String(korr::translate(
                   "No replies from ethernet ECU.\n\nThis may be because:\n1) Outbound traffic "
                   "being blocked by a firewall.\n2) The ECU is physically disconnected (or "
                   "powered off).\n3) The ECU does not have a serial number and its IP address "
                   "changed.\n\nPlease review your system firewall / internet security "
                   "settings\nto ensure that %0 is not being blocked.\n"))
            .arg(host_.productName());
    error_ = makeEthernetErrorNotice(message, String());
}

gw::NotificationPtr EthernetNotices::makeEthernetErrorNotice(const String& text,
                                                             const String& title)
{
    if (host_.helpGenMode())
        return nullptr;
    if (!title.empty() && !settings_.showEthernetError(title))
        return nullptr;

    // The text may come from the firewall, the network or the system: it is
    // plain text, never markup.
    const String message = String(korr::translate("<b>Ethernet Error</b><br/>")) +
                           noticeHtml(text) +
                           String(korr::translate("<br/><br/><a href=\"custom://notagain\">Do "
                                                  "not show this again</a>"));
    auto notification = std::make_shared<gw::Notification>();
    notification->level = kWarning;
    notification->message = message;
    korr::GuardedPtr<EthernetNotices> self(this);
    std::weak_ptr<gw::Notification> weak = notification;
    notification->linkCallback = [self, title, weak](const String& link) {
        if (link != String("custom://notagain") || !self)
            return;
        self->settings_.setShowEthernetError(title, false);
        self->settings_.save();
        if (gw::NotificationPtr shownNotice = weak.lock())
            gw::closeNotification(shownNotice);
    };
    gw::NotificationController::instance().add(notification);
    return notification;
}

void EthernetNotices::checkDiscoveryNotification()
{
    if (!discoveryNotice() || !shownBroadcast_)
        return;
    const auto& current = listener_.beacons();
    const bool announced =
        std::any_of(current.begin(), current.end(), [&](const vellora::ZEthernetBroadcast& b) {
            return b.isSame(*shownBroadcast_);
        });
    if (!announced)
        close(discovery_);
}

void EthernetNotices::onTick()
{
    korr::GuardedPtr<EthernetNotices> self(this);
    if (listener_.expireStale() && self)
        checkDiscoveryNotification();
    if (!self)
        return;
    if (tickCount_++ > kFlushAfterTicks) {
        tickCount_ = 0;
        host_.flushTraceLog();
    }
}

} // namespace txcore
