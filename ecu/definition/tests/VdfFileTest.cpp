#include "ecu/definition/VdfFile.h"

#include "GoldenVdf.h"
#include "ecu/definition/Region.h"
#include "ecu/objects/Parameter.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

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
    EXPECT_EQ(vdf->defaultProtocol().kind, vellora::ProtocolKind::KorrExtended);
    EXPECT_EQ(vdf->defaultProtocol().readLength, 64u);
    EXPECT_EQ(vdf->writeMode, 2u);
    EXPECT_TRUE(vdf->newModifiers);
    EXPECT_EQ(vdf->protocolSpecForPort("COM").kind,
              id >= 18 ? vellora::ProtocolKind::Korr13Bit : vellora::ProtocolKind::KorrExtended);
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
    ASSERT_NE(vdf->findTable("T1"), nullptr);
    const vellora::Axis& t1Axis = vdf->findTable("T1")->xAxis();
    EXPECT_EQ(t1Axis.count(), 4);
    EXPECT_DOUBLE_EQ(t1Axis.start(), 10.0);
    EXPECT_DOUBLE_EQ(t1Axis.step(), 2.5);
    EXPECT_EQ(t1Axis.channelIndex(), 0);
    EXPECT_EQ(t1Axis.formatString(), id >= 30 ? "#.#" : "");
    EXPECT_EQ(t1Axis.storedMaximumCount(), id >= 33 ? 8 : 0);
    ASSERT_NE(vdf->findMap("M1"), nullptr);
    EXPECT_EQ(vdf->findMap("M1")->mapCode(), 5);
    EXPECT_EQ(vdf->findMap("M1")->axisObject(1).count(), 3);
    EXPECT_DOUBLE_EQ(vdf->findMap("M1")->axisObject(1).start(), 100.0);
    EXPECT_EQ(vdf->findMap("M1")->carriedWords()[2], 3);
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

