#pragma once
// A HID device layer for tests: devices with a report descriptor, a queue of
// input reports in hidraw's form and a record of what was written. Waits
// answer at once: ready when there is something to read, else timed out.
#include "platform/errors/WinError.h"
#include "platform/hid/HidDevice.h"

#include <algorithm>
#include <deque>
#include <map>

namespace korr::platform::hid::fake {

struct FakeDevice
{
    DeviceInfo info;
    std::vector<std::uint8_t> descriptor;
    std::deque<std::vector<std::uint8_t>> input; // as hidraw hands them out
    std::vector<std::vector<std::uint8_t>> written;
    bool openFails = false;
    bool readWaitFails = false;
    // How writes go: accepted, left waiting until the time-out, or refused.
    enum class WriteMode
    {
        Accept,
        Stall,
        Fail
    } writeMode = WriteMode::Accept;
    std::uint32_t inputBufferLimit = 64; // larger requests are refused
    std::uint32_t driverBufferCount = 32;
    std::wstring product;
    std::wstring serial;
};

class FakeBackend : public Backend
{
public:
    FakeBackend() : installed_(this) {}

    FakeDevice& add(const std::string& path, std::uint16_t vendor, std::uint16_t product,
                    std::vector<std::uint8_t> descriptor)
    {
        FakeDevice& d = devices_[path];
        d.info = {path, vendor, product};
        d.descriptor = std::move(descriptor);
        order_.push_back(path);
        return d;
    }
    FakeDevice& device(const std::string& path) { return devices_.at(path); }
    int openCount() const { return static_cast<int>(open_.size()); }
    std::vector<std::uint32_t> bufferRequests;

    std::vector<DeviceInfo> devices() override
    {
        std::vector<DeviceInfo> list;
        for (const std::string& p : order_)
            list.push_back(devices_.at(p).info);
        return list;
    }
    int open(const std::string& path) override
    {
        auto it = devices_.find(path);
        if (it == devices_.end() || it->second.openFails) {
            setLastError(ERROR_FILE_NOT_FOUND);
            return -1;
        }
        open_[next_] = &it->second;
        return next_++;
    }
    void close(int fd) override { open_.erase(fd); }
    bool reportDescriptor(int fd, std::vector<std::uint8_t>& bytes) override
    {
        bytes = at(fd).descriptor;
        return true;
    }
    Wait wait(int fd, bool forWriting, int) override
    {
        FakeDevice& d = at(fd);
        if (forWriting)
            return d.writeMode == FakeDevice::WriteMode::Stall ? Wait::TimedOut : Wait::Ready;
        if (d.readWaitFails)
            return Wait::Failed;
        return d.input.empty() ? Wait::TimedOut : Wait::Ready;
    }
    long read(int fd, void* buffer, std::size_t size) override
    {
        FakeDevice& d = at(fd);
        if (d.input.empty()) {
            setLastError(ERROR_IO_PENDING);
            return -1;
        }
        std::vector<std::uint8_t> report = std::move(d.input.front());
        d.input.pop_front();
        const std::size_t n = std::min(size, report.size());
        std::copy(report.begin(), report.begin() + n, static_cast<std::uint8_t*>(buffer));
        return static_cast<long>(n);
    }
    long write(int fd, const void* buffer, std::size_t size) override
    {
        FakeDevice& d = at(fd);
        switch (d.writeMode) {
        case FakeDevice::WriteMode::Stall:
            setLastError(ERROR_IO_PENDING);
            return -1;
        case FakeDevice::WriteMode::Fail:
            setLastError(ERROR_GEN_FAILURE);
            return -1;
        case FakeDevice::WriteMode::Accept:
            break;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        d.written.emplace_back(bytes, bytes + size);
        return static_cast<long>(size);
    }
    bool setInputBufferCount(int fd, std::uint32_t count) override
    {
        bufferRequests.push_back(count);
        FakeDevice& d = at(fd);
        if (count > d.inputBufferLimit)
            return false;
        d.driverBufferCount = count;
        return true;
    }
    std::uint32_t inputBufferCount(int fd) override { return at(fd).driverBufferCount; }
    bool productString(int fd, std::wstring& text) override
    {
        text = at(fd).product;
        return !text.empty();
    }
    bool serialNumberString(int fd, std::wstring& text) override
    {
        text = at(fd).serial;
        return !text.empty();
    }

private:
    FakeDevice& at(int fd) { return *open_.at(fd); }

    std::map<std::string, FakeDevice> devices_;
    std::vector<std::string> order_;
    std::map<int, FakeDevice*> open_;
    int next_ = 3;
    const BackendHook::Scope installed_;
};

// Report descriptors of typical devices.
// Vendor-defined, no report ids: `in` input bytes and `out` output bytes.
inline std::vector<std::uint8_t> plainDescriptor(std::uint8_t in, std::uint8_t out)
{
    return {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, in,
            0x09, 0x01, 0x81, 0x02, 0x95, out,  0x09, 0x01, 0x91, 0x02, 0xC0};
}

} // namespace korr::platform::hid::fake
