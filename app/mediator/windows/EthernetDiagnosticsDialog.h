#pragma once
// txcore::EthernetDiagnosticsDialog: "Ethernet Diagnositcs" (the title as the
// program has always spelled it), a modeless window that helps find out why
// an ECU on the Ethernet link is not seen. Two tabs: "IP Config" shows the
// host's network configuration as "ip address" prints it (run as a child
// with its arguments handed over directly, never through a shell, again on
// "Refresh"; at most kOutputLimit bytes of output are shown and a run still
// going after kTimeoutMs is ended), and "Broadcasts" lists the announcements
// that the ECUs send, as the broadcast listener hears them: one row per
// device (name, version, serial and sender address), updated in place when
// the device announces itself again. At most kMaxRows devices are listed;
// announcements of further devices are left out.
//
// Main thread only; the listener's signals arrive there.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "gui/widgets/Dialog.h"

#include <wx/timer.h>

#include <cstdint>
#include <ctime>
#include <memory>

namespace korr {
class Process;
} // namespace korr
namespace korr::gui::wx {
class Button;
class ModelGridAuto;
class Panel;
class RichTextEdit;
class TabControl;
} // namespace korr::gui::wx
namespace vellora {
class ZEthernetBroadcast;
class ZEthernetBroadcastListener;
} // namespace vellora

namespace txcore {

// One row of the broadcast list, as shown.
struct EthernetBroadcast
{
    // When the row was built: a local date and time, to the second.
    std::time_t time = 0;
    korr::String name;
    korr::String version;
    korr::String serial;
    korr::String deviceIp;
    korr::String fromIp;
    korr::String fromPort;

    // The same device: name, version, serial and sender address equal.
    bool sameDevice(const EthernetBroadcast& other) const;
};

// The row of an announcement heard at `time`.
EthernetBroadcast makeEthernetBroadcast(const vellora::ZEthernetBroadcast& broadcast,
                                        std::time_t time);

// The columns Time ("hh:mm:ss" of the row's time, never its date), Name,
// Version, Serial, From IP, From Port and Device IP; the titles are
// translated each time they are asked for.
struct EthernetBroadcastTraits : korr::FieldTraits<EthernetBroadcast>
{
    EthernetBroadcastTraits();
};
using EthernetBroadcastModel = korr::DequeModel<EthernetBroadcast, EthernetBroadcastTraits>;

class EthernetDiagnosticsDialog : public korr::gui::wx::Dialog
{
public:
    static constexpr std::size_t kOutputLimit = 256 * 1024;
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kMaxRows = 256;

    // `listener` (may be null) outlives the dialog or tells it when it goes.
    EthernetDiagnosticsDialog(wxWindow* parent, vellora::ZEthernetBroadcastListener* listener);
    ~EthernetDiagnosticsDialog() override;

    // Starts the command again; the edit is cleared first.
    void runIpConfig();
    void appendIpConfigOutput();
    void onBroadcast(const vellora::ZEthernetBroadcast& broadcast);
    // Puts the row over the same device's; false when none is listed.
    bool updateExistingBroadcast(const EthernetBroadcast& row);

    // The program and its arguments the IP Config tab runs (tests replace it).
    korr::String commandLine = korr::String("ip address");

    EthernetBroadcastModel& broadcasts() { return *broadcasts_; }
    korr::gui::wx::TabControl* tabs() const { return tabs_; }
    korr::gui::wx::RichTextEdit* ipConfigEdit() const { return ipConfigEdit_; }
    korr::gui::wx::Button* refreshButton() const { return refreshButton_; }
    korr::gui::wx::ModelGridAuto* broadcastsGrid() const { return broadcastsGrid_; }
    korr::Process* ipConfigProcess() const { return process_.get(); }

private:
    void onTimeout(wxTimerEvent& event);

    std::unique_ptr<EthernetBroadcastModel> broadcasts_;
    korr::gui::wx::TabControl* tabs_ = nullptr;
    korr::gui::wx::Panel* ipConfigPage_ = nullptr;
    korr::gui::wx::Panel* broadcastsPage_ = nullptr;
    korr::gui::wx::RichTextEdit* ipConfigEdit_ = nullptr;
    korr::gui::wx::Button* refreshButton_ = nullptr;
    korr::gui::wx::ModelGridAuto* broadcastsGrid_ = nullptr;
    korr::RefCountedGuardedPtr<korr::Process> process_;
    std::size_t shownBytes_ = 0;
    // New devices' rows reach the grid, which re-measures its columns, in one
    // reset once the burst they came in has been handled.
    bool widthsPending_ = false;
    wxTimer timeout_;
};

} // namespace txcore