namespace {

// The V3.06 file in the fixed layout of the oldest records: the writer's
// bytes equal the builder's and the fixture's; reading gives the sample as
// far as the layout holds it, and writing that again gives the same bytes.
TEST(VdfFixedLayoutFile, WriterAndReaderMatchTheGoldenBytes)
{
    const Bytes golden = golden_vdf::build(7, true);
    std::vector<korr::String> reports;
    const Bytes written = vellora::vdfFixedLayoutBytes(*golden_vdf::makeSample(), &reports);
    EXPECT_EQ(firstDifference(written, golden), -1)
        << "written " << written.size() << " bytes, golden " << golden.size();
    const auto fixture = korr::testing::dataPath("vdf/sample_v3.06_fixed.vdf");
    if (const char* out = std::getenv("KORR_WRITE_VDF_FIXTURES")) {
        std::ofstream(std::filesystem::path(out) / fixture.filename(), std::ios::binary)
            .write(reinterpret_cast<const char*>(golden.data()), std::streamsize(golden.size()));
    } else {
        EXPECT_EQ(firstDifference(readFile(fixture), golden), -1) << fixture;
    }
    // The definition's losses are those of V3.06.
    EXPECT_NE(std::find(reports.begin(), reports.end(),
                        korr::String("Port protocol records cannot be stored in Vdf file versions "
                                     "< 3.17")),
              reports.end());

    std::unique_ptr<Vdf> vdf = vellora::loadVdfBytes(golden.data(), golden.size());
    EXPECT_EQ(vdf->fileVersion(), 7);
    EXPECT_TRUE(vdf->fileHasFixedLayout());
    EXPECT_EQ(vdf->name(), "KX9ECU");
    EXPECT_TRUE(vdf->newModifiers);
    EXPECT_EQ(vdf->registerAt(0)->baseAddress(), 0x10u);
    EXPECT_EQ(vdf->regionAt(0)->checksum().address, 0x40FEu);
    ASSERT_EQ(vdf->enumerationCount(), 1);
    const vellora::Enumeration* onOff = vdf->enumerationAt(0);
    EXPECT_EQ(onOff->name(), "OnOff");
    EXPECT_EQ(onOff->names(), (std::vector<korr::String>{"Off", "On"}));
    EXPECT_EQ(onOff->valueAt(1).toDouble(), 1.0);
    vellora::UserScalar* temp = vdf->findUserScalar("Temp");
    ASSERT_NE(temp, nullptr);
    EXPECT_DOUBLE_EQ(temp->m().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(temp->c().toDouble(), -40.0);
    EXPECT_EQ(temp->ownUnitsRecord().unit, "degC");
    EXPECT_EQ(temp->formatString(), "");
    vellora::Parameter* rpm = vdf->findParameter("RPM");
    ASSERT_NE(rpm, nullptr);
    EXPECT_EQ(rpm->baseAddress(), 0x4000u);
    EXPECT_EQ(rpm->rawType(), vellora::VarType::UInt16);
    EXPECT_DOUBLE_EQ(rpm->scale().toDouble(), 0.5);
    EXPECT_EQ(rpm->ownUnitsRecord().unit, "rpm");
    EXPECT_EQ(rpm->formatText(), "");
    vellora::Option* mode = vdf->findOption("Mode");
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->functionTable(), nullptr);
    EXPECT_EQ(mode->functionTable()->size(), 2u);
    EXPECT_EQ(mode->scalingSourceIndex(), -1);
    const vellora::Axis& t1Axis = vdf->findTable("T1")->xAxis();
    EXPECT_EQ(t1Axis.count(), 4);
    EXPECT_DOUBLE_EQ(t1Axis.start(), 10.0);
    EXPECT_DOUBLE_EQ(t1Axis.step(), 2.5);
    EXPECT_EQ(t1Axis.channelIndex(), 0);
    EXPECT_EQ(t1Axis.userScalarIndex(), -1);
    const vellora::Map* m1 = vdf->findMap("M1");
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(m1->mapCode(), 5);
    EXPECT_EQ(m1->axisObject(0).count(), 2);
    EXPECT_EQ(m1->axisObject(1).channelIndex(), -1);
    EXPECT_DOUBLE_EQ(m1->axisObject(1).start(), 100.0);
    EXPECT_EQ(m1->carriedWords()[2], 3);
    EXPECT_EQ(vdf->ecuStringAt(0)->length(), 8);
    EXPECT_EQ(vdf->parameterTableAt(0)->currentParameter(), rpm);
    EXPECT_EQ(vdf->dataStream()->elementCount(), 4);
    EXPECT_EQ(vdf->findLogMap("LM1")->loggedParameter(), rpm);

    EXPECT_EQ(firstDifference(vellora::vdfFixedLayoutBytes(*vdf), golden), -1);
    // Written in the versioned form, it is the sample's V3.06 file less what
    // the fixed layout dropped (the formats).
    const Bytes versioned = vellora::vdfFileBytes(*vdf, 7, nullptr, false);
    std::unique_ptr<Vdf> again = vellora::loadVdfBytes(versioned.data(), versioned.size());
    EXPECT_EQ(again->findParameter("RPM")->formatText(), "");
    EXPECT_EQ(again->enumerationAt(0)->names().size(), 2u);
}

// Only V3.06 has the fixed layout: the flag means nothing to another
// version, and no other version is written in it.
TEST(VdfFixedLayoutFile, OnlyV306HasIt)
{
    Bytes flagged = golden_vdf::build(8);
    const std::size_t flagsAt = 64 + 8 + 5 + 1;
    ASSERT_EQ(flagged[flagsAt], 0x10);
    flagged[flagsAt] |= 0x40;
    std::unique_ptr<Vdf> vdf = vellora::loadVdfBytes(flagged.data(), flagged.size());
    EXPECT_FALSE(vdf->fileHasFixedLayout());
    EXPECT_EQ(vdf->findParameter("RPM")->formatText(), "%.1f");
    EXPECT_EQ(firstDifference(vellora::vdfFileBytes(*vdf, 8, nullptr, false), golden_vdf::build(8)),
              -1);
    vellora::VdfArchive writer(8);
    EXPECT_THROW(vdf->serialize(writer, true), vellora::VdfArchiveVersionNotSupportedException);

    // The oldest enumeration record refuses a negative name length.
    Bytes bad = golden_vdf::build(7, true);
    const std::string off("\x03\0Off", 5); // the first entry's name length and name
    auto at = std::search(bad.begin(), bad.end(), off.begin(), off.end());
    ASSERT_NE(at, bad.end());
    at[0] = 0xFF;
    at[1] = 0xFF;
    try {
        vellora::loadVdfBytes(bad.data(), bad.size());
        ADD_FAILURE();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "Enumeration: Invalid length value");
    }
}

