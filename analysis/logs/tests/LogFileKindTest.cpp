// Log file kinds: the extension lookup, content detection of files on disk,
// the classification of zephrin5 stores and the dialog filter texts.
#include "analysis/logs/LogFileKind.h"

#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/compression/CompoundFile.h"
#include "core/foundation/streams/Stream.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace logfilekindtest {

using namespace lumo;
using korr::testing::TempDir;
using lumo::test::StfBuilder;

korr::String pathOf(const std::filesystem::path& path)
{
    return korr::String(path.string());
}

// ---- The extension ----

TEST(LogFileKind, extensionIsLookedUpLowerCasedAndExactly)
{
    const struct
    {
        const char* path;
        LogFileKind kind;
    } cases[] = {
        {"LOG.ITLOG", logkind::ItLog},
        {"x.log", logkind::ItLog},
        {"x.ellog", logkind::ItLog},
        {"run.STF", logkind::Stf},
        {"/data/a.b/run.daq", logkind::StfBranded},
        {"x.qlo", logkind::Qlo},
        {"x.korrlog", logkind::KorrLog},
        {"x.nuvlog", logkind::NuvLog},
        {"x.NuvvLog", logkind::NuvPcLog},
        {"x.qzt", logkind::MarquelQzt},
        // The table's capitals are never met by a lower-cased extension.
        {"x.JevLog", logkind::Unknown},
        {"x.jevpclog", logkind::Unknown},
        {"x.stf.bak", logkind::Unknown},
        {"x.st", logkind::Unknown},
        {"noextension", logkind::Unknown},
        {"x.", logkind::Unknown},
        {"", logkind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindByExtension(c.path), c.kind) << c.path;
}

TEST(LogFileKind, aKnownExtensionIsNeverOpened)
{
    TempDir dir;
    EXPECT_EQ(detectLogFileKind(pathOf(dir / "missing.log")), logkind::ItLog);
    EXPECT_EQ(detectLogFileKind(pathOf(dir / "missing.Stf")), logkind::Stf);
    EXPECT_THROW(detectLogFileKind(pathOf(dir / "missing.bin")), korr::Exception);
}

// ---- Content ----

class LogFileContent : public ::testing::Test
{
protected:
    korr::String write(const std::string& name, const std::string& bytes)
    {
        korr::testing::writeFile(dir_ / name, bytes);
        return pathOf(dir_ / name);
    }

    // Text of `lines` lines, the first `withComma` of them holding a comma.
    static std::string lines(int lines, int withComma)
    {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += i < withComma ? "1.5,2,3\n" : "1.5;2;3\n";
        return text;
    }

    TempDir dir_;
};

TEST_F(LogFileContent, signaturesDecideTheKind)
{
    std::string compound(64, 'x');
    compound.replace(36, 18, "KORR COMPOUND FILE");
    std::string itlog(64, '\0');
    itlog.replace(0, 4, "L-LE");
    std::string elog(64, ' ');
    elog.replace(0, 4, "EL-L");
    std::string nothing(64, 'x');
    const struct
    {
        const char* name;
        std::string bytes;
        LogFileKind kind;
    } cases[] = {
        {"a.bin", compound, logkind::Qlo},
        {"a.jevpclog", compound, logkind::JevPcLog},
        {"a.JEVPCLOG", compound, logkind::JevPcLog},
        {"a.JevLog", compound, logkind::Qlo},
        {"a.dat", itlog, logkind::ItLog},
        {"b.dat", elog, logkind::ItLog},
        {"c.dat", nothing, logkind::Unknown},
        {"d.dat", std::string("ZEPHRIN") + std::string(57, 'x'), logkind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectLogFileKind(write(c.name, c.bytes)), c.kind) << c.name;
}

TEST_F(LogFileContent, aPcLogFileIsACompoundFile)
{
    korr::CompoundFile file;
    ASSERT_TRUE(file.create(pathOf(dir_ / "run.bin")));
    file.close();
    EXPECT_EQ(detectLogFileKind(pathOf(dir_ / "run.bin")), logkind::Qlo);
}

TEST_F(LogFileContent, commaSeparatedTextNeedsMoreThan128LinesMostlyWithCommas)
{
    const struct
    {
        const char* what;
        std::string text;
        LogFileKind kind;
    } cases[] = {
        {"128 lines", lines(128, 128), logkind::Unknown},
        {"129 lines", lines(129, 129), logkind::CommaSeparated},
        {"129 lines, 64 with commas", lines(129, 64), logkind::Unknown},
        {"129 lines, 65 with commas", lines(129, 65), logkind::CommaSeparated},
        {"text after the last line feed is not counted", lines(128, 128) + "1,2", logkind::Unknown},
        {"only the first MiB counts", lines(129, 0) + std::string(1048576, ' ') + lines(1000, 1000),
         logkind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectLogFileKind(write("t.csv", c.text)), c.kind) << c.what;
}

TEST_F(LogFileContent, aShortFileOfUnknownExtensionFailsToRead)
{
    try {
        detectLogFileKind(write("short.dat", std::string(63, ',')));
        FAIL() << "no error";
    } catch (const korr::EReadError& e) {
        EXPECT_EQ(e.message(), "Failed to read from stream: End of stream");
    }
}

// ---- Stores ----

struct StoreCase
{
    const char* what;
    std::vector<std::uint16_t> extraRootItems;
    bool data;
    const char* brand; // null: no value 2020
    const char* header;
    LogFileKind kind;
    std::uint16_t typeCode;
};

const StoreCase kStoreCases[] = {
    {"log", {}, true, nullptr, nullptr, logkind::Stf, 6},
    {"brand NUV", {}, true, "NUV", nullptr, logkind::StfBranded, 6},
    {"brand korr leaves it unbranded", {}, true, "korr", nullptr, logkind::Stf, 6},
    {"another brand", {}, true, "other", nullptr, logkind::Stf, 6},
    {"branded identity", {}, true, nullptr, kBrandedStoreIdentity, logkind::StfBranded, 6},
    {"branded identity and brand korr",
     {},
     true,
     "KORR",
     kBrandedStoreIdentity,
     logkind::StfBranded,
     6},
    {"a longer identity", {}, true, nullptr, "21C9DD287038401590AD8530021617770", logkind::Stf, 6},
    {"setup", {}, false, nullptr, nullptr, logkind::StfSetup, 6},
    {"branded setup", {}, false, "nuv", nullptr, logkind::StfSetupBranded, 6},
    {"lower codes and 9 leave the last code", {3, 9}, true, nullptr, nullptr, logkind::Stf, 6},
    {"a later code without its data", {12}, true, nullptr, nullptr, logkind::StfSetup, 12},
    {"33 anywhere", {33}, true, nullptr, nullptr, logkind::Unknown, 33},
};

TEST(LogFileStore, isClassifiedByItsTypeItemDataAndBrand)
{
    for (const StoreCase& c : kStoreCases) {
        SCOPED_TRACE(c.what);
        StfBuilder b(6);
        if (c.data)
            b.data("RPM", {1, 2, 3, 4});
        if (c.brand)
            b.loggerRoot().narrow(stf::VID_BRAND, c.brand);
        if (c.header)
            b.header(c.header);
        for (std::uint16_t tid : c.extraRootItems)
            b.root().child(tid);
        LogFileSniffer sniffer(b.session());
        EXPECT_EQ(sniffer.kind, c.kind);
        EXPECT_EQ(sniffer.typeCode, c.typeCode);
        EXPECT_EQ(sniffer.brand, c.brand && sniffer.typeCode == 6 ? c.brand : "");
    }
}

TEST(LogFileStore, withoutATypeCodeIsUnknown)
{
    Zephrin5::Session session;
    Zephrin5::Item root(ZP5_getRoot(session.handle()));
    root.appendChild(stf::TID_INPUT_GROUP);
    root.appendChild(stf::TID_HEADER);
    EXPECT_EQ(storeTypeCode(root), 0);
    EXPECT_EQ(LogFileSniffer(session).kind, logkind::Unknown);
}

TEST(LogFileStore, aFileIsOpenedAndClassified)
{
    TempDir dir;
    for (std::uint16_t type : test::kStfSampleLoggerTypes) {
        const test::StfSample sample = test::buildSampleStf(type);
        korr::testing::writeFile(dir / "log.bin",
                                 std::string(sample.image.begin(), sample.image.end()));
        EXPECT_EQ(detectLogFileKind(pathOf(dir / "log.bin")), logkind::Stf) << type;
    }
    StfBuilder setup(23);
    ASSERT_TRUE(setup.save(pathOf(dir / "setup.bin")));
    EXPECT_EQ(detectLogFileKind(pathOf(dir / "setup.bin")), logkind::StfSetup);
}

TEST(LogFileStore, aProtectedStoreOpensWithTheStorePassword)
{
    TempDir dir;
    const auto saveProtected = [&](const std::string& key, const std::string& name) {
        StfBuilder b(6);
        b.data("RPM", {1, 2});
        const std::u16string path = (dir / name).u16string();
        const ZP5_Option options[] = {{ZP5_OPTION_ACCESS_KEY, key.size(), key.data()},
                                      {ZP5_OPTION_PROTECTED, 1, nullptr}};
        ZP5_IoOptions target{};
        target.flags = ZP5_IO_PATH;
        target.path = path.c_str();
        target.optionCount = 2;
        target.options = options;
        ASSERT_EQ(ZP5_save(b.session().handle(), &target), ZP5_OK);
    };
    saveProtected(stf::stfStorePassword(), "protected.bin");
    EXPECT_EQ(detectLogFileKind(pathOf(dir / "protected.bin")), logkind::Stf);
    saveProtected("another key", "foreign.bin");
    EXPECT_EQ(detectLogFileKind(pathOf(dir / "foreign.bin")), logkind::Unknown);
}

// ---- Dialog filters ----

TEST(LogFileFilters, entryFilterAndTheFormatsOfTheTable)
{
    EXPECT_EQ(stfLogFileFilter(), "STF Log Files (*.stf)|*.stf");
    const LogFileFormat stf = stfLogFormat();
    EXPECT_EQ(stf.kind, logkind::Stf);
    EXPECT_EQ(stf.extension, "stf");
    EXPECT_EQ(stf.name, "STF Log");
    ASSERT_EQ(logFileFormats().size(), 12u);
    EXPECT_EQ(logFileFormats().back().dialogFilter(), "JEV PC Log Files (*.JevPcLog)|*.JevPcLog");
}

TEST(LogFileFilters, theBuiltInTableWithAllFiles)
{
    EXPECT_EQ(logFileDialogFilter(),
              "Log Files (*.daq;*.stf;*.itlog;*.ellog;*.log;*.korrlog;*.qlo;*.nuvlog;*.nuvvlog;"
              "*.qzt;*.JevLog;*.JevPcLog)|*.daq;*.stf;*.itlog;*.ellog;*.log;*.korrlog;*.qlo;"
              "*.nuvlog;*.nuvvlog;*.qzt;*.JevLog;*.JevPcLog|"
              "NUV DAQ Log Files (*.daq)|*.daq|STF Log Files (*.stf)|*.stf|"
              "ITLog Files (*.itlog)|*.itlog|ELLog Files (*.ellog)|*.ellog|Log Files (*.log)|*.log|"
              "KORR Log Files (*.korrlog)|*.korrlog|QLO Log Files (*.qlo)|*.qlo|"
              "NUV Log Files (*.nuvlog)|*.nuvlog|NUV PC Log Files (*.nuvvlog)|*.nuvvlog|"
              "Marquel QZT Log Files (*.qzt)|*.qzt|JEV Log Files (*.JevLog)|*.JevLog|"
              "JEV PC Log Files (*.JevPcLog)|*.JevPcLog|All Files (*)|*");
}

TEST(LogFileFilters, formsByListLength)
{
    const LogFileFormat a{logkind::Stf, "a", "A"};
    const LogFileFormat b{logkind::Qlo, "b", "B"};
    const struct
    {
        std::vector<LogFileFormat> formats;
        bool allFiles;
        const char* expected;
    } cases[] = {
        {{}, true, "Log Files ()||All Files (*)|*"},
        {{}, false, "Log Files ()|"},
        {{a}, true, "A Files (*.a)|*.a|All Files (*)|*"},
        {{a}, false, "A Files (*.a)|*.a"},
        {{a, b},
         true,
         "Log Files (*.a;*.b)|*.a;*.b|A Files (*.a)|*.a|B Files (*.b)|*.b|All Files (*)|*"},
        {{a, b}, false, "Log Files (*.a;*.b)|*.a;*.b|A Files (*.a)|*.a|B Files (*.b)|*.b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logFileDialogFilter(c.formats, c.allFiles), c.expected);
}

} // namespace logfilekindtest
