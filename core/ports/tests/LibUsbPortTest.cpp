#include "core/ports/LibUsbPort.h"

#include "core/ports/HidDeviceHandle.h"
#include "platform/libusb/LibUsb.h"

#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace lu = korr::platform::libusb;
using korr::LibUsbPort;
using korr::PortCanRunCheckerAlways;

namespace {

// A libusb stand-in: devices on a bus, each with packets waiting to be read.
struct FakeUsbDevice
{
    lu::UsbDevice info;
    bool claimed = false;
    bool claimedElsewhere = false;
    std::deque<std::string> packets;
    std::string written;
    int writeLimit = 1 << 30;
    // A read that finds nothing waits its time-out, as a device does.
    bool waitsOnTimeOut = false;
};

struct FakeLibUsb
{
    std::deque<FakeUsbDevice> devices; // stable addresses
    int scans = 0;

    FakeLibUsb() : installed_(&table) { current() = this; }
    ~FakeLibUsb() { current() = nullptr; }
    FakeUsbDevice& add(const std::string& name, std::uint16_t vendor)
    {
        FakeUsbDevice& d = devices.emplace_back();
        d.info.name = name;
        d.info.vendorId = vendor;
        d.info.configuration = 1;
        d.info.interface = 0;
        d.info.inEndpoint = 0x81;
        d.info.outEndpoint = 0x02;
        d.info.device = &d;
        return d;
    }

    static FakeLibUsb*& current()
    {
        static FakeLibUsb* fake = nullptr;
        return fake;
    }
    static FakeUsbDevice& dev(void* h) { return *static_cast<FakeUsbDevice*>(h); }

    static void init() {}
    static int findBusses() { return 0; }
    static int findDevices()
    {
        ++current()->scans;
        return 0;
    }
    static std::vector<lu::UsbDevice> list()
    {
        std::vector<lu::UsbDevice> v;
        for (auto& d : current()->devices)
            v.push_back(d.info);
        return v;
    }
    static void* open(void* device) { return device; }
    static int close(void*) { return 0; }
    static int setConfiguration(void*, int) { return 0; }
    static int claim(void* h, int)
    {
        if (dev(h).claimedElsewhere || dev(h).claimed)
            return lu::kUsbBusy;
        dev(h).claimed = true;
        return 0;
    }
    static int release(void* h, int)
    {
        dev(h).claimed = false;
        return 0;
    }
    static int bulkWrite(void* h, int ep, const char* bytes, int size, int)
    {
        EXPECT_EQ(ep, 0x02);
        const int n = std::min(size, dev(h).writeLimit);
        dev(h).written.append(bytes, static_cast<std::size_t>(n));
        return n;
    }
    static int bulkRead(void* h, int ep, char* bytes, int size, int timeoutMs)
    {
        EXPECT_EQ(ep, 0x81);
        auto& packets = dev(h).packets;
        if (packets.empty()) {
            if (dev(h).waitsOnTimeOut)
                std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return lu::kUsbTimedOut;
        }
        const std::string p = packets.front();
        packets.pop_front();
        if (p == "<gone>")
            return lu::kUsbNoDevice;
        const int n = std::min(size, static_cast<int>(p.size()));
        std::copy_n(p.data(), n, bytes);
        return n;
    }
    static int clearHalt(void*, unsigned) { return 0; }

    static constexpr lu::LibUsbFunctions table = {
        init,  findBusses, findDevices, list,     open,      close, setConfiguration,
        claim, release,    bulkWrite,   bulkRead, clearHalt,
    };
    const lu::LibUsbHook::Scope installed_;
};

constexpr std::uint16_t kOwn = korr::kOwnUsbVendorId;

} // namespace

TEST(LibUsbPort, ListsOnlyTheMakersDevicesAfterARescan)
{
    FakeLibUsb fake;
    fake.add("001/002", 0x1234);
    fake.add("001/005", kOwn);
    fake.add("002/001", kOwn);
    const auto list = korr::libUsbDeviceList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "001/005");
    EXPECT_EQ(list[1].name, "002/001");
    EXPECT_EQ(fake.scans, 1);
}