// Saving and loading through the disk.
TEST(VdfFixedLayoutFile, SavesThroughTheDisk)
{
    korr::testing::TempDir dir;
    const korr::String path((dir / "fixed.vdf").wstring());
    std::unique_ptr<Vdf> sample = golden_vdf::makeSample();
    vellora::saveVdfFixedLayoutFile(*sample, path, false);
    EXPECT_EQ(firstDifference(readFile(dir / "fixed.vdf"), golden_vdf::build(7, true)), -1);
    EXPECT_EQ(vellora::loadVdfFile(path)->findMap("M1")->mapCode(), 5);
}

// Saving the sample into each older version reports what that version
// loses and keeps the rest.
TEST(VdfDowngrade, ReportsWhatEachVersionLoses)
{
    std::unique_ptr<Vdf> sample = golden_vdf::makeSample();
    sample->findParameter("RPM")->setAttribute("convert_raw", "1");
    sample->findParameter("RPM")->setProfiles({0});
    sample->findTable("T1")->xAxis().setIndirectTableOption(1);
    struct Case
    {
        int id;
        std::vector<std::string> lost;
        std::vector<std::string> kept;
    };
    const std::string identity = "Definition identity cannot be stored in Vdf file versions < 3.25";
    const std::string xcp = "XCP settings cannot be stored in Vdf file versions < 3.30";
    const std::string attributes = "RPM: Attributes cannot be stored in Vdf file versions < 3.21";
    const std::string profiles = "RPM: Profiles cannot be stored in Vdf file versions < 3.16";
    const std::string profileSection = "Profiles cannot be stored in Vdf file versions < 3.16";
    const std::string categories = "Categories cannot be stored in Vdf file versions < 3.22";
    const std::string constants = "System constants cannot be stored in Vdf file versions < 3.19";
    const std::string axisTable =
        "Indirect axis table options cannot be stored in Vdf file versions < 3.27";
    const std::string axisFormat =
        "Axis formatter strings cannot be stored in Vdf file versions < 3.29";
    const Case cases[] = {
        {0,
         {identity, xcp, attributes, profiles, profileSection, categories, constants, axisTable,
          axisFormat},
         {}},
        {17, {identity, xcp, attributes, categories, constants}, {profiles, profileSection}},
        {22, {identity, xcp, categories}, {attributes, constants}},
        {26, {xcp, axisTable, axisFormat}, {identity, categories}},
        {29, {axisFormat}, {axisTable}},
        {31, {}, {xcp, axisFormat}},
    };
    for (const Case& c : cases) {
        std::vector<korr::String> reports;
        const Bytes bytes = vellora::vdfFileBytes(*sample, c.id, &reports, true);
        std::vector<std::string> texts;
        for (const auto& r : reports)
            texts.push_back(r.toStdString());
        for (const auto& text : c.lost)
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end())
                << c.id << ": " << text;
        for (const auto& text : c.kept)
            EXPECT_EQ(std::find(texts.begin(), texts.end(), text), texts.end())
                << c.id << ": " << text;
        // The rest is there.
        std::unique_ptr<Vdf> back = vellora::loadVdfBytes(bytes.data(), bytes.size());
        EXPECT_NE(back->findParameter("RPM"), nullptr);
        EXPECT_EQ(back->findOption("Mode")->functionTable()->size(), 2u);
        EXPECT_EQ(back->logMapCount(), 1);
    }
}

