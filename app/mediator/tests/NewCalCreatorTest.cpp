// The new-calibration wizard's logic: the calibration made once from the
// selected installation, the initialisation Finish applies (defaults, then
// the erased fill), the region fill's writes, and a definition that does not
// load.
#include "app/mediator/NewCalCreator.h"

#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace txcore {
namespace {

using vellora::EcuDataRef;

vellora::Region* addRegion(vellora::Vdf& vdf, std::uint32_t start, std::uint32_t size,
                           bool present = true, std::uint16_t extension = 0)
{
    vellora::Region* region = vdf.createRegion();
    region->setRange(start, size);
    region->setPresent(present);
    region->setAddressExtension(extension);
    return region;
}

// "CAL" 0x4000..0x400F holds "Idle" (2 bytes at 0x4000, default 900); "BIG"
// 0x6000, 2,500 bytes; a live region at 0x8000 that calibrations do not keep.
std::shared_ptr<vellora::Vdf> makeDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(korr::String("KX9"));
    vdf->setIdentity(vellora::EcuIdentity::fromJson(R"({"Name":"KX9","Version":"1.00"})"));
    vdf->setEndianMode(vellora::EndianMode::LittleEndian);
    addRegion(*vdf, 0x4000, 0x10);
    addRegion(*vdf, 0x6000, 2500);
    addRegion(*vdf, 0x8000, 0x10, false);
    vellora::Parameter* idle = vdf->createParameter();
    idle->setName(korr::String("Idle"));
    idle->setAddress(0x4000, 2);
    idle->setDataType(7);
    idle->setDefault(vellora::Var::ofDouble(900.0));
    return vdf;
}

struct FakeHost : INewCalHost
{
    std::optional<vellora::EcuIdentity> currentIdentity() const override { return identity; }
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::InstalledEcu& installed) override
    {
        opened.push_back(installed.identity.version());
        if (!error.empty())
            throw korr::Exception(error);
        return makeDefinition();
    }

    std::optional<vellora::EcuIdentity> identity;
    korr::String error;
    std::vector<std::string> opened;
};

vellora::InstalledEcu installed()
{
    vellora::InstalledEcu entry;
    entry.identity = vellora::EcuIdentity::fromJson(R"({"Name":"KX9","Version":"1.00"})");
    return entry;
}

std::vector<std::uint8_t> bytesAt(const vellora::ICalibration& calibration, std::uint32_t address,
                                  std::uint32_t size)
{
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(calibration.readBytes(EcuDataRef{address, size, 0}, bytes.data()));
    return bytes;
}

TEST(NewCalCreatorTest, TheCalibrationIsMadeOnceFromTheSelectionAndAttachedToItsDefinition)
{
    FakeHost host;
    NewCalCreator creator(host);
    EXPECT_EQ(creator.newCalibration(std::nullopt), nullptr);
    EXPECT_TRUE(host.opened.empty());

    const auto first = creator.newCalibration(installed());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->definition(), nullptr);
    EXPECT_EQ(first->definition()->calibration(), first.get());
    EXPECT_EQ(creator.newCalibration(installed()), first);
    EXPECT_EQ(creator.newCalibration(std::nullopt), first);
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST(NewCalCreatorTest, FinishInitialisesAsTheBoxesSay)
{
    // The default's bytes, as the definition's own reset writes them.
    FakeHost host;
    vellora::Calibration reference(makeDefinition());
    NewCalCreator::setDefaultValues(reference);
    const std::vector<std::uint8_t> idleDefault = bytesAt(reference, 0x4000, 2);
    ASSERT_NE(idleDefault, std::vector<std::uint8_t>(2, 0));

    const std::vector<std::uint8_t> zero(2, 0), erased(2, 0xFF);
    struct Case
    {
        NewCalOptions options;
        std::vector<std::uint8_t> idle; // the object with a default
        std::uint8_t other;             // every byte without one
    };
    const Case cases[] = {
        {{false, false}, zero, 0x00},
        {{true, false}, idleDefault, 0x00},
        {{false, true}, erased, 0xFF},
        // Both: the defaults first, then everything overwritten with 0xFF.
        {{true, true}, erased, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "defaults " << c.options.defaultValues << ", erased "
                                        << c.options.erasedFill);
        NewCalCreator creator(host);
        const NewCalCreator::Result result = creator.finish(installed(), c.options);
        EXPECT_EQ(result.outcome, NewCalCreator::Outcome::Created);
        ASSERT_NE(creator.calibration(), nullptr);
        const vellora::Calibration& calibration = *creator.calibration();
        EXPECT_EQ(bytesAt(calibration, 0x4000, 2), c.idle);
        EXPECT_EQ(bytesAt(calibration, 0x4002, 14), std::vector<std::uint8_t>(14, c.other));
        EXPECT_EQ(bytesAt(calibration, 0x6000, 2500), std::vector<std::uint8_t>(2500, c.other));
    }
}

TEST(NewCalCreatorTest, FinishWithoutASelectionOrWithABadInstallationKeepsNothing)
{
    FakeHost host;
    NewCalCreator creator(host);
    EXPECT_EQ(creator.finish(std::nullopt, NewCalOptions()).outcome,
              NewCalCreator::Outcome::NothingSelected);
    EXPECT_EQ(creator.calibration(), nullptr);

    host.error = korr::String("ECU definition file is damaged");
    const NewCalCreator::Result failed = creator.finish(installed(), NewCalOptions());
    EXPECT_EQ(failed.outcome, NewCalCreator::Outcome::Failed);
    EXPECT_EQ(failed.error, host.error);
    EXPECT_EQ(creator.calibration(), nullptr);

    // Mended, the next Finish makes it.
    host.error = korr::String();
    EXPECT_EQ(creator.finish(installed(), NewCalOptions()).outcome,
              NewCalCreator::Outcome::Created);
    EXPECT_NE(creator.calibration(), nullptr);
}

// Records every raw write with its range.
class RecordingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    bool writeBytes(const EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        writes.emplace_back(ref.address, ref.size, ref.page);
        for (std::uint32_t i = 0; i < ref.size; ++i)
            allErased = allErased && data[i] == 0xFF;
        return true;
    }
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>> writes;
    bool allErased = true;
};

TEST(NewCalCreatorTest, RegionsAreFilledByWritesOfAtMost1024Bytes)
{
    using W = std::tuple<std::uint32_t, std::uint32_t, std::uint16_t>;
    vellora::Vdf vdf;
    addRegion(vdf, 0x1000, 2500);
    addRegion(vdf, 0x2000, 0x100, false); // not kept: passed over
    addRegion(vdf, 0x3000, 1024, true, 3);
    addRegion(vdf, 0x3400, 0);
    // Ends at the top of the address space: no wrap to address 0.
    addRegion(vdf, 0xFFFFFC00u, 0x400);
    RecordingCalibration calibration(0, 0x10000, &vdf);

    ASSERT_TRUE(NewCalCreator::fillRegions(calibration));
    const std::vector<W> expected = {W{0x1000, 1024, 0}, W{0x1400, 1024, 0}, W{0x1800, 452, 0},
                                     W{0x3000, 1024, 3}, W{0xFFFFFC00u, 1024, 0}};
    EXPECT_EQ(calibration.writes, expected);
    EXPECT_TRUE(calibration.allErased);

    RecordingCalibration noDefinition(0, 0x100, nullptr);
    EXPECT_FALSE(NewCalCreator::fillRegions(noDefinition));
    EXPECT_TRUE(noDefinition.writes.empty());
}

} // namespace
} // namespace txcore
