#include "app/ports/PortInfo.h"
#include "app/ports/PortEnumeration.h"

#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "core/runtime/threads/Thread.h"
#include "platform/hid/testsupport/FakeBackend.h"
#include "platform/serial/TtyDevices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using txcore::PortInfo;
using txcore::PortSettings;
namespace portkey = txcore::portkey;

namespace {

class PortInfos : public ::testing::Test
{
protected:
    korr::MemorySettings store;
    PortSettings settings{store};
};

struct KindCase
{
    const char* what;
    std::function<PortInfo*()> make;
    // A key whose change makes the stored selection another port.
    const wchar_t* identityKey;
};

} // namespace

TEST_F(PortInfos, EachKindAppliesItselfAndIsFoundAgainByItsIdentity)
{
    vellora::ZEthernetBroadcast ecu;
    ecu.name = L"ECU8    ";
    ecu.version = L"1.2  ";
    ecu.serial = 4711;
    ecu.deviceAddress = 0xC0A80005;
    const std::vector<KindCase> cases = {
        {"COM", [] { return new txcore::PortInfoCOM(L"/dev/ttyUSB0", L"FT232R"); },
         portkey::ComName},
        {"ZSB", [] { return new txcore::PortInfoZSB(L"ZB001"); }, portkey::ZsbSerial},
        {"libusb", [] { return new txcore::PortInfoLibUsb(L"001/004"); }, portkey::LibusbName},
        {"FTDI", [] { return new txcore::PortInfoFTDI(L"Cable", "A1B2"); }, portkey::FtdiSerial},
        {"HID", [] { return new txcore::PortInfoHID(L"Box [TX]", L"/dev/hidraw2"); },
         portkey::HidusbPath},
        {"PCAN", [] { return new txcore::PortInfoPCAN(L"PCAN-USB 1", 0x51); }, portkey::CanPcanId},
        {"Pellmar", [] { return new txcore::PortInfoPellmarCAN(L"Pellmar 7", 7); },
         portkey::CanPellmarId},
        {"Kvaser", [] { return new txcore::PortInfoKvaserCAN(L"Leaf", 2, false); },
         portkey::CanKvaserId},
        {"Vector", [] { return new txcore::PortInfoVectorCAN(L"VN1610 1", 3, false); },
         portkey::CanVectorId},
        {"Ethernet", [ecu] { return new txcore::PortInfoEthernet(ecu); }, portkey::ZethernetSerial},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        korr::MemorySettings store;
        PortSettings settings(store);
        const korr::RCPtr<PortInfo> port(c.make());
        EXPECT_FALSE(port->isSelected(settings));
        port->apply(settings);
        EXPECT_EQ(settings.selectedType().value(), port->type);
        EXPECT_TRUE(port->isSelected(settings));
        // Another kind selected: not this port, whatever the keys hold.
        settings.selectedType().setValue(port->type == korr::PortCOM ? korr::PortZSB
                                                                     : korr::PortCOM);
        EXPECT_FALSE(port->isSelected(settings));
        port->apply(settings);
        if (store.value(c.identityKey).isString())
            store.setValue(c.identityKey, korr::String(L"other"));
        else
            store.setValue(c.identityKey, 99);
        EXPECT_FALSE(port->isSelected(settings));
    }
}

TEST_F(PortInfos, CanChannelsWriteTheirKindAndChannelKey)
{
    const korr::RCPtr<PortInfo> port(new txcore::PortInfoKvaserCAN(L"Leaf", 2, false));
    port->apply(settings);
    EXPECT_EQ(settings.portType(portkey::CanType).value(), korr::PortKvaserCAN);
    EXPECT_EQ(settings.selectedName().value(), korr::String(L"Leaf"));
    EXPECT_EQ(settings.integer(portkey::CanKvaserId).value(), 2);
    EXPECT_EQ(port->canPortEntry(), (korr::CanPortID{L"", korr::PortKvaserCAN, 2}));
    EXPECT_TRUE(port->isCanPort());
    // The same channel under another name is not the stored one.
    EXPECT_FALSE(txcore::PortInfoKvaserCAN(L"Leaf 2", 2, false).isSelected(settings));
    EXPECT_EQ(txcore::PortInfoZSB(L"1").canPortEntry().type, korr::PortNone);
    EXPECT_FALSE(txcore::PortInfoZSB(L"1").isCanPort());
}