// Round trips of a loaded file across every version keep what both ends hold.
TEST(VdfDowngrade, EveryVersionReadsBackWhatItWrote)
{
    std::unique_ptr<Vdf> sample = golden_vdf::makeSample();
    for (int id : golden_vdf::allVersionIds()) {
        const Bytes first = vellora::vdfFileBytes(*sample, id, nullptr, true);
        std::unique_ptr<Vdf> back = vellora::loadVdfBytes(first.data(), first.size());
        const Bytes second = vellora::vdfFileBytes(*back, id, nullptr, true);
        EXPECT_EQ(firstDifference(first, second), -1) << id;
    }
}

TEST(VdfImage, CurrentFormKeepsEverything)
{
    std::unique_ptr<Vdf> sample = golden_vdf::makeSample();
    vellora::Parameter* rpm = sample->findParameter("RPM");
    rpm->setAttribute("convert_raw", "1");
    rpm->setDenominator(vellora::Var::ofDouble(3.0));
    rpm->setIdentifiers("rpm_id", "engine speed", "RPM");
    rpm->setDefault(vellora::Var::ofDouble(900.0));
    sample->regionAt(0)->setXcpMapping({1, 2, 3});
    const Bytes image = vellora::vdfImageBytes(*sample);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 19), "KORR INI File V4.00");
    std::unique_ptr<Vdf> back = vellora::loadVdfImage(image.data(), image.size());
    vellora::Parameter* p = back->findParameter("RPM");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->attribute("convert_raw"), "1");
    EXPECT_DOUBLE_EQ(p->denominator().toDouble(), 3.0);
    EXPECT_EQ(p->longIdentifier(), "engine speed");
    ASSERT_EQ(p->defaults().size(), 1u);
    EXPECT_EQ(back->regionAt(0)->xcpMapping()[2], 3);
    const vellora::Axis& axis = back->findTable("T1")->xAxis();
    EXPECT_EQ(axis.count(), 4);
    EXPECT_EQ(axis.formatString(), "#.#");
    EXPECT_EQ(axis.storedMaximumCount(), 8);
    EXPECT_EQ(back->findMap("M1")->mapCode(), 5);
    EXPECT_DOUBLE_EQ(back->findMap("M1")->axisObject(1).step(), 50.0);
    EXPECT_EQ(firstDifference(vellora::vdfImageBytes(*back), image), -1);

    // A file reader does not take V4.00, and an image reader takes nothing else.
    EXPECT_THROW(vellora::loadVdfBytes(image.data(), image.size()),
                 vellora::VdfArchiveVersionNotSupportedException);
    const Bytes file = golden_vdf::build(35);
    EXPECT_THROW(vellora::loadVdfImage(file.data(), file.size()),
                 vellora::VdfArchiveVersionNotSupportedException);
    // A header that is not the image's is quoted in the file's narrow code
    // page, whatever bytes it holds.
    Bytes foreign = image;
    foreign[15] = 0xB5;
    foreign[16] = 0xC0;
    try {
        vellora::loadVdfImage(foreign.data(), foreign.size());
        ADD_FAILURE();
    } catch (const vellora::VdfArchiveVersionNotSupportedException& e) {
        EXPECT_EQ(e.message(),
                  korr::String(L"VDF file version not supported (KORR INI File V\u00B5\u00C000)"));
    }
    Bytes tampered = image;
    tampered.back() ^= 0x40;
    EXPECT_THROW(vellora::loadVdfImage(tampered.data(), tampered.size()),
                 vellora::VdfArchiveSignatureException);
}

