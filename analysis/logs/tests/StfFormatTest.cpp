// The STF tree inside its store: the logger root, values at their exact
// width, the ECU information, notes, header, embedded ECU definition and
// markers, written with the store builder and read back.
#include "analysis/logs/StfFormat.h"

#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/compression/Compression.h"
#include "core/runtime/crypto/Blowfish.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <tuple>
#include <vector>

namespace stfformattest {

using namespace lumo;
using lumo::test::StfBuilder;
using lumo::test::StfItemBuilder;
using lumo::test::StfMarkerValues;

Zephrin5::Item rootOf(StfBuilder& b)
{
    return b.root().item();
}

// ---- The logger root ----

struct RootCase
{
    const char* what;
    std::vector<std::uint16_t> children; // type ids under the root, in this order
    std::uint16_t expected;              // 0: none
};

const RootCase kRootCases[] = {
    {"input group and 33 are no logger roots", {9, 33}, 0},
    {"the lowest type id wins", {5, 2}, 2},
    {"9 is skipped", {9, 12}, 12},
    {"32 is the last searched", {33, 32}, 32},
    {"other items are no logger roots", {0x8A, 227, 146}, 0},
};

TEST(StfLoggerRoot, isTheFirstTypeFrom1To32Without9)
{
    for (const RootCase& c : kRootCases) {
        SCOPED_TRACE(c.what);
        Zephrin5::Session session;
        Zephrin5::Item root(ZP5_getRoot(session.handle()));
        for (std::uint16_t tid : c.children)
            root.appendChild(tid);
        const Zephrin5::Item found = stf::findLoggerRoot(root);
        EXPECT_EQ(found.handle() ? ZP5_getTid(found.handle(), nullptr) : 0, c.expected);
    }
}

TEST(StfLoggerRoot, readsItsValuesAtTheirExactWidth)
{
    StfBuilder b(6);
    StfItemBuilder logger = b.loggerRoot();
    logger.set<std::uint32_t>(stf::VID_RUN_TIME, 12345)
        .text(stf::VID_LOGGER_TEXT, "kept")
        .set<std::uint8_t>(stf::VID_LAP_MARKER_KIND, 33)
        .set<std::uint8_t>(stf::VID_IMPORTED_DATA, 0)
        .set<std::uint64_t>(stf::VID_TIME_UNIT_NUMERATOR, 1)
        .set<std::uint64_t>(stf::VID_TIME_UNIT_DENOMINATOR, 1000000);
    const stf::LoggerRootValues values = stf::readLoggerRoot(logger.item());
    EXPECT_EQ(values.loggerType, 6);
    EXPECT_EQ(values.runTime, 12345u);
    EXPECT_EQ(values.text, "kept");
    EXPECT_EQ(values.lapMarkerKind, 33);
    EXPECT_FALSE(values.ecuLog);
    EXPECT_TRUE(values.importedData); // present, whatever it holds
    EXPECT_EQ(values.timeUnit, (korr::RationalU64{1, 1000000}));

    // Values of another width count as absent: the defaults apply.
    logger.set<std::uint16_t>(stf::VID_RUN_TIME, 7)
        .set<std::uint16_t>(stf::VID_LAP_MARKER_KIND, 7)
        .set<std::uint32_t>(stf::VID_TIME_UNIT_DENOMINATOR, 5);
    const stf::LoggerRootValues narrow = stf::readLoggerRoot(logger.item());
    EXPECT_EQ(narrow.runTime, 0u);
    EXPECT_EQ(narrow.lapMarkerKind, 0);
    EXPECT_EQ(narrow.timeUnit, (korr::RationalU64{1, 1000}));
}

TEST(StfLoggerRoot, timeUnitWithAZeroTermReadsAsTheDefault)
{
    StfBuilder b(25);
    for (auto [numerator, denominator] :
         {std::pair<std::uint64_t, std::uint64_t>{0, 1000}, {1, 0}, {0, 0}}) {
        b.timeUnit(numerator, denominator);
        EXPECT_EQ(stf::readTimeUnit(b.loggerRoot().item()), (korr::RationalU64{1, 1000}));
        EXPECT_FALSE(stf::writeTimeUnit(b.loggerRoot().item(), {numerator, denominator}));
    }
    ASSERT_TRUE(stf::writeTimeUnit(b.loggerRoot().item(), {3, 7}));
    EXPECT_EQ(stf::readTimeUnit(b.loggerRoot().item()), (korr::RationalU64{3, 7}));
}

// ---- Values ----

TEST(StfValues, countOnlyAtTheirExactWidth)
{
    StfBuilder b(6);
    StfItemBuilder item = b.loggerRoot().child(stf::TID_SOURCE);
    item.set<std::uint16_t>(100, 0x1234).set<std::uint32_t>(101, 0xDEADBEEF).set<double>(102, 2.5);
    std::uint32_t wide = 77;
    EXPECT_FALSE(stf::readExact(item.item(), 100, wide)); // 2 bytes for a 4-byte value
    EXPECT_EQ(wide, 77u);
    std::uint8_t small = 5;
    EXPECT_FALSE(stf::readExact(item.item(), 100, small)); // 2 bytes for a 1-byte value
    EXPECT_EQ(stf::valueOr<std::uint16_t>(item.item(), 100, 0), 0x1234);
    EXPECT_EQ(stf::valueOr<std::uint32_t>(item.item(), 101, 0), 0xDEADBEEFu);
    EXPECT_EQ(stf::valueOr<double>(item.item(), 102, 0.0), 2.5);
    EXPECT_FALSE(stf::optionalValue<std::uint64_t>(item.item(), 102 + 1).has_value());

    // A deleted item answers like an absent one.
    const Zephrin5::Item gone = item.item();
    ZP5_deleteItem(gone.handle());
    EXPECT_EQ(stf::valueOr<std::uint16_t>(gone, 100, 9), 9);
    EXPECT_FALSE(stf::hasValue(gone, 100));
    EXPECT_FALSE(stf::readUtf16(gone, stf::VID_NAME).has_value());
    EXPECT_FALSE(stf::writeUtf16(gone, stf::VID_NAME, "x"));
}

TEST(StfValues, textsReadToTheirFirstNul)
{
    StfBuilder b(6);
    StfItemBuilder item = b.loggerRoot();
    item.narrow(2005, std::string("abc\0def", 7))
        .text(1002, "Name")
        .utf8(1135, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(stf::readNarrow(item.item(), 2005), "abc");
    EXPECT_EQ(stf::readNarrow(item.item(), 2005, 2), "ab");
    EXPECT_EQ(stf::readUtf16(item.item(), 1002), korr::String("Name"));
    EXPECT_EQ(stf::readUtf8(item.item(), 1135), "\xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(stf::readNarrow(item.item(), 2006).has_value());
    EXPECT_EQ(stf::readBytes(item.item(), 2005)->size(), 7u);

    std::string identity = "old";
    EXPECT_TRUE(stf::readStoreString(item.item(), identity));
    EXPECT_EQ(identity, "abc");
    // An item without the value: false, and the text emptied.
    const StfItemBuilder bare = item.child(50);
    EXPECT_FALSE(stf::readStoreString(bare.item(), identity));
    EXPECT_TRUE(identity.empty());

    // Writing an empty text deletes the value.
    EXPECT_TRUE(stf::writeUtf16(item.item(), 1002, ""));
    EXPECT_FALSE(stf::hasValue(item.item(), 1002));
    EXPECT_TRUE(stf::writeUtf16(item.item(), 1002, "")); // nothing to delete is no failure
}

// ---- ECU information ----

struct EcuInfoCase
{
    const char* what;
    std::string identityText; // empty: no value 1135
    korr::String name;        // empty: no value 1002
    std::string versionBytes; // empty: no value 1003
    std::vector<std::string> names;
    std::vector<std::string> versions;
};

const EcuInfoCase kEcuInfoCases[] = {
    {"identity list",
     R"([{"Name":"M5","Version":"2.01"},{"Name":"M6"}])",
     "Other",
     std::string("9.99\0", 5),
     {"M5", "M6"},
     {"2.01", ""}},
    {"single object", R"({"Name":"M7","Version":"1.00"})", "", "", {"M7"}, {"1.00"}},
    {"name and version", "", "ECU 1", std::string("1.5\0\0", 5), {"ECU 1"}, {"1.5"}},
    {"five version characters", "", "ECU 1", "12345", {"ECU 1"}, {"12345"}},
    {"text that gives nothing falls back",
     "not json",
     "ECU 2",
     std::string("0.9\0\0", 5),
     {"ECU 2"},
     {"0.9"}},
    {"version of another width is absent", "", "ECU 3", "1.0", {"ECU 3"}, {""}},
    {"name alone", "", "ECU 4", "", {"ECU 4"}, {""}},
    {"nothing gives no identity", "", "", "", {}, {}},
};

TEST(StfEcuInfo, takesTheIdentityTextOrElseNameAndVersion)
{
    for (const EcuInfoCase& c : kEcuInfoCases) {
        SCOPED_TRACE(c.what);
        StfBuilder b(6);
        StfItemBuilder info = b.loggerRoot().child(stf::TID_ECU_INFO);
        if (!c.identityText.empty())
            info.utf8(stf::VID_TEXT, c.identityText);
        if (!c.name.empty())
            info.text(stf::VID_NAME, c.name);
        if (!c.versionBytes.empty())
            info.narrow(stf::VID_VERSION, c.versionBytes);
        vellora::EcuIdentityList identities;
        ASSERT_TRUE(stf::readEcuInfo(b.loggerRoot().item(), identities));
        ASSERT_EQ(identities.size(), c.names.size());
        for (std::size_t i = 0; i < identities.size(); ++i) {
            EXPECT_EQ(identities[i].name(), c.names[i]);
            EXPECT_EQ(identities[i].version(), c.versions[i]);
        }
    }
}

TEST(StfEcuInfo, absentItemReadsNothing)
{
    StfBuilder b(6);
    vellora::EcuIdentityList identities;
    EXPECT_FALSE(stf::readEcuInfo(b.loggerRoot().item(), identities));
    EXPECT_TRUE(identities.empty());
}

// ---- Notes and header ----

TEST(StfNotes, writeCreatesBothItemsAndEmptyTextsDeleteTheirValues)
{
    StfBuilder b(6);
    const Zephrin5::Item root = rootOf(b);
    EXPECT_EQ(stf::readNotes(root).user, "");
    ASSERT_TRUE(stf::writeNotes(root, {"user text", "<notes/>"}));
    const Zephrin5::Item user = stf::attachedChild(root, stf::TID_NOTES);
    const Zephrin5::Item document = stf::attachedChild(user, stf::TID_NOTES);
    ASSERT_TRUE(user.handle() && document.handle());
    EXPECT_EQ(root.childCount(stf::TID_NOTES), 1u);
    stf::NotesTexts read = stf::readNotes(root);
    EXPECT_EQ(read.user, "user text");
    EXPECT_EQ(read.document, "<notes/>");

    ASSERT_TRUE(stf::writeNotes(root, {"", "<notes><main/></notes>"}));
    EXPECT_FALSE(stf::hasValue(user, stf::VID_TEXT));
    EXPECT_EQ(stf::readNotes(root).document, "<notes><main/></notes>");
    EXPECT_EQ(root.childCount(stf::TID_NOTES), 1u);
    EXPECT_EQ(user.childCount(stf::TID_NOTES), 1u);
}

TEST(StfHeader, isTheNarrowText2005OfItem227)
{
    StfBuilder b(6);
    EXPECT_FALSE(stf::readHeaderText(rootOf(b)).has_value());
    b.header("21C9DD287038401590AD853002161777");
    EXPECT_EQ(stf::readHeaderText(rootOf(b)), "21C9DD287038401590AD853002161777");
    ASSERT_TRUE(stf::writeHeaderText(rootOf(b), "ABC"));
    EXPECT_EQ(stf::readHeaderText(rootOf(b)), "ABC");
    EXPECT_EQ(rootOf(b).childCount(stf::TID_HEADER), 1u);
}

// ---- Embedded ECU definition ----

std::vector<std::uint8_t> definitionFile(const char* name)
{
    vellora::Vdf vdf;
    vdf.setName(name);
    return vellora::vdfFileBytes(vdf, vdf.fileVersion(), nullptr, false);
}

// Deflates and enciphers without the builder's padding rule.
std::vector<std::uint8_t> enciphered(std::vector<std::uint8_t> bytes)
{
    korr::Blowfish cipher;
    cipher.setKey(stf::stfDefinitionKey().data(), stf::stfDefinitionKey().size());
    cipher.encryptInPlace(bytes.data(), bytes.size());
    return bytes;
}

TEST(StfEmbeddedDefinition, loadsThePackedDefinition)
{
    StfBuilder b(6);
    EXPECT_EQ(stf::loadEmbeddedDefinition(rootOf(b)), nullptr);
    b.embeddedDefinition(test::packEmbeddedDefinition(definitionFile("PACKED")));
    std::unique_ptr<vellora::Vdf> vdf = stf::loadEmbeddedDefinition(rootOf(b));
    ASSERT_NE(vdf, nullptr);
    EXPECT_EQ(vdf->name(), "PACKED");
}

TEST(StfEmbeddedDefinition, isIgnoredWhenItDoesNotDecipherInflateOrLoad)
{
    std::vector<std::uint8_t> compressed;
    ASSERT_TRUE(korr::zlibCompress("not a definition", 16, compressed));
    std::vector<std::uint8_t> packed = test::packEmbeddedDefinition(definitionFile("CUT"));
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"length not a multiple of 8", std::vector<std::uint8_t>(packed.begin(), packed.end() - 3)},
        {"enciphered under another key",
         [&] {
             std::vector<std::uint8_t> bytes = packed;
             korr::Blowfish other;
             other.setKey("{00000000-0000-0000-0000-000000000000}", 38);
             other.decryptInPlace(bytes.data(), bytes.size());
             return bytes;
         }()},
        {"not enciphered", std::vector<std::uint8_t>(16, 0x78)},
        {"inflates to something that is no definition",
         test::packEmbeddedDefinition(std::vector<std::uint8_t>(64, 'x'))},
        {"definition cut short", test::packEmbeddedDefinition([] {
             std::vector<std::uint8_t> file = definitionFile("CUT");
             file.resize(file.size() / 2);
             return file;
         }())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StfBuilder b(6);
        b.embeddedDefinition(c.bytes);
        EXPECT_EQ(stf::loadEmbeddedDefinition(rootOf(b)), nullptr);
    }
}

TEST(StfEmbeddedDefinition, mayNotInflateBeyondItsBound)
{
    // A few hundred kilobytes that would inflate to more than the bound.
    const std::vector<std::uint8_t> zeros(stf::kMaxEmbeddedDefinitionSize + 1, 0);
    std::vector<std::uint8_t> compressed;
    ASSERT_TRUE(korr::zlibCompress(zeros.data(), zeros.size(), compressed));
    compressed.resize((compressed.size() + 7) / 8 * 8);
    ASSERT_LT(compressed.size(), zeros.size() / 100);
    std::vector<std::uint8_t> packed = enciphered(compressed);
    std::vector<std::uint8_t> image;
    EXPECT_FALSE(stf::unpackEmbeddedDefinition(packed, image));

    // Right at the bound it inflates.
    compressed.clear();
    ASSERT_TRUE(korr::zlibCompress(zeros.data(), zeros.size() - 1, compressed));
    compressed.resize((compressed.size() + 7) / 8 * 8);
    packed = enciphered(compressed);
    ASSERT_TRUE(stf::unpackEmbeddedDefinition(packed, image));
    EXPECT_EQ(image.size(), stf::kMaxEmbeddedDefinitionSize);
}

// ---- Format settings ----

TEST(StfSettings, keyAndPasswordTextsAreBracedGuidsAndThePasswordIsTheirDigest)
{
    for (const std::string* text :
         {&stf::stfDefinitionKey(), &stf::stfPasswordTextA(), &stf::stfPasswordTextB()}) {
        ASSERT_EQ(text->size(), 38u);
        EXPECT_EQ(text->front(), '{');
        EXPECT_EQ(text->back(), '}');
        for (std::size_t at : {9u, 14u, 19u, 24u})
            EXPECT_EQ((*text)[at], '-');
    }
    EXPECT_NE(stf::stfPasswordTextA(), stf::stfPasswordTextB());
    const std::string password = stf::stfStorePassword();
    ASSERT_EQ(password.size(), 40u);
    for (char c : password)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << c;
    EXPECT_EQ(stf::stfStorePassword(), password);
}

// ---- Markers ----

TEST(StfMarkers, yearsOfTwoDigitsAndAbove)
{
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0, 2000}, {79, 2079}, {80, 1980}, {99, 1999}, {100, 100}, {2015, 2015}, {65535, 65535}};
    for (auto [stored, year] : cases)
        EXPECT_EQ(stf::markerYear(stored), year) << stored;
}

