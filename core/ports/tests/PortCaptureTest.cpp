// A port recording into a real comms capture: the records the monitor writes
// are read back from the capture file.
#include "core/ports/SerialPort.h"
#include "core/ports/testsupport/PortTestSupport.h"
#include "core/runtime/capture/CommsCapture.h"
#include "platform/serial/SerialDevice.h"

#include <gtest/gtest.h>

namespace qcap = korr::qcap;

TEST(PortCapture, TransfersAndFailuresLandInTheCaptureFile)
{
    korr::testing::TempDir dir;
    auto file = std::make_shared<qcap::File>(qcap::OpenParams{
        qcap::ModeWriteCapture, korr::String((dir / "c.qcap").wstring()), qcap::kBlockSize * 4});
    auto logger = std::make_shared<qcap::Logger>(file);

    korr::platform::serial::PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    korr::SerialPort::Settings line;
    line.baudRate = 9600;
    line.readTimeoutConstant = 5;
    korr::RefCountedGuardedPtr<korr::SerialPort> port(new korr::SerialPort(line));
    ASSERT_EQ(port->open(korr::String::fromUtf8(pty.slavePath())), 0u);
    port->setMonitor(logger);
    port->setMonitorChannel(10);

    ASSERT_EQ(port->write({0x01, 0x02}), 0u);
    ASSERT_TRUE(pty.write("\x7F", 1));
    korr::PortCanRunCheckerAlways always;
    std::vector<std::uint8_t> got;
    ASSERT_EQ(port->readExact(got, 1, always), 0u);
    port->portMonitor().traceError(10, korr::CommsDirection::Receive, korr::ErrorTimeout);
    port->portMonitor().traceText("RX: 0x7E8, TX: 0x7E0");

    ASSERT_TRUE(korr::testing::waitUntil([&] { return file->count() == 4; }));
    qcap::Span span;
    file->read(qcap::Range{0, 4}, span);
    ASSERT_EQ(span.size(), 4u);
    const struct
    {
        int type;
        int kind;
        std::string payload;
        std::optional<std::uint32_t> extra;
    } expected[] = {
        {qcap::TypeTx, 10, std::string("\x01\x02", 2), {}},
        {qcap::TypeRx, 10, "\x7F", {}},
        {qcap::TypeRxError, qcap::KindText, "ERROR", korr::ErrorTimeout},
        {qcap::TypeInfo, qcap::KindText, "RX: 0x7E8, TX: 0x7E0", {}},
    };
    for (std::size_t i = 0; i < span.size(); ++i) {
        SCOPED_TRACE(i);
        const qcap::Record r = span.record(i);
        EXPECT_EQ(r.type(), expected[i].type);
        EXPECT_EQ(r.dataKind(), expected[i].kind);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.payload()), r.payloadSize()),
                  expected[i].payload);
        EXPECT_EQ(r.extra(), expected[i].extra);
    }
}