// Large files are read while their digest is checked beside the reading:
// they load as when nothing is checked, a file whose digest differs is
// refused for it whatever else is wrong with it, and a file that is signed
// but corrupted gives the reading's error.
TEST(VdfFile, LargeFilesAreCheckedWhileTheyAreRead)
{
    Vdf vdf;
    vdf.setName("LARGE");
    vdf.setIdentity(vellora::EcuIdentity::legacy("LARGE", "1.00"));
    for (int i = 0; i < 4000; ++i) {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(korr::String("Parameter_" + std::to_string(i)));
        p->setAddress(0x1000 + std::uint32_t(i) * 2, 2);
        p->setDataType(7);
        p->setDescription(korr::String(std::string(220, char('a' + i % 26))));
        p->setAttribute("group", korr::String(std::to_string(i % 13)));
    }
    vdf.finishLoading();
    const int id = golden_vdf::allVersionIds().back();
    const Bytes file = vellora::vdfFileBytes(vdf, id, nullptr);
    ASSERT_GT(file.size(), std::size_t(1) << 20);
    const auto resign = [](Bytes bytes) {
        const Bytes digest = vellora::VdfArchive::digestOf(bytes.data(), bytes.size());
        std::copy(digest.begin(), digest.end(), bytes.begin() + vellora::VdfArchive::kHeaderSize);
        return bytes;
    };
    ASSERT_EQ(resign(file), file);

    std::unique_ptr<Vdf> checked = vellora::loadVdfBytes(file.data(), file.size());
    std::unique_ptr<Vdf> unchecked = vellora::loadVdfBytes(
        file.data(), file.size(), vellora::VdfArchive::kReading | vellora::VdfArchive::kNoVerify);
    EXPECT_EQ(checked->parameterCount(), 4000);
    EXPECT_EQ(firstDifference(vellora::vdfFileBytes(*checked, id, nullptr), file), -1);
    EXPECT_EQ(firstDifference(vellora::vdfFileBytes(*unchecked, id, nullptr), file), -1);

    // The parameter count stands right before the first record's name.
    const std::string first = "Parameter_0";
    auto at = std::search(file.begin(), file.end(), first.begin(), first.end());
    ASSERT_NE(at, file.end());
    const std::size_t countAt = std::size_t(at - file.begin()) - 8;
    ASSERT_EQ(file[countAt], 4000 % 256);
    Bytes corrupted = file;
    std::memset(corrupted.data() + countAt, 0xFF, 4);
    Bytes cut = file;
    cut.resize(file.size() - 100);
    Bytes renamed = file;
    renamed[std::size_t(at - file.begin())] = 'p';

    const auto failure = [](const Bytes& bytes) -> std::string {
        try {
            vellora::loadVdfBytes(bytes.data(), bytes.size());
        } catch (const vellora::VdfArchiveSignatureException&) {
            return "signature";
        } catch (const vellora::VdfArchiveCorruptedException&) {
            return "corrupted";
        } catch (const korr::ArchiveReadFailException&) {
            return "read";
        }
        return "none";
    };
    EXPECT_EQ(failure(renamed), "signature");
    EXPECT_EQ(failure(corrupted), "signature");
    EXPECT_EQ(failure(cut), "signature");
    EXPECT_EQ(failure(resign(renamed)), "none");
    EXPECT_EQ(failure(resign(corrupted)), "corrupted");
    const std::string cutFailure = failure(resign(cut));
    EXPECT_TRUE(cutFailure == "read" || cutFailure == "corrupted") << cutFailure;
}

// Counts that the rest of the file cannot hold are refused before anything
// is made for them; a cut file fails to read; nothing throws anything else.
TEST(VdfCorruption, CountsAndTruncationsAreRefused)
{
    const int id = 20; // unsigned, with fixed-width names
    const Bytes golden = golden_vdf::build(id);
    // The register count stands right before the first register's name.
    const std::string pctl = "PCTL";
    auto at = std::search(golden.begin(), golden.end(), pctl.begin(), pctl.end());
    ASSERT_NE(at, golden.end());
    const std::size_t countAt = std::size_t(at - golden.begin()) - 4;
    ASSERT_EQ(golden[countAt], 6);
    for (std::uint32_t bad : {7u, 0xFFFFFFFFu}) {
        Bytes b = golden;
        std::memcpy(b.data() + countAt, &bad, 4);
        EXPECT_THROW(vellora::loadVdfBytes(b.data(), b.size()),
                     vellora::VdfArchiveCorruptedException)
            << bad;
    }
    // A section count (the parameters', right before the record of "RPM").
    const std::string rpm = "RPM";
    auto record = std::search(golden.begin(), golden.end(), rpm.begin(), rpm.end());
    ASSERT_NE(record, golden.end());
    const std::size_t sectionAt = std::size_t(record - golden.begin()) - 4;
    ASSERT_EQ(golden[sectionAt], 1);
    Bytes huge = golden;
    const std::uint32_t many = 50'000'000;
    std::memcpy(huge.data() + sectionAt, &many, 4);
    EXPECT_THROW(vellora::loadVdfBytes(huge.data(), huge.size()),
                 vellora::VdfArchiveCorruptedException);
    // Every cut of the file fails cleanly.
    for (std::size_t size = 64; size < golden.size(); size += 7) {
        try {
            vellora::loadVdfBytes(golden.data(), size);
            ADD_FAILURE() << "read " << size << " bytes";
        } catch (const korr::ArchiveException&) {
        }
    }
}