// The basic page shows the CAN fields for these kinds; CAN over UDP has none
// to show.
TEST_F(PortInfos, OnlyTheCanAdapterKindsAreCanPorts)
{
    const std::set<int> can = {korr::PortPCAN, korr::PortPellmarCAN, korr::PortDebugCAN,
                               korr::PortKvaserCAN, korr::PortVectorCAN};
    txcore::PortInfoSimulator port;
    for (int type = -1; type <= 16; ++type) {
        SCOPED_TRACE(type);
        port.type = txcore::PortType(type);
        EXPECT_EQ(port.isCanPort(), can.count(type) == 1);
    }
}

TEST_F(PortInfos, HideFiltersHideIsaDongleAndVirtualChannels)
{
    struct Case
    {
        korr::RCPtr<PortInfo> port;
        const wchar_t* hideKey;
        bool hiddenWhileSet;
    };
    const std::vector<Case> cases = {
        {new txcore::PortInfoPCAN(L"ISA 1", 0x21), portkey::HidePcanIsa, true},
        {new txcore::PortInfoPCAN(L"ISA 8", 0x28), portkey::HidePcanIsa, true},
        {new txcore::PortInfoPCAN(L"Dongle", 0x31), portkey::HidePcanIsa, true},
        {new txcore::PortInfoPCAN(L"PCI 1", 0x41), portkey::HidePcanIsa, false},
        {new txcore::PortInfoPCAN(L"Dongle 2", 0x32), portkey::HidePcanIsa, false},
        {new txcore::PortInfoKvaserCAN(L"Virtual", 0, true), portkey::HideKvaserVirtual, true},
        {new txcore::PortInfoKvaserCAN(L"Leaf", 1, false), portkey::HideKvaserVirtual, false},
        {new txcore::PortInfoVectorCAN(L"Virtual", 0, true), portkey::HideVectorVirtual, true},
        {new txcore::PortInfoVectorCAN(L"VN", 1, false), portkey::HideVectorVirtual, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port->name.ToStdString());
        settings.boolean(c.hideKey).setValue(true);
        EXPECT_EQ(c.port->isVisible(settings), !c.hiddenWhileSet);
        settings.boolean(c.hideKey).setValue(false);
        EXPECT_TRUE(c.port->isVisible(settings));
    }
}

TEST_F(PortInfos, EthernetNameNoteAndSelection)
{
    vellora::ZEthernetBroadcast ecu;
    ecu.name = L"ERROR IP";
    ecu.version = L" 3.1 ";
    ecu.serial = 12;
    ecu.deviceAddress = 0x0A000005;
    txcore::PortInfoEthernet port(ecu);
    EXPECT_EQ(port.name, korr::String(L"ERROR IP 3.1, #12 on 10.0.0.5"));
    EXPECT_EQ(port.note, korr::String(L"ECU has an internal error (ERROR IPC)"));
    EXPECT_EQ(txcore::PortInfoTraits::iconName(port, 0), korr::String(L"warning.png"));
    EXPECT_EQ(txcore::PortInfoTraits::iconName(port, 1), korr::String());
    EXPECT_EQ(port.asEthernet(), &port);
    // Only the two error names, as announced with their padding, note it.
    const std::pair<const wchar_t*, bool> names[] = {
        {L"ERROR IPC   ", true}, {L"ERROR", false}, {L"ERROR IPX", false}, {L"ECU8", false}};
    for (const auto& [name, noted] : names) {
        vellora::ZEthernetBroadcast other = ecu;
        other.name = name;
        EXPECT_EQ(txcore::PortInfoEthernet(other).note.empty(), !noted)
            << korr::String(name).toUtf8();
    }

    port.apply(settings);
    EXPECT_EQ(settings.zethernetHost().value(), korr::String(L"10.0.0.5"));
    EXPECT_EQ(settings.integer(portkey::ZethernetPort).value(), 37373);
    EXPECT_EQ(settings.integer(portkey::ZethernetSerial).value(), 12);
    // The same serial from another address is still the selected ECU.
    ecu.deviceAddress = 0x0A000009;
    EXPECT_TRUE(txcore::PortInfoEthernet(ecu).isSelected(settings));
    ecu.serial = 13;
    EXPECT_FALSE(txcore::PortInfoEthernet(ecu).isSelected(settings));

    // Entered by address (serial 0): matched by address and port.
    settings.integer(portkey::ZethernetSerial).setValue(0);
    ecu.serial = 0;
    ecu.deviceAddress = 0x0A000005;
    EXPECT_TRUE(txcore::PortInfoEthernet(ecu).isSelected(settings));
    EXPECT_FALSE(txcore::PortInfoEthernet(ecu, 4000).isSelected(settings));
    ecu.serial = 5;
    EXPECT_FALSE(txcore::PortInfoEthernet(ecu).isSelected(settings));
}

