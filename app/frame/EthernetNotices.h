#pragma once
// txcore::EthernetNotices: the main frame's notices about Ethernet ECUs. The
// frame owns the discovery listener and one EthernetNotices, and hands it
// what the listener reports (onBroadcast, onFirewallStatus, onError; or lets
// connectListener connect the three) and every tick of the shared animation
// timer (onTick, after the frame repainted its pending areas).
//
// Discovery: an announcement raises the information notice "Ethernet ECU
// Discovered" naming the ECU, with the buttons "Set Selected" (stores the ECU
// as the selected Ethernet port: five "port/" keys, saved once) and "Connect"
// (the same, then connects). While the mediator's ECU is connected and not
// failing, nothing is raised; with "ethernet_toaster_mode" 0 only ECUs
// announcing from 127.0.0.1 are. One discovery notice at a time: the same
// announcement again raises nothing while its notice is shown, another one
// replaces it; the notice closes when its ECU's announcements expire.
//
// Errors: the warning notice "Ethernet Error" for a blocking firewall, a
// failed firewall query, a listener error and an ECU that gives no replies.
// Its "Do not show this again" link sets "EthernetError/<title>/show" false,
// saves the user settings and closes the notice; a notice of a silenced title
// is not shown (the untitled ones always are). One error notice at a time: a
// new one replaces it, an empty message only closes it.
//
// Every text the notices insert into their HTML (the ECU's description, the
// error texts) is escaped; its line breaks become HTML line breaks.
//
// Every 52nd tick the host flushes the trace log.
//
// The notices are the toolkit's notifications (NotificationController):
// the frame sets itself as the controller's main window. Destroying the
// object closes its notices. Main thread only (the listener's signals and the
// timer's ticks arrive there).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/ethernet/ZEthernetBroadcast.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace korr {
class UserSettings;
namespace gui::wx {
struct Notification;
}
} // namespace korr

namespace vellora {
class Ecu;
class ZEthernetBroadcastListener;
} // namespace vellora

namespace txcore {

// What the notices ask of the main frame.
class IEthernetNoticeHost
{
public:
    // False while the frame is being built or torn down: announcements and
    // the buttons then do nothing.
    virtual bool frameReady() const = 0;
    // The ECU mediator's ECU; null without a mediator or ECU.
    virtual vellora::Ecu* ecu() = 0;
    // Connects to the selected port (the mediator's doConnect).
    virtual void connectEcu() = 0;
    // Flushes the trace log's file.
    virtual void flushTraceLog() = 0;
    // Help-generation mode shows no error notices.
    virtual bool helpGenMode() const { return false; }
    // The program's name, in the no-replies notice.
    virtual korr::String productName() const = 0;

protected:
    ~IEthernetNoticeHost() = default;
};

// The action of a discovery notice's button: stores the broadcast's ECU as the
// selected Ethernet port ("port/selected_type" Ethernet, "port/zethernet/host",
// "port/zethernet/port", "port/zethernet/serial", "port/selected_name"
// "Ethernet <address>:<port>"), saves the settings once, and with the
// connect flag 1 connects.
struct BroadcastConnectDelegate
{
    vellora::ZEthernetBroadcast broadcast;
    std::uint8_t connect = 0;

    void run(IEthernetNoticeHost& host, korr::UserSettings& settings) const;
};

class EthernetNotices : public korr::GuardedObject
{
public:
    // A tick whose count before it exceeds this resets the count and flushes.
    static constexpr int kFlushAfterTicks = 50;

    // Every reference must outlive the object.
    EthernetNotices(IEthernetNoticeHost& host, korr::UserSettings& settings,
                    vellora::ZEthernetBroadcastListener& listener);
    ~EthernetNotices() override;
    EthernetNotices(const EthernetNotices&) = delete;
    EthernetNotices& operator=(const EthernetNotices&) = delete;

    // Connects the listener's beaconReceived, firewallStatusChanged and
    // errorText to the three handlers (for a frame that does not forward
    // them itself).
    void connectListener();

    // ---- What the frame forwards ----
    void onBroadcast(const vellora::ZEthernetBroadcast& broadcast);
    void onFirewallStatus(const vellora::ZEthernetFirewallStatus& status);
    // A listener error: shown untitled.
    void onError(const korr::String& text) { showEthernetError(text, korr::String()); }
    // One tick of the animation timer: drops expired announcements (closing
    // the discovery notice when its ECU went) and counts toward the flush.
    void onTick();
    // The mediator's report that an Ethernet ECU gives no replies.
    void showEthernetNoReplies();

    // ---- The parts ----
    // Closes the error notice; a non-empty plain text shows a new one.
    void showEthernetError(const korr::String& text, const korr::String& title);
    // The warning notice of a plain text, or null (help generation, a silenced
    // title).
    std::shared_ptr<korr::gui::wx::Notification> makeEthernetErrorNotice(const korr::String& text,
                                                                         const korr::String& title);
    // Closes the discovery notice when no current announcement is its ECU's.
    void checkDiscoveryNotification();

    // The notices while the controller shows them, else null.
    std::shared_ptr<korr::gui::wx::Notification> discoveryNotice() const;
    std::shared_ptr<korr::gui::wx::Notification> errorNotice() const;
    // The broadcast of the last discovery notice raised.
    const std::optional<vellora::ZEthernetBroadcast>& shownBroadcast() const
    {
        return shownBroadcast_;
    }
    int tickCount() const { return tickCount_; }

    // A plain text as notice HTML: escaped, line breaks as "<br/>".
    static korr::String noticeHtml(const korr::String& plain);

private:
    IEthernetNoticeHost& host_;
    korr::UserSettings& settings_;
    vellora::ZEthernetBroadcastListener& listener_;
    std::weak_ptr<korr::gui::wx::Notification> discovery_;
    std::optional<vellora::ZEthernetBroadcast> shownBroadcast_;
    std::weak_ptr<korr::gui::wx::Notification> error_;
    int tickCount_ = 0;
};

} // namespace txcore