// Regions whose bytes every calibration of the definition would keep are
// bounded, one by one and together; regions no calibration keeps are not.
TEST(VdfCorruption, OversizedRegionsAreRefused)
{
    constexpr std::uint32_t kBound = std::uint32_t(vellora::kMaxKeptRegionBytes);
    struct Case
    {
        const char* what;
        std::uint32_t size;
        bool present;
        std::uint32_t secondSize; // 0: no second region
        const char* refusal;      // null: reads
    };
    const Case cases[] = {
        {"a 4 GiB region", 0xFFFFFFFFu, true, 0,
         "Region CAL is too large (4294967295 bytes; at most 268435456)"},
        {"one byte past the bound", kBound + 1, true, 0, "Region CAL is too large"},
        {"on the bound", kBound, true, 0, nullptr},
        {"a 4 GiB region no calibration keeps", 0xFFFFFFFFu, false, 0, nullptr},
        {"two that pass alone, not together", kBound / 2 + 1, true, kBound / 2,
         "The regions of the definition are too large together (268435457 bytes; at most "
         "268435456)"},
        {"two that fill the bound", kBound / 2, true, kBound / 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Vdf> sample = golden_vdf::makeSample();
        sample->regionAt(0)->setRange(0, c.size);
        sample->regionAt(0)->setPresent(c.present);
        if (c.secondSize) {
            vellora::Region* second = sample->createRegion();
            second->setName("HIGH");
            second->setRange(0x40000000, c.secondSize);
        }
        const Bytes file = vellora::vdfFileBytes(*sample, 35, nullptr, false);
        const Bytes image = vellora::vdfImageBytes(*sample);
        for (const auto& read :
             {std::function<void()>([&] { vellora::loadVdfBytes(file.data(), file.size()); }),
              std::function<void()>([&] { vellora::loadVdfImage(image.data(), image.size()); })}) {
            if (!c.refusal) {
                EXPECT_NO_THROW(read());
                continue;
            }
            try {
                read();
                ADD_FAILURE() << "read";
            } catch (const vellora::VdfRegionTooLargeException& e) {
                EXPECT_NE(e.message().toStdString().find(c.refusal), std::string::npos)
                    << e.message().toStdString();
            }
        }
    }
}

TEST(VdfFile, SavesAndLoadsThroughTheDisk)
{
    korr::testing::TempDir dir;
    const korr::String path((dir / "sample.vdf").wstring());
    std::unique_ptr<Vdf> sample = golden_vdf::makeSample();
    EXPECT_TRUE(vellora::saveVdfFile(*sample, path, 35).empty());
    std::unique_ptr<Vdf> back = vellora::loadVdfFile(path);
    EXPECT_EQ(back->filePath(), path);
    EXPECT_EQ(back->fileVersion(), 35);
    EXPECT_EQ(vellora::readVdfFileIdentity(path).stringValue("ModelBuildID"), "77");
    EXPECT_TRUE(vellora::readVdfFileIdentity(korr::String((dir / "none.vdf").wstring())).empty());
    EXPECT_THROW(vellora::vdfFileBytes(*sample, 15),
                 vellora::VdfArchiveVersionNotSupportedException);

    // A writer opened on a path in a file version, saved by its caller.
    const korr::String other((dir / "writer.vdf").wstring());
    vellora::VdfArchive writer(other, vellora::VdfArchive::kWriting, 32);
    ASSERT_TRUE(sample->save(writer));
    writer.save();
    EXPECT_EQ(firstDifference(readFile(dir / "writer.vdf"), vellora::vdfFileBytes(*sample, 32)),
              -1);
    vellora::VdfArchive image(0x10000);
    EXPECT_FALSE(sample->save(image));
}

} // namespace

