#include "core/runtime/system/ComPorts.h"

#include "platform/serial/TtyDevices.h"

#include <gtest/gtest.h>
#include <optional>

using korr::ComPortEntry;
using korr::String;
using korr::platform::TtyDevice;
using korr::platform::TtyListResult;

namespace {

class ComPorts : public ::testing::Test
{
protected:
    void report(std::vector<TtyDevice> devices, TtyListResult result = TtyListResult::Ok)
    {
        source_.reset();
        source_.emplace([=](std::vector<TtyDevice>& out) {
            out = devices;
            return result;
        });
    }

private:
    std::optional<korr::platform::TtyDeviceSourceHook::Scope> source_;
};

std::vector<std::string> paths(const std::vector<ComPortEntry>& ports)
{
    std::vector<std::string> r;
    for (const ComPortEntry& p : ports)
        r.push_back(p.path.toStdString());
    return r;
}

} // namespace

TEST_F(ComPorts, SortedByPathTextWithTheLastReportOfAPathKept)
{
    report({{"/dev/ttyUSB2", "ttyUSB2", "first"},
            {"/dev/ttyUSB10", "ttyUSB10", ""},
            {"/dev/ttyACM0", "ttyACM0", "CDC"},
            {"/dev/ttyUSB2", "ttyUSB2", "second"},
            {"/dev/ttyS0", "ttyS0", ""}});
    const std::vector<ComPortEntry> ports = korr::enumerateComPorts();
    EXPECT_EQ(paths(ports), (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB10",
                                                      "/dev/ttyUSB2"}));
    EXPECT_EQ(ports[0].name, "ttyACM0 (CDC)");
    EXPECT_EQ(ports[1].name, "ttyS0");
    EXPECT_EQ(ports[3].name, "ttyUSB2 (second)");
}

TEST_F(ComPorts, NoPortsIsAnEmptyListAndNoUdevAnError)
{
    report({});
    EXPECT_TRUE(korr::enumerateComPorts().empty());

    report({}, TtyListResult::NoUdev);
    EXPECT_THROW(korr::enumerateComPorts(), korr::SerialEnumException);
    report({}, TtyListResult::EnumerateFailed);
    try {
        korr::enumerateComPorts();
        FAIL();
    } catch (const korr::SerialEnumException& e) {
        EXPECT_EQ(e.message(), "Can't get create device information set.");
    }
}

TEST_F(ComPorts, NonAsciiDescriptionsSurvive)
{
    report({{"/dev/ttyUSB0", "ttyUSB0", "Adaptateur s\xC3\xA9rie"}});
    EXPECT_EQ(korr::enumerateComPorts().at(0).name, String(L"ttyUSB0 (Adaptateur s\u00e9rie)"));
}