TEST_F(PortInfos, RowsShowNameAndTypeText)
{
    txcore::PortInfoCOM com(L"/dev/ttyS0", L"");
    EXPECT_EQ(com.name, korr::String(L"/dev/ttyS0"));
    EXPECT_EQ(txcore::PortInfoCOM(L"/dev/ttyUSB0", L"FT232R").name,
              korr::String(L"/dev/ttyUSB0 (FT232R)"));
    EXPECT_EQ(txcore::PortInfoFTDI(L"Cable", L"A1").name, korr::String(L"Cable (A1)"));
    EXPECT_EQ(txcore::PortInfoTraits::text(com, 1), korr::portTypeName(korr::PortCOM));
    com.typeText = L"Bluetooth";
    EXPECT_EQ(txcore::PortInfoTraits::text(com, 1), korr::String(L"Bluetooth"));
    EXPECT_EQ(txcore::PortInfoTraits::text(com, 2), korr::String());
    EXPECT_EQ(txcore::PortInfoTraits::toolTip(com), korr::String());
    EXPECT_EQ(txcore::PortInfoTraits::iconName(com, 0), korr::String());
    txcore::PortInfoSimulator simulator;
    simulator.apply(settings);
    EXPECT_EQ(settings.selectedName().value(), korr::String(L"ECU Simulator"));
    EXPECT_TRUE(simulator.isSelected(settings));
}

// The enumeration run, reported to a recording listener.
namespace {

class Recorder : public txcore::PortEnumListener
{
public:
    std::vector<std::string> calls;
    std::function<void()> afterEach;

