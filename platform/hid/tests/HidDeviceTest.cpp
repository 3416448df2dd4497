#include "platform/hid/HidDevice.h"

#include "platform/hid/testsupport/FakeBackend.h"

#include <gtest/gtest.h>

using namespace korr::platform;
using namespace korr::platform::hid;
using fake::FakeBackend;

// Windows puts a report-id byte before every report; hidraw leaves it out of
// the input reports of a device that numbers none.
TEST(HidDevice, InputReportsAlwaysStartWithTheReportId)
{
    FakeBackend fake;
    fake.add("/dev/plain", 1, 2, fake::plainDescriptor(4, 4)).input = {{0xA, 0xB, 0xC, 0xD}, {0xE}};
    fake.add("/dev/numbered", 1, 3, {0x85, 0x07, 0x75, 0x08, 0x95, 0x03, 0x81, 0x02}).input = {
        {0x07, 0x1, 0x2, 0x3}};

    Device plain;
    ASSERT_TRUE(plain.open("/dev/plain"));
    std::vector<std::uint8_t> report(plain.lengths().input);
    ASSERT_TRUE(plain.readReport(report.data()));
    EXPECT_EQ(report, (std::vector<std::uint8_t>{0, 0xA, 0xB, 0xC, 0xD}));
    // A shorter report leaves no bytes of the one before.
    ASSERT_TRUE(plain.readReport(report.data()));
    EXPECT_EQ(report, (std::vector<std::uint8_t>{0, 0xE, 0, 0, 0}));
    EXPECT_FALSE(plain.readReport(report.data()));
    EXPECT_EQ(lastError(), ERROR_IO_PENDING);

    Device numbered;
    ASSERT_TRUE(numbered.open("/dev/numbered"));
    report.assign(numbered.lengths().input, 0xFF);
    ASSERT_TRUE(numbered.readReport(report.data()));
    EXPECT_EQ(report, (std::vector<std::uint8_t>{0x07, 0x1, 0x2, 0x3}));
}

TEST(HidDevice, OutputReportsGoOutWholeWithTheirReportId)
{
    FakeBackend fake;
    fake.add("/dev/plain", 1, 2, fake::plainDescriptor(2, 3));
    Device d;
    ASSERT_TRUE(d.open("/dev/plain"));
    const std::uint8_t report[] = {0, 1, 2, 3};
    ASSERT_TRUE(d.writeReport(report));
    ASSERT_EQ(fake.device("/dev/plain").written.size(), 1u);
    EXPECT_EQ(fake.device("/dev/plain").written[0], (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST(HidDevice, UnreadableDescriptorFailsTheOpenAndReleasesTheDevice)
{
    FakeBackend fake;
    fake.add("/dev/bad", 1, 2, {0x85, 0x00});
    Device d;
    EXPECT_FALSE(d.open("/dev/bad"));
    EXPECT_EQ(lastError(), ERROR_INVALID_DATA);
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(fake.openCount(), 0);
    EXPECT_FALSE(d.open("/dev/missing"));
    EXPECT_EQ(lastError(), ERROR_FILE_NOT_FOUND);
}

TEST(HidDevice, FlushDropsEveryWaitingReport)
{
    FakeBackend fake;
    fake.add("/dev/plain", 1, 2, fake::plainDescriptor(1, 1)).input = {{1}, {2}, {3}};
    Device d;
    ASSERT_TRUE(d.open("/dev/plain"));
    EXPECT_TRUE(d.flush());
    EXPECT_TRUE(fake.device("/dev/plain").input.empty());
}
