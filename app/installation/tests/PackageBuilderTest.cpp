// The package builder's checks and what it fills in: the identity of two
// firmware files, calibrations and templates against them, the session's
// saved files and their names, and the passwords text split into lines.
#include "app/installation/PackageBuilder.h"
#include "app/installation/testsupport/FakePackageHost.h"

#include "core/foundation/compression/Compression.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace txcore {
namespace {

namespace fs = std::filesystem;
using korr::String;
using korr::testing::pathText;
using vellora::EcuIdentity;

EcuIdentity builderIdentity(const std::string& name, const std::string& version)
{
    EcuIdentity id;
    id.setString("Name", name);
    id.setString("Version", version);
    return id;
}

// Messages are recorded in the order they arrive, and every question gets the same preset reply.
// That reply starts as no, so a test that expects the user to agree must set answer first.
struct BuilderPrompts : IPackagePrompts
{
    std::vector<String> errors;
    std::vector<String> questions;
    bool answer = false;
    void error(const String& message) override { errors.push_back(message); }
    bool askYesNo(const String& message) override
    {
        questions.push_back(message);
        return answer;
    }
};

// Holds one fake session and one package per test. Since host, prompts and choices outlive a
// single fill(), a test can change one condition and fill again; whatever it does not reset, such
// as the recorded errors, carries over.
class PackageBuilderTest : public ::testing::Test
{
protected:
    PackageBuilderTest()
    {
        choices.tempFolder = pathText(dir / "temp");
        choices.upgradeFirmware = true;
    }

    // A firmware file carrying an identity whose definition is installed and
    // packed.
    String firmware(const std::string& file, const EcuIdentity& id)
    {
        const String path = pathText(dir / file);
        korr::testing::writeFile(dir / file, "fw");
        FirmwareIdentification found;
        found.knownKind = true;
        found.identity = id;
        found.definitionInstalled = true;
        host.firmware[path] = found;
        // For "one.fin" this makes "one.fin.vdf". The definition gets the firmware's own identity,
        // so the package holds a definition that suits the firmware.
        const String definition = pathText(dir / (file + ".vdf"));
        korr::testing::writeFile(dir / (file + ".vdf"), "def");
        host.definitionIdentities[definition] = id;
        // The path goes into the current choices, so replacing choices must come before this call,
        // or the definition is lost.
        choices.definitions.push_back(definition);
        return path;
    }

    bool fill() { return fillPackage(choices, host, prompts, package); }