TEST(StfMarkers, readEveryFieldWithTheDefaultsOfAbsentFlags)
{
    StfBuilder b(6);
    StfMarkerValues v;
    v.milliseconds = 999;
    v.second = 59;
    v.minute = 58;
    v.hour = 23;
    v.day = 31;
    v.month = 12;
    v.year = 79;
    v.kind = 2;
    v.timeSinceStart = 123456;
    v.name = "Lap";
    v.description = "first";
    const StfItemBuilder item = b.marker(v);
    const stf::MarkerRecord record = stf::readMarker(item.item());
    EXPECT_EQ(record.milliseconds, 999);
    EXPECT_EQ(record.second, 59);
    EXPECT_EQ(record.minute, 58);
    EXPECT_EQ(record.hour, 23);
    EXPECT_EQ(record.day, 31);
    EXPECT_EQ(record.month, 12);
    EXPECT_EQ(record.year, 2079);
    EXPECT_TRUE(record.hasDate());
    EXPECT_EQ(record.kind, 2);
    EXPECT_EQ(record.kindOverride, -1);
    EXPECT_EQ(record.timeSinceStart, 123456u);
    EXPECT_EQ(record.flag1, 0); // absent, raw kind below 3
    EXPECT_EQ(record.flag2, 1);
    EXPECT_EQ(record.flag3, 0);
    EXPECT_EQ(record.name, "Lap");
    EXPECT_EQ(record.description, "first");
    EXPECT_EQ(ZP5_getBookmark(b.session().handle(), record.bookmark), item.handle());

    v.kind = 3;
    v.month = 13;
    v.kindOverride = 255;
    const stf::MarkerRecord other = stf::readMarker(b.marker(v).item());
    EXPECT_EQ(other.flag1, 1); // absent, raw kind 3 or more
    EXPECT_FALSE(other.hasDate());
    EXPECT_EQ(other.kindOverride, 255);
    EXPECT_NE(other.identifier, record.identifier); // new with every record
    EXPECT_NE(other.bookmark, record.bookmark);
}

