#pragma once
// Finding the ports of a set of transport kinds in the background. A
// PortEnumRequest runs on the runnable thread and reports every port found,
// kind by kind in a fixed order (FTDI, COM, HID, libusb, ZSB, PCAN, Kvaser,
// Vector, Pellmar), to its listener, then finished(cancelled). A kind whose
// driver library is missing yields no port and the run goes on. The
// cancellation token is tested after every port and every kind; a stopped
// run still reports finished(true).
//
// PortInfoEnumListener turns the reports into PortInfo objects and emits
// them on the main thread through signal proxies: an emission whose signal
// is gone by then is dropped. PortEnumController is what a settings panel
// owns: one listener for its whole life and a new request (cancelling the
// one before) at each start.
#include "app/ports/PortInfo.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/ports/CanPortVectorXL.h"
#include "core/ports/FtdiPort.h"
#include "core/ports/LibUsbPort.h"
#include "core/ports/PCanPort.h"
#include "core/ports/PellmarCanPort.h"
#include "core/runtime/threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace txcore {

class Cancellation : public korr::RCObject
{
public:
    void cancel() { cancelled_.exchange(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

// A COM port as the tty listing gives it.
struct ComPortEntry
{
    korr::String devicePath;
    korr::String description;
};

struct KvaserChannelEntry
{
    int channel = 0;
    korr::String name;
    bool isVirtual = false;
};

// Where each kind's devices come from: the drivers unless a test replaces
// one. Called on the enumerating thread.
struct PortEnumSources
{
    // The maker's USB vendor id that the HID search looks for.
    std::uint16_t hidVendorId;
    std::function<bool()> ftdiPresent;
    std::function<std::vector<korr::FtdiDeviceEntry>()> ftdiDevices;
    std::function<std::vector<ComPortEntry>()> comPorts;
    // Product text and path of every HID device of the vendor that opens.
    std::function<std::vector<std::pair<korr::String, korr::String>>(std::uint16_t)> hidDevices;
    std::function<bool()> libUsbPresent;
    std::function<std::vector<korr::LibUsbDeviceEntry>()> libUsbDevices;
    std::function<std::vector<korr::String>()> zsbSerials;
    std::function<std::vector<korr::PcanChannelEntry>()> pcanChannels;
    std::function<std::vector<KvaserChannelEntry>()> kvaserChannels;
    std::function<std::vector<korr::VectorChannelEntry>()> vectorChannels;
    std::function<std::vector<korr::PellmarInterfaceEntry>()> pellmarInterfaces;

    // The drivers of this machine (COM from the tty listing, HID from
    // hidraw; no Vector channels on Linux).
    static PortEnumSources system();
};

class PortEnumListener : public korr::RCObject
{
public:
    virtual void onCom(const ComPortEntry& entry) = 0;
    virtual void onLibUsb(const korr::LibUsbDeviceEntry& entry) = 0;
    virtual void onZsb(const korr::String& serial) = 0;
    virtual void onFtdi(const korr::FtdiDeviceEntry& entry) = 0;
    virtual void onHid(const korr::String& productText, const korr::String& path) = 0;
    virtual void onPcan(const korr::PcanChannelEntry& entry) = 0;
    virtual void onPellmar(const korr::PellmarInterfaceEntry& entry) = 0;
    virtual void onKvaser(const KvaserChannelEntry& entry) = 0;
    virtual void onVector(const korr::VectorChannelEntry& entry) = 0;
    virtual void finished(bool cancelled) = 0;
};

class PortInfoEnumListener : public PortEnumListener
{
public:
    PortInfoEnumListener();
    ~PortInfoEnumListener() override;

    // Emitted on the main thread.
    korr::Signal<korr::RCPtr<PortInfo>>& portFound() { return *portFound_; }
    korr::Signal<bool>& finishedSignal() { return *finished_; }

    void onCom(const ComPortEntry& entry) override;
    void onLibUsb(const korr::LibUsbDeviceEntry& entry) override;
    void onZsb(const korr::String& serial) override;
    void onFtdi(const korr::FtdiDeviceEntry& entry) override;
    void onHid(const korr::String& productText, const korr::String& path) override;
    void onPcan(const korr::PcanChannelEntry& entry) override;
    void onPellmar(const korr::PellmarInterfaceEntry& entry) override;
    void onKvaser(const KvaserChannelEntry& entry) override;
    void onVector(const korr::VectorChannelEntry& entry) override;
    void finished(bool cancelled) override;

private:
    void found(PortInfo* port);

    std::unique_ptr<korr::Signal<korr::RCPtr<PortInfo>>> portFound_;
    std::unique_ptr<korr::Signal<bool>> finished_;
};

class PortEnumRequest : public korr::Runnable
{
public:
    PortEnumRequest(korr::RCPtr<PortEnumListener> listener, std::set<int> types,
                    korr::RCPtr<Cancellation> token,
                    std::shared_ptr<const PortEnumSources> sources = nullptr);
    void run() override;

private:
    korr::RCPtr<PortEnumListener> listener_;
    std::set<int> types_;
    korr::RCPtr<Cancellation> token_;
    std::shared_ptr<const PortEnumSources> sources_;
};

class PortEnumController
{
public:
    explicit PortEnumController(std::shared_ptr<const PortEnumSources> sources = nullptr);
    ~PortEnumController();
    PortEnumController(const PortEnumController&) = delete;
    PortEnumController& operator=(const PortEnumController&) = delete;

    PortInfoEnumListener& listener() const { return *listener_; }
    // Cancels the request before and posts a new one for `types`.
    void start(const std::set<int>& types,
               korr::RunnableThread& thread = korr::RunnableThread::shared());
    void cancel();

private:
    korr::RCPtr<PortInfoEnumListener> listener_;
    korr::RCPtr<Cancellation> token_;
    std::shared_ptr<const PortEnumSources> sources_;
};

} // namespace txcore
