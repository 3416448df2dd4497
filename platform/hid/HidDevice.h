#pragma once
// Stands in for the Windows HID class driver and its SetupAPI device list:
// hidraw devices found through sysfs and opened as non-blocking descriptors.
// Report lengths come from the report descriptor, time-outs from poll. Reports
// keep the Windows form: the report-id byte first, 0 for a device that numbers
// no reports (hidraw leaves that byte out of such input reports; it is added
// here). The system calls sit behind Backend so that tests can install a fake
// device layer.
#include "platform/hooks/GlobalHook.h"

#include "platform/hid/ReportDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korr::platform::hid {

struct DeviceInfo
{
    std::string path; // "/dev/hidraw3"
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

enum class Wait
{
    Ready,
    TimedOut,
    Failed, // poll failed, or the device went away
};

// The system calls behind a device. read and write move one report and return
// the bytes moved, or -1 with the thread's last error set: ERROR_IO_PENDING
// when the call would have to wait.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual std::vector<DeviceInfo> devices() = 0;
    virtual int open(const std::string& path) = 0; // descriptor, or -1 (last error set)
    virtual void close(int fd) = 0;
    virtual bool reportDescriptor(int fd, std::vector<std::uint8_t>& bytes) = 0;
    virtual Wait wait(int fd, bool forWriting, int timeoutMs) = 0;
    virtual long read(int fd, void* buffer, std::size_t size) = 0;
    virtual long write(int fd, const void* buffer, std::size_t size) = 0;
    // Asks the driver to queue `count` input reports; false when it will not.
    virtual bool setInputBufferCount(int fd, std::uint32_t count) = 0;
    virtual std::uint32_t inputBufferCount(int fd) = 0;
    // The product and serial-number strings; false when the device has none.
    virtual bool productString(int fd, std::wstring& text) = 0;
    virtual bool serialNumberString(int fd, std::wstring& text) = 0;
};

// The device layer in use: hidraw unless a test installed another.
Backend& backend();
// A device layer installed in place of hidraw (tests), while its guard lives.
// Not owned.
struct BackendTag;
using BackendHook = korr::GlobalHook<BackendTag, Backend*>;

// The present HID devices, in the order of their device numbers.
std::vector<DeviceInfo> presentDevices();

// One open device.
class Device
{
public:
    Device() = default;
    ~Device() { close(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Opens the device and reads its report lengths. False when it cannot be
    // opened (last error set) or its report descriptor cannot be read
    // (ERROR_INVALID_DATA); the device is then closed.
    bool open(const std::string& path);
    // True when it was open.
    bool close();
    bool isOpen() const { return fd_ >= 0; }

    const ReportLengths& lengths() const { return lengths_; }

    Wait waitReadable(int timeoutMs);
    Wait waitWritable(int timeoutMs);

    // One input report of lengths().input bytes into `report`, zero-padded
    // when the device sent a shorter one. False with the last error set
    // (ERROR_IO_PENDING when none is waiting).
    bool readReport(std::uint8_t* report);
    // One output report of lengths().output bytes, report-id byte first.
    bool writeReport(const std::uint8_t* report);
    // Drops every input report waiting in the driver's queue.
    bool flush();

    bool setInputBufferCount(std::uint32_t count);
    std::uint32_t inputBufferCount();
    bool productString(std::wstring& text);
    bool serialNumberString(std::wstring& text);

private:
    int fd_ = -1;
    ReportLengths lengths_;
};

} // namespace korr::platform::hid
