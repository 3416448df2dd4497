#include "core/ports/ZSBDevice.h"

#include "core/ports/HidDeviceHandle.h"
#include "core/ports/CommsError.h"
#include "core/ports/HeldBytes.h"
#include "core/ports/HidPort.h"
#include "core/ports/SerialSettings.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korr {
namespace {

constexpr std::uint8_t kToBoxData = 0x01;
constexpr std::uint8_t kToBoxSettings = 0x02;
constexpr std::uint8_t kToBoxPurge = 0x03;
// Received bytes the port has not read yet are kept up to this many.
constexpr std::size_t kReceiveLimit = 64 * 1024;
constexpr std::uint32_t kBusPollMs = 20;

// The pot box on the HID bus. A bus thread reads the box's reports and keeps
// the serial bytes until the port reads them; writes are made by the port's
// caller while the bus thread reads (the handle allows one read and one
// write at a time).
class HidZSBDevice final : public ZSBDevice
{
public:
    ~HidZSBDevice() override { stop(); }

    int open(const String& name, const SerialLineSettings& settings) override
    {
        stop();
        HidDeviceInfoList boxes(kOwnUsbVendorId, kPotBoxProductId);
        String path;
        while (boxes.next())
            if (boxes.serialNumberString() == name) {
                path = boxes.devicePath();
                break;
            }
        if (path.empty())
            return ErrorNotOpen;
        if (handle_.openOverlapped(path) != HidDeviceHandle::Success)
            return ErrorNotOpen;
        if (handle_.outputReportLength() < 2 + sizeof(SerialLineSettings) ||
            handle_.inputReportLength() < 4) {
            handle_.close();
            return ErrorInvalidSettings;
        }
        if (!sendSettings(settings)) {
            handle_.close();
            return ErrorFailed;
        }
        attached_ = true;
        connected_ = true;
        running_ = true;
        thread_ = std::thread([this] { run(); });
        return 0;
    }

    void applySettings(const SerialLineSettings& settings) override { sendSettings(settings); }

    bool isConnected() const override { return attached_ && connected_; }

    bool write(const std::uint8_t* data, std::size_t n, std::size_t& sent) override
    {
        sent = 0;
        if (!attached_)
            return false;
        const std::size_t capacity = std::min<std::size_t>(handle_.outputReportLength() - 3, 255);
        while (sent < n) {
            const std::size_t k = std::min(capacity, n - sent);
            std::vector<std::uint8_t> body(1 + k);
            body[0] = static_cast<std::uint8_t>(k);
            std::copy_n(data + sent, k, body.begin() + 1);
            if (!sendReport(kToBoxData, body))
                return false;
            sent += k;
        }
        return true;
    }

    long read(std::uint8_t* buffer, std::size_t n, unsigned timeoutMs) override
    {
        std::unique_lock<std::mutex> guard(lock_);
        arrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                          [&] { return !received_.empty() || !attached_; });
        if (received_.empty())
            return attached_ ? 0 : -1;
        return static_cast<long>(received_.takeInto(buffer, n));
    }

    void purge() override
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            received_.clear();
        }
        if (attached_)
            sendReport(kToBoxPurge, {});
    }

    std::size_t pending() const override
    {
        std::lock_guard<std::mutex> guard(lock_);
        return received_.size();
    }

    unsigned takeLineErrors() override
    {
        std::lock_guard<std::mutex> guard(lock_);
        return std::exchange(lineErrors_, 0u);
    }

private:
    bool sendSettings(const SerialLineSettings& settings)
    {
        const auto block = SerialPortBase::toBlock(settings);
        return sendReport(kToBoxSettings, {block.begin(), block.end()});
    }

    bool sendReport(std::uint8_t kind, const std::vector<std::uint8_t>& body)
    {
        std::lock_guard<std::mutex> guard(writeLock_);
        std::vector<std::uint8_t> report(handle_.outputReportLength(), 0);
        if (report.size() < 2 + body.size())
            return false;
        report[1] = kind;
        std::copy(body.begin(), body.end(), report.begin() + 2);
        return handle_.write(report.data()) == HidDeviceHandle::Success;
    }

    void run()
    {
        std::vector<std::uint8_t> report(handle_.inputReportLength());
        while (running_) {
            const int r = handle_.read(report.data(), kBusPollMs);
            if (r == HidDeviceHandle::TimedOut)
                continue;
            if (r != HidDeviceHandle::Success)
                break;
            const ZSBReport parsed = parseZSBReport(report.data(), report.size());
            if (parsed.kind == ZSBReport::Status) {
                connected_ = parsed.connected;
            } else if (parsed.kind == ZSBReport::SerialData && parsed.size > 0) {
                std::lock_guard<std::mutex> guard(lock_);
                const std::size_t room = kReceiveLimit - received_.size();
                const std::size_t k = std::min(room, parsed.size);
                received_.append(parsed.data, k);
                if (k < parsed.size)
                    lineErrors_ |= ErrorRxOver;
                arrived_.notify_all();
            }
        }
        std::lock_guard<std::mutex> guard(lock_);
        attached_ = false;
        arrived_.notify_all();
    }

    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        handle_.close();
        attached_ = false;
        connected_ = false;
    }

    HidDeviceHandle handle_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> attached_{false};
    std::atomic<bool> connected_{false};
    mutable std::mutex lock_;
    std::mutex writeLock_;
    std::condition_variable arrived_;
    HeldBytes received_;
    unsigned lineErrors_ = 0;
};

} // namespace

std::unique_ptr<ZSBDevice> makeZSBDevice()
{
    if (const ZSBDeviceFactory& factory = ZSBDeviceFactoryHook::get())
        return factory();
    return std::make_unique<HidZSBDevice>();
}

ZSBReport parseZSBReport(const std::uint8_t* report, std::size_t length)
{
    ZSBReport r;
    if (!report || length < 2)
        return r;
    switch (report[1]) {
    case ZSBReport::SerialData:
    case ZSBReport::Encoders: {
        if (length < 3)
            return r;
        r.kind = static_cast<ZSBReport::Kind>(report[1]);
        r.data = report + 3;
        r.size = std::min<std::size_t>(report[2], length - 3);
        return r;
    }
    case ZSBReport::Status:
        if (length < 3)
            return r;
        r.kind = ZSBReport::Status;
        r.connected = (report[2] & 1) != 0;
        return r;
    default:
        return r;
    }
}

std::vector<String> potBoxSerials()
{
    std::vector<String> serials;
    HidDeviceInfoList boxes(kOwnUsbVendorId, kPotBoxProductId);
    while (boxes.next()) {
        String serial = boxes.serialNumberString();
        if (!serial.empty())
            serials.push_back(std::move(serial));
    }
    return serials;
}

} // namespace korr