    korr::testing::TempDir dir;
    testing::FakePackageHost host;
    BuilderPrompts prompts;
    PackageChoices choices;
    // Takes the address of host, so host has to stay declared above it: members are built in that
    // order and destroyed in reverse.
    TxPackage package{&host};
};

TEST_F(PackageBuilderTest, TheIdentityOfTwoFirmwareFiles)
{
    const EcuIdentity a = builderIdentity("A", "1"), b = builderIdentity("B", "2");
    struct Case
    {
        const char* second;
        EcuIdentity expected;
    };
    // The first firmware is one.fin with identity A 1 throughout. Only the second file's extension
    // varies: with .bin, in either case, the package takes B 2 from it; with .fin the first file's
    // A 1 stays.
    for (const Case& c : {Case{"two.bin", b}, Case{"two.fin", a}, Case{"two.BIN", b}}) {
        // Starting over drops the definitions of the previous pass, which firmware() would
        // otherwise pile up.
        choices = PackageChoices();
        choices.upgradeFirmware = true;
        choices.eraseCal = true;
        choices.firmware1 = firmware("one.fin", a);
        choices.firmware2 = firmware(c.second, b);
        TxPackage filled(&host);
        ASSERT_TRUE(fillPackage(choices, host, prompts, filled)) << c.second;
        EXPECT_EQ(filled.identity(), c.expected) << c.second;
        EXPECT_TRUE(filled.eraseCal());
        EXPECT_TRUE(filled.forceVerifyEcuInfo());
    }
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(PackageBuilderTest, FirmwareChecks)
{
    const EcuIdentity a = builderIdentity("A", "1");
    const String unknown = pathText(dir / "fw.hex");
    const String plain = pathText(dir / "plain.fin");
    const String uninstalled = pathText(dir / "new.fin");
    // A known kind with an identity, but no installed definition. No packed definition is passed
    // in either, yet the message speaks of installing, so that check comes first.
    host.firmware[uninstalled] = FirmwareIdentification{true, a, false};
    const String unmatched = pathText(dir / "unmatched.fin");
    host.firmware[unmatched] = FirmwareIdentification{true, builderIdentity("Z", "9"), true};
    struct Case
    {
        String path;
        bool passes;
        const char* message;
    };
    // Neither plain.fin nor fw.hex has an entry in host.firmware. The .fin still passes without a
    // message, while the .hex is turned away as an unknown type.
    const Case cases[] = {
        {plain, true, ""},
        {unknown, false, "Cannot validate firmware.  Unknown firmware type (Unknown)."},
        {uninstalled, false,
         "Cannot validate firmware.  Ensure an ECU definition file is installed for it (A 1)."},
        {unmatched, false,
         "You must include an ECU definition file in the package that is appropriate for the "
         "firmware (Z 9)."},
    };
    for (const Case& c : cases) {
        prompts.errors.clear();
        EcuIdentity found;
        EXPECT_EQ(validatePackageFirmware(host, prompts, c.path, found, {}), c.passes)
            << c.path.toUtf8();
        EXPECT_EQ(prompts.errors, c.passes ? std::vector<String>()
                                           : std::vector<String>{String::fromUtf8(c.message)});
    }
    // A failed check stops the filling, however its box answered.
    choices.firmware1 = unknown;
    EXPECT_FALSE(fill());
}

TEST_F(PackageBuilderTest, TheCalibrationMustMatchOneOfTheFirmware)
{
    const EcuIdentity a = builderIdentity("A", "1"), b = builderIdentity("B", "2");
    choices.firmware1 = firmware("one.fin", a);
    choices.firmware2 = firmware("two.fin", b);
    choices.uploadCal = true;
    choices.eraseCal = false;

    EXPECT_FALSE(fill());
    // The errors pile up over the three refused fills, so back() is the message of the latest one.
    // The checks run in a fixed order: no file chosen, file not loadable, identity not fitting.
    EXPECT_EQ(prompts.errors.back(),
              L"You must include a calibration file in the package for the firmware upload.");

    choices.calibration = pathText(dir / "c.cal");
    EXPECT_FALSE(fill());
    EXPECT_EQ(prompts.errors.back(), L"Cannot load calibration file.");

    host.calibrations[choices.calibration] = builderIdentity("C", "3");
    EXPECT_FALSE(fill());
    EXPECT_EQ(prompts.errors.back(),
              L"Calibration file (C 3) does not match firmware (A 1 or B 2).");

    // Matching the second firmware suffices, though the first has another identity.
    host.calibrations[choices.calibration] = b;
    prompts.errors.clear();
    korr::testing::writeFile(dir / "c.cal", "cal");
    ASSERT_TRUE(fill());
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(PackageBuilderTest, ConversionWithoutSuitableTemplatesAsks)
{
    const EcuIdentity a = builderIdentity("A", "1");
    choices.firmware1 = firmware("one.fin", a);
    choices.convertCal = true;
    choices.eraseCal = false;
    const String other = pathText(dir / "other.cvt");
    // The list holds the identities this template converts to. Q 7 is not the firmware's A 1, so
    // the template is chosen but does not help.
    host.templates[other] = {builderIdentity("Q", "7")};
    choices.templates = {other};

    prompts.answer = false;
    EXPECT_FALSE(fill());
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0], L"You do not have any appropriate calibration conversions\n"
                                    L"selected for the firmware upload.\n\nCreate package anyway?");
    // Same choices, other reply: a missing conversion is a warning the user may override, unlike
    // the refusals reported through error().
    prompts.answer = true;
    EXPECT_TRUE(fill());

    // A template that converts to the firmware's identity asks nothing.
    host.templates[other] = {a};
    prompts.questions.clear();
    EXPECT_TRUE(fill());
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(PackageBuilderTest, TheSessionsFilesAndPasswords)
{
    // The blanks around M1 show how the file names treat them: those of the tab files drop them,
    // while the calibration name further down keeps the one before the dot.
    host.definition = builderIdentity(" M1 ", "1.0");
    host.definitionPath = pathText(dir / "m1.vdf");
    korr::testing::writeFile(dir / "m1.vdf", "def");
    host.calibrationLoaded = true; // never saved: no file name
    choices.currentTabs = choices.currentTabButtons = choices.currentColourScheme = true;
    choices.includeCurrentDefinition = true;
    choices.definitions = {host.definitionPath};
    choices.upgradeFirmware = false;
    choices.passwords = L"one\r\rtwo\r\n\nthree\n";
    ASSERT_TRUE(fill());
    EXPECT_EQ(host.saved, (std::vector<String>{pathText(dir / "temp" / "default.M1.1.0.qxt"),
                                               pathText(dir / "temp" / "tab_buttons.M1.1.0.qtb"),
                                               pathText(dir / "temp" / "colours.qcm")}));
    // Both \r and \n end a line, and empty pieces are dropped: "one", "", "two", "", "", "three",
    // "" leaves three passwords.
    EXPECT_EQ(splitPasswords(choices.passwords), (std::vector<String>{L"one", L"two", L"three"}));

    // Uploading the session's calibration saves a copy under the
    // definition's name.
    choices = PackageChoices();
    choices.tempFolder = pathText(dir / "temp");
    choices.upgradeFirmware = true;
    choices.uploadCal = true;
    choices.currentCalibration = true;
    host.saved.clear();
    TxPackage second(&host);
    EXPECT_TRUE(fillPackage(choices, host, prompts, second));
    EXPECT_EQ(host.saved,
              (std::vector<String>{pathText(dir / "temp" / "calibration M1 .1.0.cal")}));
}

TEST_F(PackageBuilderTest, NothingChosenGivesTheSessionIdentityAlone)
{
    choices.upgradeFirmware = false;
    host.definition = builderIdentity("M1", "1.0");
    ASSERT_TRUE(fill());
    package.save(pathText(dir / "p.txpkg"));
    // Counts the entries of the written archive. With no action chosen and no file added, a
    // "properties" entry or a packed file would push the number past three.
    korr::ZipReader reader;
    ASSERT_TRUE(reader.open(pathText(dir / "p.txpkg")));
    EXPECT_EQ(reader.entryCount(), 3); // identity, name, version
}

} // namespace
} // namespace txcore