    void note(std::string call)
    {
        calls.push_back(std::move(call));
        if (afterEach)
            afterEach();
    }
    void onCom(const txcore::ComPortEntry& e) override
    {
        note("com " + e.devicePath.ToStdString());
    }
    void onLibUsb(const korr::LibUsbDeviceEntry& e) override
    {
        note("libusb " + e.name.ToStdString());
    }
    void onZsb(const korr::String& s) override { note("zsb " + s.ToStdString()); }
    void onFtdi(const korr::FtdiDeviceEntry& e) override { note("ftdi " + e.serialNumber); }
    void onHid(const korr::String& p, const korr::String& path) override
    {
        note("hid " + p.ToStdString() + " " + path.ToStdString());
    }
    void onPcan(const korr::PcanChannelEntry& e) override { note("pcan " + e.name.ToStdString()); }
    void onPellmar(const korr::PellmarInterfaceEntry& e) override
    {
        note("pellmar " + e.name.ToStdString());
    }
    void onKvaser(const txcore::KvaserChannelEntry& e) override
    {
        note("kvaser " + e.name.ToStdString());
    }
    void onVector(const korr::VectorChannelEntry& e) override
    {
        note("vector " + e.name.ToStdString());
    }
    void finished(bool cancelled) override
    {
        calls.push_back(cancelled ? "finished cancelled" : "finished");
    }
};

// One device of each kind; COM from the tty listing, HID from hidraw fakes.
std::shared_ptr<txcore::PortEnumSources> fakeSources(bool ftdiLibrary = true)
{
    auto s = std::make_shared<txcore::PortEnumSources>(txcore::PortEnumSources::system());
    s->ftdiPresent = [ftdiLibrary] { return ftdiLibrary; };
    s->ftdiDevices = [] {
        return std::vector<korr::FtdiDeviceEntry>{{L"USB Serial", "F1", 0, 1},
                                                  {L"Pellmar USB CAN", "P1", 1, 2}};
    };
    s->libUsbPresent = [] { return false; };
    s->libUsbDevices = [] { return std::vector<korr::LibUsbDeviceEntry>{{L"001/002", 1, 2}}; };
    s->zsbSerials = [] { return std::vector<korr::String>{L"Z1"}; };
    s->pcanChannels = [] { return std::vector<korr::PcanChannelEntry>{{0x51, L"PCAN-USB 1"}}; };
    s->kvaserChannels = [] { return std::vector<txcore::KvaserChannelEntry>{{0, L"Leaf", false}}; };
    s->vectorChannels = [] { return std::vector<korr::VectorChannelEntry>{{L"VN", 0, false}}; };
    s->pellmarInterfaces = [] {
        return std::vector<korr::PellmarInterfaceEntry>{{2, L"Pellmar CAN"}};
    };
    return s;
}

class PortEnumRun : public ::testing::Test
{
protected:
    PortEnumRun()
    {
        using korr::platform::hid::fake::plainDescriptor;
        fake.add("/dev/hidraw0", 0x1B5E, 6, plainDescriptor(8, 8)).product = L"Pot box";
        fake.add("/dev/hidraw1", 0x1B5E, 9, plainDescriptor(8, 8)).product = L"Logger [TX]";
        auto& closed = fake.add("/dev/hidraw2", 0x1B5E, 9, plainDescriptor(8, 8));
        closed.product = L"Shut [TX]";
        closed.openFails = true;
        fake.add("/dev/hidraw3", 0x0001, 9, plainDescriptor(8, 8)).product = L"Other [TX]";
    }

    std::vector<std::string> run(const std::set<int>& types,
                                 std::shared_ptr<txcore::PortEnumSources> sources,
                                 std::function<bool(const Recorder&)> cancelWhen = nullptr,
                                 bool cancelFirst = false)
    {
        korr::RCPtr<Recorder> recorder(new Recorder);
        korr::RCPtr<txcore::Cancellation> token(new txcore::Cancellation);
        if (cancelFirst)
            token->cancel();
        if (cancelWhen)
            recorder->afterEach = [&] {
                if (cancelWhen(*recorder))
                    token->cancel();
            };
        sources->hidVendorId = 0x1B5E;
        txcore::PortEnumRequest(korr::RCPtr<txcore::PortEnumListener>(recorder.get()), types, token,
                                sources)
            .run();
        return recorder->calls;
    }

    korr::platform::hid::fake::FakeBackend fake;
    const korr::platform::TtyDeviceSourceHook::Scope ttys{
        [](std::vector<korr::platform::TtyDevice>& d) {
            d = {{"/dev/ttyS0", "ttyS0", ""}, {"/dev/ttyUSB0", "ttyUSB0", "FT232R"}};
            return korr::platform::TtyListResult::Ok;
        }};
};

const std::set<int> kAll = {0, 1, 2, 4, 5, 6, 8, 11, 15};

} // namespace

TEST_F(PortEnumRun, ReportsTheKindsInTheirOrder)
{
    auto withLibUsb = fakeSources();
    withLibUsb->libUsbPresent = [] { return true; };
    EXPECT_EQ(run(kAll, withLibUsb),
              (std::vector<std::string>{"ftdi F1", "com /dev/ttyS0", "com /dev/ttyUSB0",
                                        "hid Logger [TX] /dev/hidraw1", "libusb 001/002", "zsb Z1",
                                        "pcan PCAN-USB 1", "kvaser Leaf", "vector VN",
                                        "pellmar Pellmar CAN", "finished"}));
    // Only the kinds asked for.
    EXPECT_EQ(run({8, 0}, fakeSources()),
              (std::vector<std::string>{"com /dev/ttyS0", "com /dev/ttyUSB0", "pellmar Pellmar CAN",
                                        "finished"}));
}