// While the tables of a file load, each asks whether an axis of the tables
// before it reads from it; the answer comes from an index of those axes, and
// must be the one walking every item gives: random definitions of tables
// with indirect axes (in range, out of range, on themselves, some through an
// option), scalings and inverse-lookup attributes load the same both ways.
TEST(VdfFile, TablesLoadTheSameWithTheAxisIndexAsWithTheWalk)
{
    std::mt19937 random(20261231);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        Vdf vdf;
        vellora::Enumeration* choices = vdf.createEnumeration();
        choices->setName("Choices");
        vellora::Option* chooser = vdf.createOption();
        chooser->setName("Chooser");
        chooser->setAddress(0x4000, 1);
        chooser->setEnumerationIndex(choices->vdfIndex());
        const int tables = 2 + int(random() % 30);
        const bool throughOption = trial % 5 == 4;
        for (int t = 0; t < tables; ++t) {
            vellora::Table* table = vdf.createTable();
            const std::string name = "T" + std::to_string(t);
            table->setName(korr::String(name.c_str()));
            table->setAddress(0x4100 + 0x10 * std::uint32_t(t), 1 + random() % 2);
            table->setDataType(int(random() % 8));
            table->setScale(vellora::Var::ofDouble(double(1 + random() % 4) * 0.25));
            table->setOffset(vellora::Var::ofDouble(double(random() % 100) - 50.0));
            if (random() % 6 == 0)
                table->setAttribute("invert_lookup", random() % 2 ? "1" : "0");
            vellora::Axis& axis = table->xAxis();
            axis.setCount(2 + int(random() % 6));
            switch (random() % 4) {
            case 0:
                axis.setStartAndStep(0.0, 1.0);
                break;
            case 3:
                if (throughOption) {
                    axis.setKind(vellora::Axis::kCodeIndirect);
                    axis.setIndirectTableOption(0);
                    choices->addEntry(korr::String(name.c_str()), vellora::Var::ofInt32(t));
                    break;
                }
                [[fallthrough]];
            default:
                axis.setKind(vellora::Axis::kCodeIndirect);
                axis.setChannelIndex(int(random() % std::uint32_t(tables + 4)) - 2);
                break;
            }
        }
        const Bytes file = vellora::vdfFileBytes(vdf, golden_vdf::allVersionIds().back(), nullptr);
        std::unique_ptr<Vdf> indexed = vellora::loadVdfBytes(file.data(), file.size());
        std::unique_ptr<Vdf> walked;
        {
            Vdf::AxisWalkWhileLoading walk;
            walked = vellora::loadVdfBytes(file.data(), file.size());
        }
        ASSERT_EQ(indexed->tableCount(), tables);
        for (int t = 0; t < tables; ++t) {
            vellora::Table* a = indexed->tableAt(t);
            vellora::Table* b = walked->tableAt(t);
            EXPECT_EQ(a->usedAsAxisTable(), b->usedAsAxisTable()) << t;
            EXPECT_TRUE(a->minimum().isIdentical(b->minimum())) << t;
            EXPECT_TRUE(a->maximum().isIdentical(b->maximum())) << t;
        }
        const int id = golden_vdf::allVersionIds().back();
        EXPECT_EQ(firstDifference(vellora::vdfFileBytes(*indexed, id, nullptr),
                                  vellora::vdfFileBytes(*walked, id, nullptr)),
                  -1);
    }
}
