#include "ecu/definition/VdfFile.h"

#include "GoldenVdf.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using golden_vdf::Bytes;
using vellora::Vdf;

// The offset of the first difference, or -1.
long firstDifference(const Bytes& a, const Bytes& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class VdfVersionFile : public ::testing::TestWithParam<int>
{};

// The writer's file of the sample equals the builder's, and the fixture kept
// in tests/data (which pins the format against both changing together).
TEST_P(VdfVersionFile, WriterMatchesTheGoldenBytes)
{
    const int id = GetParam();
    const Bytes golden = golden_vdf::build(id);
    const Bytes written = vellora::vdfFileBytes(*golden_vdf::makeSample(), id, nullptr, false);
    EXPECT_EQ(firstDifference(written, golden), -1)
        << "written " << written.size() << " bytes, golden " << golden.size();
    const auto fixture =
        korr::testing::dataPath("vdf/sample_v" + golden_vdf::versionNumber(id) + ".vdf");
    if (const char* out = std::getenv("KORR_WRITE_VDF_FIXTURES")) {
        std::ofstream(std::filesystem::path(out) / fixture.filename(), std::ios::binary)
            .write(reinterpret_cast<const char*>(golden.data()), std::streamsize(golden.size()));
    } else {
        EXPECT_EQ(firstDifference(readFile(fixture), golden), -1) << fixture;
    }
}

// Reading the golden bytes gives the sample, and writing it again gives the
// same bytes.
TEST_P(VdfVersionFile, ReaderGivesTheSampleAndWritesItBack)
{
    const int id = GetParam();
    const Bytes golden = golden_vdf::build(id);
    std::unique_ptr<Vdf> vdf = vellora::loadVdfBytes(golden.data(), golden.size());
    EXPECT_EQ(vdf->fileVersion(), id);
    EXPECT_EQ(vdf->name(), "KX9ECU");
    EXPECT_EQ(vdf->version(), "1.02");
    EXPECT_EQ(vdf->defaultProtocol().kind, 1);
    EXPECT_EQ(vdf->defaultProtocol().readLength, 64u);
    EXPECT_EQ(vdf->writeMode, 2u);
    EXPECT_TRUE(vdf->newModifiers);
    EXPECT_EQ(vdf->protocolSpecForPort("COM").kind, id >= 18 ? 0 : 1);
    EXPECT_EQ(vdf->identity().stringValue("ModelBuildID").has_value(), id >= 26);
    EXPECT_EQ(vdf->description, id >= 24 ? "Sample definition" : "");
    EXPECT_EQ(vdf->findSystemConstant("HAS_EHL") != nullptr, id >= 20);
    EXPECT_EQ(vdf->xcp.addressOffset, id > 30 ? 0x100 : 0);
    EXPECT_EQ(vdf->registerAt(0)->baseAddress(), 0x10u);
    EXPECT_EQ(vdf->registerAt(2)->name(), "STAT1");
    EXPECT_EQ(vdf->security().word(), 1u);
    EXPECT_EQ(vdf->security().probe().address, 0x30u);
    EXPECT_TRUE(vdf->security().storesPasswordInCalibration());
    EXPECT_EQ(vdf->logBuffer()->word(), 7);
    ASSERT_EQ(vdf->regionCount(), 1);
    EXPECT_EQ(vdf->regionAt(0)->checksum().address, 0x40FEu);
    EXPECT_EQ(vdf->profileCount(), id >= 17 ? 1 : 0);
    EXPECT_EQ(vdf->categoryCount(), id >= 23 ? 1 : 0);
    ASSERT_NE(vdf->findParameter("RPM"), nullptr);
    vellora::Parameter* rpm = vdf->findParameter("RPM");
    EXPECT_EQ(rpm->baseAddress(), 0x4000u);
    EXPECT_EQ(rpm->rawType(), vellora::VarType::UInt16);
    EXPECT_DOUBLE_EQ(rpm->scale().toDouble(), 0.5);
    EXPECT_EQ(rpm->ownUnitsRecord().unit, "rpm");
    ASSERT_NE(vdf->findOption("Mode"), nullptr);
    ASSERT_NE(vdf->findOption("Mode")->functionTable(), nullptr);
    EXPECT_EQ(vdf->findOption("Mode")->functionTable()->size(), 2u);
    EXPECT_NE(vdf->findTable("T1"), nullptr);
    EXPECT_NE(vdf->findMap("M1"), nullptr);
    ASSERT_EQ(vdf->ecuStringCount(), 1);
    EXPECT_EQ(vdf->ecuStringAt(0)->length(), 8);
    EXPECT_EQ(vdf->ecuStringAt(0)->name(), "Serial");
    ASSERT_EQ(vdf->parameterTableCount(), 1);
    EXPECT_EQ(vdf->parameterTableAt(0)->currentParameter(), rpm);
    ASSERT_NE(vdf->dataStream(), nullptr);
    EXPECT_EQ(vdf->dataStream()->elementCount(), 4);
    ASSERT_NE(vdf->findLogMap("LM1"), nullptr);
    EXPECT_EQ(vdf->findLogMap("LM1")->loggedParameter(), rpm);
    EXPECT_EQ(vdf->enumerationCount(), 1);
    EXPECT_NE(vdf->findUserScalar("Temp"), nullptr);

    const Bytes again = vellora::vdfFileBytes(*vdf, id, nullptr, false);
    EXPECT_EQ(firstDifference(again, golden), -1);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, VdfVersionFile,
                         ::testing::ValuesIn(golden_vdf::allVersionIds()),
                         [](const auto& info) { return "id" + std::to_string(info.param); });

} // namespace