TEST(LibUsbPort, ReadsKeepWhatABulkTransferBroughtBeyondTheRequest)
{
    FakeLibUsb fake;
    auto& d = fake.add("001/005", kOwn);
    korr::RefCountedGuardedPtr<LibUsbPort> port(new LibUsbPort);
    ASSERT_EQ(port->open("001/005"), 0u);
    EXPECT_TRUE(port->isPresent());

    d.packets = {"hello world"};
    PortCanRunCheckerAlways always;
    std::vector<std::uint8_t> got;
    EXPECT_EQ(port->readExact(got, 5, always), 0u);
    EXPECT_EQ(std::string(got.begin(), got.end()), "hello");
    EXPECT_EQ(port->bytesPending(), 6u);
    got.clear();
    EXPECT_EQ(port->readExact(got, 6, always), 0u);
    EXPECT_EQ(std::string(got.begin(), got.end()), " world");

    ASSERT_EQ(port->write({'o', 'k'}), 0u);
    EXPECT_EQ(d.written, "ok");

    d.packets = {"stale", "more"};
    EXPECT_EQ(port->purge(), 0u);
    EXPECT_TRUE(d.packets.empty());
    port->setTimeout(250);
    EXPECT_EQ(port->timeout(), 250u);
    port->close();
    EXPECT_FALSE(d.claimed);
}

// A device that answers part of a request: readExact ends after one read
// time-out in all, its repeats sharing what the first read left of it (each
// repeat used to wait a whole time-out again).
TEST(LibUsbPort, APartialAnswerEndsAfterOneReadTimeout)
{
    FakeLibUsb fake;
    auto& d = fake.add("001/005", kOwn);
    korr::RefCountedGuardedPtr<LibUsbPort> port(new LibUsbPort);
    ASSERT_EQ(port->open("001/005"), 0u);
    port->setTimeout(1000);
    d.waitsOnTimeOut = true;
    d.packets = {"ok"};
    PortCanRunCheckerAlways always;
    char b[5];
    std::size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port->readExact(b, sizeof b, n, always), korr::ErrorTimeout | korr::ErrorPartial);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(std::string(b, n), "ok");
    EXPECT_LT(took, std::chrono::milliseconds(1800));
}

TEST(LibUsbPort, StatusBitsOfEachCondition)
{
    FakeLibUsb fake;
    auto& d = fake.add("001/005", kOwn);
    fake.add("001/006", kOwn).claimedElsewhere = true;
    fake.add("001/007", kOwn).info.interface = -1; // no bulk endpoints
    PortCanRunCheckerAlways always;

    struct Case
    {
        const char* condition;
        std::function<unsigned(LibUsbPort&)> run;
        unsigned status;
    } cases[] = {
        {"device missing", [](LibUsbPort& p) { return p.open("009/009"); }, korr::ErrorInvalidPort},
        {"no bulk endpoints", [](LibUsbPort& p) { return p.open("001/007"); },
         korr::ErrorInvalidPort},
        {"in use", [](LibUsbPort& p) { return p.open("001/006"); }, korr::ErrorPortInUse},
        {"time-out",
         [&](LibUsbPort& p) {
             EXPECT_EQ(p.open("001/005"), 0u);
             char b[4];
             std::size_t n = 0;
             return p.read(b, 4, n, always);
         },
         korr::ErrorTimeout},
        {"partial read",
         [&](LibUsbPort& p) {
             EXPECT_EQ(p.open("001/005"), 0u);
             d.packets = {"ab"};
             char b[4];
             std::size_t n = 0;
             const unsigned s = p.readExact(b, 4, n, always, 0);
             EXPECT_EQ(n, 2u);
             return s;
         },
         korr::ErrorTimeout | korr::ErrorPartial},
        {"partial write",
         [&](LibUsbPort& p) {
             EXPECT_EQ(p.open("001/005"), 0u);
             d.writeLimit = 2;
             std::size_t n = 0;
             const unsigned s = p.write("abcd", 4, n);
             d.writeLimit = 1 << 30;
             return s;
         },
         korr::ErrorPartial},
        {"device gone",
         [&](LibUsbPort& p) {
             EXPECT_EQ(p.open("001/005"), 0u);
             d.packets = {"<gone>"};
             char b[4];
             std::size_t n = 0;
             return p.read(b, 4, n, always);
         },
         korr::ErrorIo},
        {"not open",
         [](LibUsbPort& p) {
             std::size_t n = 0;
             return p.write("x", 1, n);
         },
         korr::ErrorNotOpen},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.condition);
        korr::RefCountedGuardedPtr<LibUsbPort> port(new LibUsbPort);
        EXPECT_EQ(c.run(*port), c.status);
    }
}