TEST_F(PortEnumRun, MissingLibrariesYieldNoPortsAndTheRunGoesOn)
{
    EXPECT_EQ(run({4, 2, 1}, fakeSources(false)), (std::vector<std::string>{"zsb Z1", "finished"}));
    auto sources = fakeSources();
    sources->libUsbPresent = [] { return true; };
    EXPECT_EQ(run({2}, sources), (std::vector<std::string>{"libusb 001/002", "finished"}));
}

TEST_F(PortEnumRun, CancellingStopsAfterThePortOrKind)
{
    EXPECT_EQ(run(kAll, fakeSources(), nullptr, true),
              (std::vector<std::string>{"finished cancelled"}));
    EXPECT_EQ(run(kAll, fakeSources(), [](const Recorder& r) { return r.calls.size() == 2; }),
              (std::vector<std::string>{"ftdi F1", "com /dev/ttyS0", "finished cancelled"}));
    // Cancelled while a kind is being listed: its ports are reported no more.
    auto sources = fakeSources();
    EXPECT_EQ(run({0, 1}, sources, [](const Recorder& r) { return r.calls.size() == 1; }),
              (std::vector<std::string>{"com /dev/ttyS0", "finished cancelled"}));
}

// Cancelled while a kind finds nothing: the next kinds are not asked.
TEST_F(PortEnumRun, CancellingDuringAKindThatFindsNothingStopsTheRun)
{
    korr::RCPtr<Recorder> recorder(new Recorder);
    korr::RCPtr<txcore::Cancellation> token(new txcore::Cancellation);
    auto sources = fakeSources();
    sources->pcanChannels = [token] {
        token->cancel();
        return std::vector<korr::PcanChannelEntry>{};
    };
    bool kvaserAsked = false;
    sources->kvaserChannels = [&] {
        kvaserAsked = true;
        return std::vector<txcore::KvaserChannelEntry>{};
    };
    txcore::PortEnumRequest(korr::RCPtr<txcore::PortEnumListener>(recorder.get()), {1, 6, 11},
                            token, sources)
        .run();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"zsb Z1", "finished cancelled"}));
    EXPECT_FALSE(kvaserAsked);
}

// Two searches on the runnable thread: the newer one cancels the older one
// while that one is still asking its devices.
TEST_F(PortEnumRun, ANewerSearchCancelsTheRunningOne)
{
    struct Waited : Recorder
    {
        std::atomic<bool> done{false};
        void finished(bool cancelled) override
        {
            Recorder::finished(cancelled);
            done = true;
        }
    };
    korr::RCPtr<Waited> older(new Waited);
    korr::RCPtr<Waited> newer(new Waited);
    korr::RCPtr<txcore::Cancellation> olderToken(new txcore::Cancellation);
    std::atomic<bool> asking{false};
    auto blocking = fakeSources();
    blocking->zsbSerials = [&] {
        asking = true;
        while (!olderToken->isCancelled())
            std::this_thread::yield();
        return std::vector<korr::String>{L"Z1", L"Z2"};
    };
    korr::RunnableThread thread;
    thread.start();
    thread.enqueue(std::make_unique<txcore::PortEnumRequest>(
        korr::RCPtr<txcore::PortEnumListener>(older.get()), std::set<int>{1}, olderToken,
        blocking));
    while (!asking)
        std::this_thread::yield();
    olderToken->cancel();
    thread.enqueue(std::make_unique<txcore::PortEnumRequest>(
        korr::RCPtr<txcore::PortEnumListener>(newer.get()), std::set<int>{1, 6},
        korr::RCPtr<txcore::Cancellation>(new txcore::Cancellation), fakeSources()));
    while (!newer->done)
        std::this_thread::yield();
    thread.requestStop();
    thread.waitIdle();
    EXPECT_EQ(older->calls, (std::vector<std::string>{"zsb Z1", "finished cancelled"}));
    EXPECT_EQ(newer->calls, (std::vector<std::string>{"zsb Z1", "pcan PCAN-USB 1", "finished"}));
}
