// The hidraw device layer: sysfs for the device list and the strings, ioctl
// for the report descriptor, poll for the time-outs.
#include "platform/codepage/CodePage.h"
#include "platform/errors/WinError.h"
#include "platform/hid/HidDevice.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korr::platform::hid {
namespace {

namespace fs = std::filesystem;

// hidraw keeps a fixed ring of input reports per open descriptor.
constexpr std::uint32_t kHidrawQueueLength = 64;

long failWithErrno()
{
    const int err = errno;
    setLastError(err == EAGAIN ? ERROR_IO_PENDING : winErrorFromErrno(err));
    return -1;
}

std::string readLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The value of KEY=value in a sysfs uevent file.
std::string ueventValue(const fs::path& file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '=')
            return line.substr(key.size() + 1);
    return {};
}

// HID_ID=bus:vendor:product, each field hexadecimal.
bool parseHidId(const std::string& id, std::uint16_t& vendor, std::uint16_t& product)
{
    const std::size_t a = id.find(':');
    const std::size_t b = a == std::string::npos ? a : id.find(':', a + 1);
    if (b == std::string::npos)
        return false;
    try {
        vendor = static_cast<std::uint16_t>(std::stoul(id.substr(a + 1, b - a - 1), nullptr, 16));
        product = static_cast<std::uint16_t>(std::stoul(id.substr(b + 1), nullptr, 16));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

unsigned deviceNumber(const std::string& name)
{
    unsigned n = 0;
    for (char c : name)
        if (c >= '0' && c <= '9')
            n = n * 10 + unsigned(c - '0');
    return n;
}

// The sysfs folder of the HID device behind an open descriptor.
fs::path hidFolder(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode))
        return {};
    const fs::path link = "/sys/dev/char/" + std::to_string(major(info.st_rdev)) + ":" +
                          std::to_string(minor(info.st_rdev)) + "/device";
    std::error_code ec;
    fs::path folder = fs::canonical(link, ec);
    return ec ? fs::path() : folder;
}

// The string attribute of the USB device above the HID device, else the HID
// device's own uevent value (Bluetooth and I2C devices have no USB parent).
bool deviceString(int fd, const char* usbAttribute, const char* ueventKey, std::wstring& text)
{
    const fs::path folder = hidFolder(fd);
    if (folder.empty())
        return false;
    std::string value;
    for (fs::path p = folder.parent_path(); p.has_relative_path() && p != "/sys";
         p = p.parent_path()) {
        std::error_code ec;
        if (fs::exists(p / "idVendor", ec)) {
            if (fs::exists(p / usbAttribute, ec))
                value = readLine(p / usbAttribute);
            break;
        }
    }
    if (value.empty())
        value = ueventValue(folder / "uevent", ueventKey);
    if (value.empty())
        return false;
    text = multiByteToWide(65001, value.data(), value.size());
    return true;
}

class Hidraw : public Backend
{
public:
    std::vector<DeviceInfo> devices() override
    {
        std::vector<std::pair<unsigned, DeviceInfo>> found;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/hidraw", ec)) {
            const std::string name = entry.path().filename().string();
            DeviceInfo info;
            if (!parseHidId(ueventValue(entry.path() / "device" / "uevent", "HID_ID"),
                            info.vendorId, info.productId))
                continue;
            info.path = "/dev/" + name;
            found.emplace_back(deviceNumber(name), info);
        }
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<DeviceInfo> result;
        for (auto& f : found)
            result.push_back(std::move(f.second));
        return result;
    }

    int open(const std::string& path) override
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            failWithErrno();
        return fd;
    }

    void close(int fd) override { ::close(fd); }

    bool reportDescriptor(int fd, std::vector<std::uint8_t>& bytes) override
    {
        int size = 0;
        if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size < 0 || size > HID_MAX_DESCRIPTOR_SIZE)
            return false;
        hidraw_report_descriptor descriptor{};
        descriptor.size = static_cast<std::uint32_t>(size);
        if (ioctl(fd, HIDIOCGRDESC, &descriptor) < 0)
            return false;
        bytes.assign(descriptor.value, descriptor.value + size);
        return true;
    }

    Wait wait(int fd, bool forWriting, int timeoutMs) override
    {
        pollfd p{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
        int r;
        do {
            r = poll(&p, 1, timeoutMs);
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            return Wait::TimedOut;
        if (r < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            setLastError(r < 0 ? winErrorFromErrno(errno) : ERROR_DEVICE_NOT_CONNECTED);
            return Wait::Failed;
        }
        return Wait::Ready;
    }

    long read(int fd, void* buffer, std::size_t size) override
    {
        ssize_t n;
        do {
            n = ::read(fd, buffer, size);
        } while (n < 0 && errno == EINTR);
        return n < 0 ? failWithErrno() : static_cast<long>(n);
    }

    long write(int fd, const void* buffer, std::size_t size) override
    {
        ssize_t n;
        do {
            n = ::write(fd, buffer, size);
        } while (n < 0 && errno == EINTR);
        return n < 0 ? failWithErrno() : static_cast<long>(n);
    }

    // The ring cannot grow; a request for no more than it holds is met.
    bool setInputBufferCount(int, std::uint32_t count) override
    {
        return count >= 1 && count <= kHidrawQueueLength;
    }

    std::uint32_t inputBufferCount(int) override { return kHidrawQueueLength; }

    bool productString(int fd, std::wstring& text) override
    {
        return deviceString(fd, "product", "HID_NAME", text);
    }

    bool serialNumberString(int fd, std::wstring& text) override
    {
        return deviceString(fd, "serial", "HID_UNIQ", text);
    }
};

} // namespace

Backend& hidrawBackend()
{
    static Hidraw instance;
    return instance;
}

} // namespace korr::platform::hid