TEST(StfMarkers, aNewRecordIsZeroButItsFlagsNumberAndBookmark)
{
    const stf::MarkerRecord a;
    const stf::MarkerRecord b;
    EXPECT_EQ(std::tie(a.milliseconds, a.second, a.minute, a.hour, a.day, a.month, a.year, a.kind,
                       a.timeSinceStart, a.flag3),
              std::make_tuple(0, 0, 0, 0, 0, 0, 0, 0, 0u, 0));
    EXPECT_EQ(std::tie(a.flag1, a.flag2), std::make_tuple(1, 1));
    EXPECT_EQ(a.kindOverride, -1);
    EXPECT_EQ(a.bookmark, -1);
    EXPECT_TRUE(a.name.empty());
    EXPECT_TRUE(a.description.empty());
    EXPECT_FALSE(a.identifier.isNull());
    EXPECT_NE(a.identifier, b.identifier);
}

TEST(StfMarkers, writeAndReadAgainKeepTheRecord)
{
    StfBuilder b(6);
    stf::MarkerRecord record;
    record.milliseconds = 12;
    record.second = 1;
    record.minute = 2;
    record.hour = 3;
    record.day = 4;
    record.month = 5;
    record.year = 2031;
    record.kind = 40;
    record.kindOverride = 9;
    record.timeSinceStart = 77;
    record.flag1 = 1;
    record.flag2 = 0;
    record.flag3 = 1;
    record.name = "Pit";
    record.description = "in";
    const Zephrin5::Item item = b.loggerRoot().child(stf::TID_MARKER).item();
    ASSERT_TRUE(stf::writeMarker(item, record));
    stf::MarkerRecord read = stf::readMarker(item);
    EXPECT_EQ(read.year, 2031);
    EXPECT_EQ(read.kindOverride, 9);
    EXPECT_EQ(std::tie(read.milliseconds, read.second, read.minute, read.hour, read.day, read.month,
                       read.kind, read.timeSinceStart, read.flag1, read.flag2, read.flag3),
              std::tie(record.milliseconds, record.second, record.minute, record.hour, record.day,
                       record.month, record.kind, record.timeSinceStart, record.flag1, record.flag2,
                       record.flag3));
    EXPECT_EQ(read.name, "Pit");
    EXPECT_EQ(read.description, "in");

    // Without an override and texts, rewriting removes them.
    record.kindOverride = -1;
    record.name = "";
    record.description = "";
    ASSERT_TRUE(stf::writeMarker(item, record));
    read = stf::readMarker(item);
    EXPECT_EQ(read.kindOverride, -1);
    EXPECT_FALSE(stf::hasValue(item, stf::VID_NAME));
    EXPECT_FALSE(stf::hasValue(item, stf::VID_TEXT));
}

} // namespace stfformattest
