/*
 * Checks the calibration file format from both sides. Calibrations built from a small shared
 * definition are saved and then inspected through direct calls on the container library, and
 * hand-built or altered containers are given to the loader. The helpers first build definitions,
 * read or write raw items and fill a calibration with known values; the tests then compare
 * offsets, warning texts, result numbers and exception types against those values. Many
 * expectations depend on the constants in fileDefinition, regionFile and fullCalibration, so a
 * change there moves offsets and sizes further down. Loading needs a definition whose identity
 * matches the file, which is why most tests make both from the same definition.
 */
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "platform/zephrin5/Zephrin5.h"
#include "platform/zephrin5/Zephrin5Session.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace calibration_file_test {

namespace fs = std::filesystem;
using korr::testing::pathText;
using vellora::Calibration;
using Warnings = std::vector<korr::String>;

// Regions CAL (0x4000, 0x100 bytes), HIGH (0x20000, 0x10 bytes) and a live
// region; a log map LM of `rows` x 3 cells with a 16-bit target.
std::shared_ptr<vellora::Vdf> fileDefinition(int rows = 4)
{
    // Each call builds a separate but equal definition, so a test can change the identity or the
    // row count of one and keep another as it was.
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FILEECU1234");
    // The legacy identity holds only the first eight characters of this name, and the tests on
    // item 170 and on legacy files expect that short form.
    vdf->setIdentity(vellora::EcuIdentity::legacy("FILEECU1", "1.02"));
    struct RegionRow
    {
        const char* name;
        std::uint32_t start, size;
        std::int32_t kind;
    };
    // The regions are out of address order, and LIVE differs from the others by its kind. Saved
    // files must hold CAL and HIGH only, in that order, as region items 0 and 1.
    for (const RegionRow& row : {RegionRow{"CAL", 0x4000, 0x100, 0},
                                 RegionRow{"HIGH", 0x20000, 0x10, 0},
                                 RegionRow{"LIVE", 0x8000, 0x10, 5}}) {
        vellora::Region* region = vdf->createRegion();
        region->setName(row.name);
        region->setRange(row.start, row.size);
        region->setKind(row.kind);
        region->setPresent(true);
    }
    vellora::Map* base = vdf->createMap();
    base->setName("Base");
    // With the second axis fixed at 3, the cell at (row, column) has the index row * 3 + column.
    // The default of 4 rows gives 12 cells, and the block sizes in the tests are multiples of
    // that.
    base->axisObject(0).setCount(rows);
    base->axisObject(1).setCount(3);
    vellora::Parameter* logged = vdf->createParameter();
    logged->setName("Logged");
    logged->setDataType(11);
    vellora::LogMap* logMap = vdf->createLogMap();
    logMap->setName("LM");
    logMap->setBaseMap(base);
    logMap->setLoggedParameter(logged);
    logMap->target();
    // Called after all objects and their links are set. A test that adds log maps to the finished
    // definition calls it again.
    vdf->finishLoading();
    return vdf;
}

// ---- Raw store access, independent of the reader ----

struct RawStore
{
    // The reference taken here is given back in the destructor. A copy of the struct would give
    // back the same reference a second time, so stores are used as locals and not copied.
    RawStore() : session(ZP5_newSession()) { ZP5_addRefCount(session); }
    ~RawStore() { ZP5_remRefCount(session); }
    bool open(const fs::path& path)
    {
        // The options hold only a pointer to the text, so the converted path needs a name that
        // lives until ZP5_open has returned.
        const std::u16string wide = pathText(path).toUtf16();
        ZP5_IoOptions options{};
        options.flags = ZP5_IO_PATH;
        options.path = wide.c_str();
        return ZP5_open(session, &options) == ZP5_OK;
    }
    std::vector<std::uint8_t> image()
    {
        // The library reports the size first, and the buffer must have that size before its
        // pointer is put into the options.
        std::vector<std::uint8_t> bytes(ZP5_saveSize(session));
        ZP5_IoOptions options{};
        options.flags = ZP5_IO_MEMORY;
        options.buffer = bytes.data();
        options.size = bytes.size();
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return without a value
        // and so cannot be used in a function that returns one.
        EXPECT_EQ(ZP5_save(session, &options), ZP5_OK);
        return bytes;
    }
    ZP5_Item* root() const { return ZP5_getRoot(session); }
    ZP5_Session* session;
};

// Returns the stored bytes of a value unchanged, terminator included. A text value therefore
// compares equal only with a string that has its '\0' written out, as in std::string("1.02\0", 5).
std::string bytes(ZP5_Item* item, std::uint16_t vid)
{
    std::string out(ZP5_getValueSize(item, vid), '\0');
    ZP5_getValue(item, vid, out.data(), out.size());
    return out;
}

// The first call, without a buffer, asks for the length, which counts the terminator. The second
// call fills the text, and the terminator is dropped afterwards so that results compare with plain
// literals. A length of zero gives an empty text and there is nothing to drop.
std::u16string utf16(ZP5_Item* item, std::uint16_t vid)
{
    std::u16string text(ZP5_getUtf16(item, vid, nullptr, 0), u'\0');
    ZP5_getUtf16(item, vid, text.data(), text.size());
    if (!text.empty())
        text.pop_back();
    return text;
}

// Lowest byte first, whatever the byte order of the machine: 0x4000 becomes 00 40 00 00.
std::string le32(std::uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i)));
    return out;
}

// The new item is fetched as the last one with this tid, so the result is right also when the
// parent already has such items, as with the repeated 146 items in regionFile.
ZP5_Item* append(ZP5_Item* parent, std::uint16_t tid)
{
    ZP5_appendItems(parent, tid, 1);
    return ZP5_getItem(parent, tid, ZP5_INDEX_LAST);
}

// A failed ASSERT leaves only this helper. The caller goes on, and the test is marked as failed.
void insert(ZP5_Item* item, const std::string& data)
{
    ZP5_DataSource source{ZP5_DATA_MEMORY, data.size(), data.data(), nullptr};
    ASSERT_EQ(ZP5_insertData(item, &source, 0, 0), ZP5_OK);
}

// A file calibration with the legacy identity of fileDefinition.
void putIdentity(ZP5_Item* root)
{
    // Only the name and the version are written and no JSON value 1135, so a reader of these files
    // has to work from the legacy pair. The version's size of 5 is four characters and the
    // terminator.
    ZP5_Item* identity = append(root, 170);
    ZP5_setUtf8(identity, 1002, "FILEECU1");
    ZP5_setValue(identity, 1003, "1.02\0", 5);
}

// Describes one region item for regionFile. The defaults let a test give just address, extension
// and size; the later fields are for files without addresses and for state blocks of the wrong
// length.
struct FileRegion
{
    std::uint32_t address;
    // The high part of the address. With extension 1, address 0x4000 shows up in warnings as
    // x0001000000004000, so it does not meet a region at plain 0x4000.
    std::uint32_t extension;
    std::uint32_t size;
    // When false, both address values are left out of the item, and the loader has only the name
    // and the position to go by.
    bool addressed = true;
    const char16_t* name = u"";
    std::int64_t stateSize = -1; // -1: as many states as bytes
};

// Builds a file without the calibration writer, so a test can store sizes, addresses and states
// that a saved calibration would not have. Only the identity and the region items are written.
std::vector<std::uint8_t> regionFile(const std::vector<FileRegion>& regions)
{
    RawStore store;
    putIdentity(store.root());
    for (const FileRegion& r : regions) {
        ZP5_Item* item = append(store.root(), 146);
        ZP5_setUtf16(item, 1002, r.name);
        if (r.addressed) {
            ZP5_setValue(item, 10043, le32(r.address).data(), 4);
            ZP5_setValue(item, 10053, le32(r.extension).data(), 4);
        }
        ZP5_setValue(item, 10070, le32(r.size).data(), 4);
        std::string data(r.size, '\0');
        // Each byte tells its offset: offset 0 holds 1 and offset 0x0F holds 0x10. The values wrap
        // after 256 bytes, so offset 0xFF holds 0 and offset 0x100 holds 1 again.
        for (std::uint32_t i = 0; i < r.size; ++i)
            data[i] = char(i + 1);
        insert(append(item, 135), data);
        // State bytes are all 0x41, which differs from the 0 of an unloaded byte. Only the full
        // states (123) are written, not the masked ones (167), so files from here load without a
        // 167 block.
        insert(append(item, 123),
               std::string(r.stateSize < 0 ? r.size : std::size_t(r.stateSize), '\x41'));
    }
    return store.image();
}

// GoogleTest constructs the fixture anew for each test, so tests have their own folder object and
// can reuse file names such as "a.cal". The test that counts folder entries relies on this.
class CalibrationFiles : public ::testing::Test
{
protected:
    korr::testing::TempDir dir_;
};

// The services of a program whose vendor is "JEV".
vellora::EcuServicesPtr jevServices()
{
    auto services = std::make_shared<vellora::EcuServices>();
    // The order is product, version, vendor; they are saved as root values 2021, 2008 and 2020.
    // Product and version equal the ones written without services, so only the vendor differs.
    services->programStrings = {"TXv4", "4.0.0.0", "JEV"};
    return services;
}

// A calibration with something in every part of the file.
std::unique_ptr<Calibration> fullCalibration(const std::shared_ptr<vellora::Vdf>& vdf,
                                             const vellora::EcuServicesPtr& services = nullptr)
{
    // With null services the saved file names the vendor KORR. The checks below are EXPECTs
    // because the function returns a value.
    auto cal = vellora::newCalibration(*vdf, services);
    const std::uint8_t data[3] = {0x11, 0x22, 0x33};
    // 0xC1 and 0x9F have bits above the low five, so full and masked states differ: masking gives
    // 0x01, 0x02 and 0x1F. The address 0x4010 puts them at offset 0x10 of CAL.
    const std::uint8_t states[3] = {0xC1, 0x02, 0x9F};
    EXPECT_TRUE(cal->writeBytesWithStates({0x4010, 3, 0}, data, states));
    const std::uint8_t high[2] = {0xAB, 0xCD};
    // The two bytes at 0x2000E end exactly at 0x20010, the end of HIGH, so the last byte of a
    // region is covered as well.
    EXPECT_TRUE(cal->writeBytes({0x2000E, 2, 0}, high, 1, 0));
    // The log map is looked up in the calibration's own definition, and not in the vdf passed in.
    const vellora::LogMap& lm = *cal->definition()->findLogMap("LM");
    // Three different cells are used so that mixed-up blocks or indexes show: (1, 2) is cell 5 for
    // value, count and state, (0, 1) is cell 1 for the target, and (3, 0) is cell 9 for the mod
    // map.
    EXPECT_TRUE(cal->setLogMapCell(lm, 1, 2, 2.5f, 7, 0x81));
    EXPECT_TRUE(cal->setLogMapTarget(lm, 0, 1, vellora::Var(0x1234, 130)));
    EXPECT_TRUE(cal->setLogMapMod(lm, 3, 0, -9));
    cal->setDescription("desc");
    // Characters of two and three UTF-8 bytes, so a notes block written in a one-byte encoding or
    // cut by character count would not compare equal.
    cal->setNotes(korr::String::fromUtf8("Notiz: \xC3\xA4\xE2\x82\xAC"));
    cal->setTarget("k1", "v1");
    cal->setTarget("k2", "v2");
    // Set in reverse order on purpose: the saved tree must list alpha first, which insertion order
    // would not give.
    cal->setValueForKey("beta", korr::Variant(korr::String("two")));
    cal->setValueForKey("alpha", korr::Variant(korr::String("one")));
    cal->setConstants({vellora::CalibrationConstant::fromText("C1", "text")});
    return cal;
}

// Compares the file with literal ids and bytes through the library alone. A wrong id used by both
// the writer and the loader would pass a round trip, but not this test.
TEST_F(CalibrationFiles, TheSavedTreeHasTheFileIds)
{
    auto vdf = fileDefinition();
    auto cal = fullCalibration(vdf);
    Warnings warnings;
    ASSERT_EQ(cal->saveToPath(pathText(dir_ / "a.cal"), warnings), 0);
    EXPECT_TRUE(warnings.empty());

    RawStore raw;
    ASSERT_TRUE(raw.open(dir_ / "a.cal"));
    ZP5_Item* root = raw.root();
    EXPECT_EQ(utf16(root, 2008), u"4.0.0.0");
    EXPECT_EQ(utf16(root, 2021), u"TXv4");
    EXPECT_EQ(utf16(root, 2020), u"KORR");
    EXPECT_EQ(utf16(root, 2014), u"cal");

    // Without the JEV vendor the identity goes into item 170, and item 174 must be absent. The
    // vendor test expects the opposite.
    ASSERT_EQ(ZP5_getItemCount(root, 170), 1u);
    EXPECT_EQ(ZP5_getItemCount(root, 174), 0u);
    ZP5_Item* identity = ZP5_getItem(root, 170, 0);
    EXPECT_EQ(bytes(identity, 1135), vdf->identity().toJson() + '\0') << "UTF-8 JSON";
    EXPECT_EQ(bytes(identity, 1002), std::string("FILEECU1\0", 9)) << "first 8 bytes";
    EXPECT_EQ(bytes(identity, 1003), std::string("1.02\0", 5));

    // The two data regions, not the live one.
    ASSERT_EQ(ZP5_getItemCount(root, 146), 2u);
    ZP5_Item* region = ZP5_getItem(root, 146, 0);
    EXPECT_EQ(utf16(region, 1002), u"CAL");
    EXPECT_EQ(bytes(region, 10043), le32(0x4000));
    EXPECT_EQ(bytes(region, 10053), le32(0));
    EXPECT_EQ(bytes(region, 10070), le32(0x100));
    ZP5_Item* data = ZP5_getItem(region, 135, 0);
    // The size is stored a second time as value 1066 beside the bytes themselves. For log maps the
    // loader compares the two, which the mismatch test relies on.
    EXPECT_EQ(bytes(data, 1066), le32(0x100));
    EXPECT_EQ(bytes(data, 1063).substr(0x10, 3), "\x11\x22\x33");
    // Item 167 holds the states cut to their low five bits and item 123 below holds them whole:
    // 0xC1 & 0x1F is 0x01 and 0x9F & 0x1F is 0x1F.
    EXPECT_EQ(bytes(ZP5_getItem(region, 167, 0), 1063).substr(0x10, 3), "\x01\x02\x1F");
    EXPECT_EQ(bytes(ZP5_getItem(region, 123, 0), 1063).substr(0x10, 3), "\xC1\x02\x9F");
    EXPECT_EQ(bytes(ZP5_getItem(root, 146, 1), 10043), le32(0x20000));

    ASSERT_EQ(ZP5_getItemCount(root, 148), 1u);
    EXPECT_EQ(utf16(ZP5_getItem(root, 148, 0), 1135), u"desc");

    ASSERT_EQ(ZP5_getItemCount(root, 168), 1u);
    ZP5_Item* logMap = ZP5_getItem(root, 168, 0);
    EXPECT_EQ(utf16(logMap, 1002), u"LM");
    EXPECT_FALSE(utf16(logMap, 1135).empty()) << "the log map's XML";
    const std::string cells = bytes(ZP5_getItem(logMap, 135, 0), 1063);
    // 4 x 3 cells of 8 bytes each, a 4-byte float value followed by a 4-byte count, 96 bytes in
    // all.
    ASSERT_EQ(cells.size(), 12u * 8);
    // Cell (1, 2) is number 5, so its value starts at byte 40 and its count at byte 44.
    const std::size_t cell = (1 * 3 + 2) * 8;
    float value = 0;
    // Copied and not read through a cast pointer, since the characters of a string need not be
    // aligned for a float.
    std::memcpy(&value, cells.data() + cell, 4);
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(cells.substr(cell + 4, 4), le32(7));
    // States take one byte per cell, so the cell number 5 is also the byte offset.
    EXPECT_EQ(bytes(ZP5_getItem(logMap, 167, 0), 1063).at(5), '\x81');
    ZP5_Item* target = ZP5_getItem(logMap, 169, 0);
    ASSERT_NE(target, nullptr);
    ZP5_Item* targetData = ZP5_getItem(target, 135, 0);
    EXPECT_EQ(bytes(targetData, 6050), "\x09") << "type code 130";
    // Target cells take two bytes each, so cell 1 starts at offset 2, and 0x1234 is stored low
    // byte first.
    EXPECT_EQ(bytes(targetData, 1063).substr(2, 2), "\x34\x12");
    const std::string mod = bytes(ZP5_getItem(target, 167, 0), 1063);
    // Mod values take four bytes per cell, 48 bytes in all. Cell (3, 0) is number 9 and starts at
    // byte 36; -9 is stored as F7 FF FF FF.
    ASSERT_EQ(mod.size(), 12u * 4);
    EXPECT_EQ(mod.substr(9 * 4, 4), le32(std::uint32_t(-9)));

    ZP5_Item* notes = ZP5_getItem(root, 138, 0);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(bytes(notes, 6053), "\x01");
    // The notes are UTF-8 with a terminator inside a data block, unlike the description, which is
    // read as a UTF-16 value.
    EXPECT_EQ(bytes(notes, 1063), std::string("Notiz: \xC3\xA4\xE2\x82\xAC") + '\0');

    ASSERT_EQ(ZP5_getItemCount(root, 194), 2u);
    EXPECT_EQ(utf16(ZP5_getItem(root, 194, 1), 1002), u"k2");
    EXPECT_EQ(utf16(ZP5_getItem(root, 194, 1), 1007), u"v2");
    ASSERT_EQ(ZP5_getItemCount(root, 187), 2u);
    // Item 0 is alpha although beta was set first.
    EXPECT_EQ(utf16(ZP5_getItem(root, 187, 0), 1002), u"alpha") << "key order";
    EXPECT_EQ(utf16(ZP5_getItem(root, 187, 0), 1007), u"one");
    ASSERT_EQ(ZP5_getItemCount(root, 171), 1u);
    ZP5_Item* constant = ZP5_getItem(root, 171, 0);
    EXPECT_EQ(utf16(constant, 1064), u"C1");
    EXPECT_EQ(bytes(constant, 2009), std::string("string") + '\0');
    // The constant's value is stored without a terminator, while its type name just above has one.
    EXPECT_EQ(bytes(constant, 1063), "text");
}

// The masked states (167) keep the low five bits of every state byte, also
// in the bytes past the last whole eight of a region.
TEST(CalibrationFileStates, TheMaskedStatesKeepTheLowFiveBitsOfEveryByte)
{
    // The sizes cover a region shorter than eight bytes (1, 7), whole eights (8, 24) and whole
    // eights with a rest (13 leaves 5, 31 leaves 7).
    for (const std::uint32_t size : {1u, 7u, 8u, 13u, 24u, 31u}) {
        SCOPED_TRACE(size);
        // A definition of its own, since the region size has to change with each round and
        // fileDefinition has fixed ones.
        vellora::Vdf vdf;
        vdf.setIdentity(vellora::EcuIdentity::legacy("FILEECU1", "1.02"));
        vellora::Region* region = vdf.createRegion();
        region->setName("R");
        region->setRange(0x1000, size);
        region->setKind(0);
        region->setPresent(true);
        vdf.finishLoading();
        auto cal = vellora::newCalibration(vdf);
        std::vector<std::uint8_t> data(size), states(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            data[i] = std::uint8_t(i);
            // The top three bits are set in each state so that masking has something to remove,
            // and i * 7 varies the low bits. For i = 5 this is 0xE0 | 0x23 = 0xE3, which masks to
            // 0x03.
            states[i] = std::uint8_t(0xE0 | (i * 7));
        }
        ASSERT_TRUE(cal->writeBytesWithStates({0x1000, size, 0}, data.data(), states.data()));
        // The states as the calibration keeps them.
        ASSERT_TRUE(cal->readBytes({0x1000, size, 0}, data.data(), states.data()));
        // The expected blocks are built byte by byte from what the calibration returns, not from
        // what was written, so the test does not assume that states are kept unchanged.
        std::string full, masked;
        for (const std::uint8_t state : states) {
            full.push_back(char(state));
            masked.push_back(char(state & 0x1F));
        }
        // If the kept states had no high bits, both blocks would be equal and the check on item
        // 167 would pass without any masking.
        ASSERT_NE(full, masked) << "high bits to mask";
        std::vector<std::uint8_t> image;
        Warnings warnings;
        ASSERT_EQ(cal->saveToBuffer(image, warnings), 0);
        // Declared after the image, so the session is released before the buffer it was opened
        // from.
        RawStore raw;
        ZP5_IoOptions options{};
        options.flags = ZP5_IO_MEMORY;
        options.buffer = image.data();
        options.size = image.size();
        ASSERT_EQ(ZP5_open(raw.session, &options), ZP5_OK);
        ZP5_Item* item = ZP5_getItem(raw.root(), 146, 0);
        EXPECT_EQ(bytes(ZP5_getItem(item, 167, 0), 1063), masked);
        EXPECT_EQ(bytes(ZP5_getItem(item, 123, 0), 1063), full);
    }
}

// The vendor from the services decides which item holds the identity. The loader is given no
// services here and must still accept item 174.
TEST_F(CalibrationFiles, TheVendorJevWritesIdentity174AndStillLoads)
{
    auto vdf = fileDefinition();
    auto cal = fullCalibration(vdf, jevServices());
    std::vector<std::uint8_t> image;
    Warnings warnings;
    ASSERT_EQ(cal->saveToBuffer(image, warnings), 0);
    RawStore raw;
    ZP5_IoOptions options{};
    options.flags = ZP5_IO_MEMORY;
    options.buffer = image.data();
    options.size = image.size();
    ASSERT_EQ(ZP5_open(raw.session, &options), ZP5_OK);
    EXPECT_EQ(ZP5_getItemCount(raw.root(), 170), 0u);
    EXPECT_EQ(ZP5_getItemCount(raw.root(), 174), 1u);
    EXPECT_EQ(utf16(raw.root(), 2020), u"JEV");

    auto back = vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings);
    ASSERT_NE(back, nullptr);
    // A calibration loaded from memory has no path and reports this fixed text instead.
    EXPECT_EQ(back->filePath(), "buffer");
    EXPECT_EQ(back->writerStrings().vendor, "JEV");
    EXPECT_TRUE(back->sameData(*cal));
}

TEST_F(CalibrationFiles, RoundTripKeepsEverything)
{
    auto vdf = fileDefinition();
    auto cal = fullCalibration(vdf);
    Warnings warnings;
    const korr::String path = pathText(dir_ / "round.cal");
    ASSERT_EQ(cal->saveToPath(path, warnings), 0);
    auto back = vellora::loadCalibrationFile(path, *vdf, warnings);
    ASSERT_NE(back, nullptr);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front().toUtf8();
    // This does not cover log maps: the test with a changed log map also gets true here. Cells,
    // texts and constants are therefore checked one by one below.
    EXPECT_TRUE(back->sameData(*cal));
    std::uint8_t data[3] = {}, states[3] = {};
    ASSERT_TRUE(back->readBytes({0x4010, 3, 0}, data, states));
    // A loader that took the masked block would give 0x01 here.
    EXPECT_EQ(states[0], 0xC1) << "the full states are read";
    EXPECT_EQ(back->filePath(), path);
    EXPECT_EQ(back->writerStrings().product, "TXv4");
    EXPECT_EQ(back->writerStrings().version, "4.0.0.0");
    EXPECT_EQ(back->description(), "desc");
    EXPECT_EQ(back->notes(), cal->notes());
    EXPECT_EQ(back->targetCount(), 2);
    EXPECT_EQ(back->targetFor("k2"), "v2");
    EXPECT_EQ(back->valueForKey("alpha").toString(), "one");
    ASSERT_EQ(back->constants().size(), 1u);
    EXPECT_EQ(back->constants()[0], cal->constants()[0]);
    // The constant from the file is also found through the system constant lookup, not only in the
    // list of constants.
    EXPECT_EQ(back->systemConstant("C1").value_or(""), "text");

    // Taken from the loaded calibration's definition, since the log map reference used for saving
    // belongs to another calibration.
    const vellora::LogMap& lm = *back->definition()->findLogMap("LM");
    float value = 0;
    float count = 0.0f;
    std::uint8_t state = 0;
    ASSERT_TRUE(back->logMapCell(lm, 1, 2, value, count, &state));
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(state, 0x81);
    vellora::Var target;
    ASSERT_TRUE(back->getLogMapTarget(lm, 0, 1, target));
    EXPECT_EQ(target.payload(), 0x1234u);
    std::int32_t mod = 0;
    ASSERT_TRUE(back->logMapMod(lm, 3, 0, mod));
    EXPECT_EQ(mod, -9);
}

TEST_F(CalibrationFiles, TooSmallAndForeignFilesAreRefused)
{
    auto vdf = fileDefinition();
    Warnings warnings;
    // Eight bytes are still too few. The length is tested before the content, so the message is
    // the same for all nine sizes, the empty file included.
    for (std::size_t size = 0; size <= 8; ++size) {
        const fs::path path = dir_ / ("small" + std::to_string(size) + ".cal");
        korr::testing::writeFile(path, std::string(size, 'Z'));
        try {
            vellora::loadCalibrationFile(pathText(path), *vdf, warnings);
            // Reached only when the load did not throw. The try block is used in place of
            // EXPECT_THROW because the message text is checked as well.
            ADD_FAILURE() << size;
        } catch (const vellora::BadCalibration& error) {
            EXPECT_EQ(error.message(),
                      "Failed to read file - size is too small to be a valid calibration file: " +
                          pathText(path));
        }
    }
    EXPECT_THROW(vellora::loadCalibrationFile(pathText(dir_ / "none.cal"), *vdf, warnings),
                 vellora::BadCalibration);
    // The spaces in front matter: a test for XML that looks only at the first byte would not see
    // it.
    const std::string xml = "  <?xml version=\"1.0\"?><calibration/>";
    EXPECT_THROW(vellora::loadCalibrationBuffer(reinterpret_cast<const std::uint8_t*>(xml.data()),
                                                xml.size(), *vdf, warnings),
                 vellora::BadCalibration);

    // Another definition's file.
    auto other = fileDefinition();
    // The layout is the same as that of vdf, so the identity alone causes the refusal, and it has
    // its own exception type, IncorrectCalibration.
    other->setIdentity(vellora::EcuIdentity::legacy("OTHER", "1.00"));
    std::vector<std::uint8_t> image;
    ASSERT_EQ(vellora::newCalibration(*other)->saveToBuffer(image, warnings), 0);
    EXPECT_THROW(vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings),
                 vellora::IncorrectCalibration);
    korr::testing::writeFile(dir_ / "other.cal",
                             std::string(image.begin(), image.end()));
    // The same mismatch gives a null result here and not an exception.
    EXPECT_EQ(vellora::tryLoadCalibrationFile(pathText(dir_ / "other.cal"), *vdf, warnings),
              nullptr);
    vellora::EcuIdentityList identities;
    // Reading the identity needs no definition, so it works for the file that the load above
    // refused. A file that is too small gives false.
    EXPECT_TRUE(vellora::readCalibrationIdentity(pathText(dir_ / "other.cal"), identities));
    EXPECT_FALSE(vellora::readCalibrationIdentity(pathText(dir_ / "small3.cal"), identities));
}

// Compares the whole list of warnings, so their number and order count too: in these cases the
// ranges missing from the file come before the ranges dropped from it.
TEST_F(CalibrationFiles, RegionsMapByAddressWithWarnings)
{
    auto vdf = fileDefinition();
    struct Case
    {
        const char* name;
        std::vector<FileRegion> regions;
        std::vector<std::string> warnings;
    };
    // Ranges include their start and exclude their end. HIGH lies above 0xFFFF and is printed with
    // eight digits, CAL with four.
    const std::string missingHigh =
        "Region data missing (uninitialized) for address range [x00020000..x00020010). 16 bytes.";
    // In the overlap case the file covers 0x40F0 to 0x4110 while CAL ends at 0x4100. 16 bytes are
    // loaded, the 240 bytes before 0x40F0 are missing, and the 16 bytes from 0x4100 on are
    // dropped. With extension 1 nothing overlaps, so all 256 bytes of CAL are missing and all 256
    // from the file are dropped.
    const std::vector<Case> cases = {
        {"exact", {{0x4000, 0, 0x100}, {0x20000, 0, 0x10}}, {}},
        {"half of CAL",
         {{0x4000, 0, 0x80}},
         {"Region data missing (uninitialized) for address range [x4080..x4100). 128 bytes.",
          missingHigh}},
        {"data beyond every region",
         {{0x4000, 0, 0x100}, {0x20000, 0, 0x10}, {0x40, 0, 0x10}},
         {"Un-assigned (dropped) calibration data for address range [x40..x50). 16 bytes."}},
        {"overlapping the end",
         {{0x40F0, 0, 0x20}, {0x20000, 0, 0x10}},
         {"Region data missing (uninitialized) for address range [x4000..x40F0). 240 bytes.",
          "Un-assigned (dropped) calibration data for address range [x4100..x4110). 16 bytes."}},
        {"another extension never matches",
         {{0x4000, 1, 0x100}, {0x20000, 0, 0x10}},
         {"Region data missing (uninitialized) for address range [x4000..x4100). 256 bytes.",
          "Un-assigned (dropped) calibration data for address range "
          "[x0001000000004000..x0001000000004100). 256 bytes."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> image = regionFile(c.regions);
        Warnings warnings;
        auto cal = vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings);
        ASSERT_NE(cal, nullptr);
        std::vector<std::string> texts;
        for (const korr::String& w : warnings)
            texts.push_back(w.toUtf8());
        EXPECT_EQ(texts, c.warnings);
    }
    // The covered part is loaded with its states, the rest stays zero.
    const std::vector<std::uint8_t> image = regionFile({{0x40F0, 0, 0x20}});
    Warnings warnings;
    auto cal = vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings);
    std::uint8_t data[2] = {}, states[2] = {};
    // The two bytes lie on either side of the start of the file's data: 0x40EF is not covered and
    // stays 0, and 0x40F0 gets the file's first byte, 1, with the state 0x41.
    ASSERT_TRUE(cal->readBytes({0x40EF, 2, 0}, data, states));
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 1);
    EXPECT_EQ(states[1], 0x41);
}

// Without addresses a region is looked for by name first and then by position. CAL is found by
// name; OLDNAME is unknown and goes to HIGH, which has the same position, with a warning.
TEST_F(CalibrationFiles, RegionsWithoutAddressesMapByNameAndPosition)
{
    auto vdf = fileDefinition();
    const std::vector<std::uint8_t> image =
        regionFile({{0, 0, 0x180, false, u"CAL"}, {0, 0, 0x10, false, u"OLDNAME"}});
    Warnings warnings;
    auto cal = vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings);
    ASSERT_NE(cal, nullptr);
    std::vector<std::string> texts;
    for (const korr::String& w : warnings)
        texts.push_back(w.toUtf8());
    // Both size warnings concern region #0, whose 0x180 bytes do not fit the 0x100 of CAL. HIGH
    // has the size of its counterpart and gets only the name warning.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Region #0 (CAL) size in calibration file does not match size defined in "
                         "VDF.",
                         "Region #0 size in calibration file does not match size defined in VDF.",
                         "Region name mismatch (OLDNAME vs HIGH)"}));
    std::uint8_t data[2] = {};
    ASSERT_TRUE(cal->readBytes({0x40FF, 1, 0}, data));
    // Offset 0xFF of the file holds 0xFF + 1, which wraps to 0. Had the last 0x100 bytes been
    // taken, this would be 0x80 and the first byte 0x81.
    EXPECT_EQ(data[0], 0x00) << "the first 0x100 of 0x180 bytes";
    ASSERT_TRUE(cal->readBytes({0x4000, 1, 0}, data));
    EXPECT_EQ(data[0], 0x01);
    ASSERT_TRUE(cal->readBytes({0x2000F, 1, 0}, data));
    EXPECT_EQ(data[0], 0x10) << "HIGH by position";
}

TEST_F(CalibrationFiles, LegacyIdentityLoads)
{
    auto vdf = fileDefinition();
    const std::vector<std::uint8_t> image = regionFile({{0x4000, 0, 0x100}, {0x20000, 0, 0x10}});
    Warnings warnings;
    vellora::CalibrationFileReader reader;
    // The reader is used directly here because the load functions do not show what identities and
    // kind it found.
    reader.openBuffer(image.data(), image.size());
    ASSERT_EQ(reader.identities().size(), 1u);
    EXPECT_EQ(reader.identities()[0].name(), "FILEECU1");
    // regionFile writes no root value 2014, so this is the kind reported when the file does not
    // state one.
    EXPECT_EQ(reader.kind(), "cal");
    EXPECT_NE(vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings), nullptr);
}

// The identity is equal and only the row count differs, so the file is accepted and the mismatch
// shows in the log map alone: 12 cells of 8 bytes are stored and 15 are expected.
TEST_F(CalibrationFiles, AChangedLogMapIsSkippedAlone)
{
    auto vdf = fileDefinition(4);
    auto cal = fullCalibration(vdf);
    std::vector<std::uint8_t> image;
    Warnings warnings;
    ASSERT_EQ(cal->saveToBuffer(image, warnings), 0);
    auto changed = fileDefinition(5);
    auto back = vellora::loadCalibrationBuffer(image.data(), image.size(), *changed, warnings);
    ASSERT_NE(back, nullptr);
    // The log map is given up at its first mismatch, so its states and target add no further
    // warnings.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "Log Map LM: Data size in calibration file does not match ECU definition file.");
    EXPECT_TRUE(back->sameData(*cal)) << "the regions still load";
    EXPECT_EQ(back->notes(), cal->notes());
}

TEST_F(CalibrationFiles, ALogMapTheDefinitionLacksComesBackAsAUserLogMap)
{
    auto vdf = fileDefinition();
    vellora::LogMap* extra = vdf->createLogMap();
    extra->setName("EXTRA");
    extra->setBaseMap(vdf->findMap("Base"));
    // The definition was already finished once; the added log map needs another call before a
    // calibration is made from it.
    vdf->finishLoading();
    auto cal = vellora::newCalibration(*vdf);
    const vellora::LogMap& lm = *cal->definition()->findLogMap("EXTRA");
    ASSERT_TRUE(cal->setLogMapCell(lm, 2, 1, 4.25f, 3, 0));
    std::vector<std::uint8_t> image;
    Warnings warnings;
    ASSERT_EQ(cal->saveToBuffer(image, warnings), 0);

    // The same identity without EXTRA. The file must still be accepted, and the unknown log map
    // must neither be dropped nor cause a warning.
    auto back = vellora::loadCalibrationBuffer(image.data(), image.size(), *fileDefinition(),
                                               warnings);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(warnings.empty());
    vellora::LogMap* user = back->findUserLogMap("EXTRA");
    ASSERT_NE(user, nullptr);
    float value = 0;
    float count = 0.0f;
    // The cells come back as well, not only the name: cell (2, 1) is number 7 of the log map's 12.
    ASSERT_TRUE(back->logMapCell(*user, 2, 1, value, count));
    EXPECT_EQ(value, 4.25f);
    EXPECT_EQ(count, 3);
}

TEST_F(CalibrationFiles, SaveToPathResults)
{
    auto vdf = fileDefinition();
    auto cal = fullCalibration(vdf);
    Warnings warnings;
    // Each failure has its own number: 5 for a folder that does not exist, 3 for a read-only
    // target and 4 for a target that cannot be replaced. Failures are returned and not thrown.
    EXPECT_EQ(cal->saveToPath(pathText(dir_ / "nowhere" / "a.cal"), warnings), 5);

    const fs::path readOnly = dir_ / "ro.cal";
    korr::testing::writeFile(readOnly, "old");
    // On POSIX, renaming a new file over this one would need write access to the folder only. The
    // expected refusal therefore has to come from the state of the file itself.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(cal->saveToPath(pathText(readOnly), warnings), 3);
    EXPECT_EQ(korr::testing::readFile(readOnly), "old");

    // A target that cannot be replaced: the old one stays, no new file is left.
    fs::create_directory(dir_ / "folder");
    // The folder is given content so that the test can see afterwards that it was left alone.
    korr::testing::writeFile(dir_ / "folder" / "inside", "kept");
    EXPECT_EQ(cal->saveToPath(pathText(dir_ / "folder"), warnings), 4);
    EXPECT_EQ(korr::testing::readFile(dir_ / "folder" / "inside"), "kept");
    // A half-written file left beside the targets would raise the count. The folder "nowhere" must
    // not have been created either.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.path()))
        ++entries;
    EXPECT_EQ(entries, 2u) << "ro.cal and folder only";

    // Saving over an existing file replaces it whole.
    const fs::path target = dir_ / "over.cal";
    korr::testing::writeFile(target, "previous content");
    ASSERT_EQ(cal->saveToPath(pathText(target), warnings), 0);
    RawStore raw;
    // The file opens as a container only if nothing of the old text is left in front of it.
    EXPECT_TRUE(raw.open(target));
}

// The function hands errors back as text in place of the notes, so a caller cannot tell them apart
// by type. A missing file and an unreadable one give different texts.
TEST_F(CalibrationFiles, NotesOfAFile)
{
    auto vdf = fileDefinition();
    auto cal = fullCalibration(vdf);
    Warnings warnings;
    ASSERT_EQ(cal->saveToPath(pathText(dir_ / "n.cal"), warnings), 0);
    EXPECT_EQ(vellora::readCalibrationNotes(pathText(dir_ / "n.cal")), cal->notes());
    EXPECT_EQ(vellora::readCalibrationNotes(""), "");
    EXPECT_EQ(vellora::readCalibrationNotes(pathText(dir_ / "missing.cal")),
              "Cannot read from file.");
    // Twenty bytes, so the file is long enough to get past the size limit and fails when it is
    // opened as a container.
    korr::testing::writeFile(dir_ / "bad.cal", "ZEPHRIN v but broken");
    EXPECT_EQ(vellora::readCalibrationNotes(pathText(dir_ / "bad.cal")),
              "Error opening file:\r\n" + pathText(dir_ / "bad.cal"));
}

TEST_F(CalibrationFiles, InstalledDefinitionsAreLookedUp)
{
    auto vdf = fileDefinition();
    auto cal = fullCalibration(vdf);
    Warnings warnings;
    const korr::String path = pathText(dir_ / "any.cal");
    ASSERT_EQ(cal->saveToPath(path, warnings), 0);
    std::vector<std::uint8_t> image;
    ASSERT_EQ(cal->saveToBuffer(image, warnings), 0);

    std::shared_ptr<vellora::Vdf> installed;
    auto services = std::make_shared<vellora::EcuServices>();
    // Captures the variable by reference, so assigning installed below changes the answer without
    // new services. The identities are ignored, which lets the test return a definition that does
    // not match.
    services->findDefinition = [&](const vellora::EcuIdentityList&) { return installed; };

    // Nothing installed and no matching holder: no calibration.
    auto other = fileDefinition();
    other->setIdentity(vellora::EcuIdentity::legacy("OTHER", "1.00"));
    std::shared_ptr<vellora::Vdf> holder = other;
    // The holder passes a definition in and gets the one used back. Here neither source matches,
    // so the result is null and the holder must stay as it was.
    EXPECT_EQ(vellora::loadCalibrationFileAnyDefinition(path, holder, warnings, services), nullptr);
    EXPECT_EQ(holder, other);
    EXPECT_EQ(
        vellora::loadCalibrationBufferAnyDefinition(image.data(), image.size(), warnings, services),
        nullptr);

    installed = vdf;
    auto loaded = vellora::loadCalibrationFileAnyDefinition(path, holder, warnings, services);
    ASSERT_NE(loaded, nullptr);
    // The lookup found a matching definition, and the holder now points to it, not to the one
    // passed in.
    EXPECT_EQ(holder, vdf) << "the installed definition replaces the holder's";
    EXPECT_TRUE(loaded->sameData(*cal));
    EXPECT_EQ(loaded->servicesPtr(), services) << "a loaded calibration writes with the services";
    EXPECT_NE(
        vellora::loadCalibrationBufferAnyDefinition(image.data(), image.size(), warnings, services),
        nullptr);
    // A definition that is found but has the wrong identity is an error, unlike the earlier case
    // where none is found and the result is null.
    installed = other;
    EXPECT_THROW(
        vellora::loadCalibrationBufferAnyDefinition(image.data(), image.size(), warnings, services),
        vellora::IncorrectCalibration);

    auto copy = vellora::copyCalibration(*cal, services);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->sameData(*cal));
}

// The saved image of fullCalibration with one change made through raw
// calls on the tree.
std::vector<std::uint8_t> changedImage(const std::function<void(ZP5_Item* root)>& change)
{
    // Starts from a complete saved file so that the only thing wrong with it is what the change
    // does. A new image is made for each call, so changes do not add up.
    auto cal = fullCalibration(fileDefinition());
    std::vector<std::uint8_t> image;
    Warnings warnings;
    EXPECT_EQ(cal->saveToBuffer(image, warnings), 0);
    RawStore raw;
    ZP5_IoOptions options{};
    options.flags = ZP5_IO_MEMORY;
    options.buffer = image.data();
    options.size = image.size();
    EXPECT_EQ(ZP5_open(raw.session, &options), ZP5_OK);
    change(raw.root());
    // Saved again through the raw session and not through a calibration, which would write correct
    // sizes again.
    return raw.image();
}

// Replaces the data block child `tid` of the item by `data`.
void replaceBlock(ZP5_Item* item, std::uint16_t tid, const std::string& data)
{
    // The old item goes first, with all its values, so the loader finds one block with this tid. A
    // case that needs another value of the item to survive cannot use this helper.
    ZP5_deleteItems(item, tid);
    insert(append(item, tid), data);
}

TEST_F(CalibrationFiles, LogMapMismatchesEachEndTheirLogMap)
{
    const auto logMap = [](ZP5_Item* root) { return ZP5_getItem(root, 168, 0); };
    // Nested under the log map item, so a call looks the target up anew in whatever tree it is
    // given.
    const auto target = [&](ZP5_Item* root) { return ZP5_getItem(logMap(root), 169, 0); };
    struct Case
    {
        const char* name;
        std::function<void(ZP5_Item*)> change;
        std::string warning; // empty: none
    };
    // Sizes are off against 12 cells: 5 states where 12 are due, and a mod map of 47 bytes where
    // 48 are due. Each case breaks a single thing, so the warning names the check that found it.
    const std::vector<Case> cases = {
        {"states", [&](ZP5_Item* root) { replaceBlock(logMap(root), 167, std::string(5, '\0')); },
         "Log Map LM: State size in calibration file does not match ECU definition file."},
        {"target size",
         [&](ZP5_Item* root) {
             // The right size is 24 bytes, two for each of 12 cells. The data is inserted into the
             // existing item and not set with replaceBlock, which would also remove the type value
             // 6050.
             ZP5_Item* data = ZP5_getItem(target(root), 135, 0);
             std::string bytes(22, '\0');
             ZP5_DataSource source{ZP5_DATA_MEMORY, bytes.size(), bytes.data(), nullptr};
             ZP5_insertData(data, &source, 0, 0);
         },
         "Log Map LM: Target size in calibration file does not match ECU definition file."},
        {"data type",
         [&](ZP5_Item* root) {
             const std::uint8_t type = 1;
             ZP5_setValue(ZP5_getItem(target(root), 135, 0), 6050, &type, 1);
         },
         "Log Map LM: Data type in calibration file does not match ECU definition file."},
        // A signed 16-bit target is assumed to be of byte 9 without the value,
        // which is its own byte.
        {"no data type",
         [&](ZP5_Item* root) { ZP5_deleteValue(ZP5_getItem(target(root), 135, 0), 6050); }, ""},
        {"mod map", [&](ZP5_Item* root) { replaceBlock(target(root), 167, std::string(47, '\0')); },
         "Log Map LM: Mod map size in calibration file does not match ECU definition file."},
        {"declared size differs from the stored bytes",
         [&](ZP5_Item* root) {
             // The stored bytes stay at the right 96 and only the declared size says 97, which is
             // enough to give up the log map.
             const std::string size = le32(12 * 8 + 1);
             ZP5_setValue(ZP5_getItem(logMap(root), 135, 0), 1066, size.data(), 4);
         },
         "Log Map LM: Data size in calibration file does not match ECU definition file."},
    };
    auto vdf = fileDefinition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> image = changedImage(c.change);
        Warnings warnings;
        auto back = vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings);
        ASSERT_NE(back, nullptr);
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // A single warning, since the checks of a log map stop at the first mismatch. The load
            // as a whole still succeeds.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].toUtf8(), c.warning);
        }
        // The target is read only when everything before it matched.
        const vellora::LogMap& lm = *back->definition()->findLogMap("LM");
        vellora::Var value;
        ASSERT_TRUE(back->getLogMapTarget(lm, 0, 1, value));
        // The mod map is checked after the target has been taken over, so a wrong mod map leaves
        // the target at 0x1234. The earlier mismatches leave it at 0.
        const bool targetRead = c.warning.empty() || std::string(c.name) == "mod map";
        EXPECT_EQ(value.payload(), targetRead ? 0x1234u : 0u);
    }
}

TEST_F(CalibrationFiles, StatesShorterThanTheirDataAreAnOverrun)
{
    auto vdf = fileDefinition();
    // 0x80 states stand against 0x100 data bytes. HIGH is complete, so the one warning expected
    // can come only from CAL.
    const std::vector<std::uint8_t> image =
        regionFile({{0x4000, 0, 0x100, true, u"CAL", 0x80}, {0x20000, 0, 0x10}});
    Warnings warnings;
    auto cal = vellora::loadCalibrationBuffer(image.data(), image.size(), *vdf, warnings);
    ASSERT_NE(cal, nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Region #CAL unexpected state overrun (program error).");
    std::uint8_t data = 0, state = 0;
    ASSERT_TRUE(cal->readBytes({0x4000, 1, 0}, &data, &state));
    EXPECT_EQ(data, 1) << "the data still loads";
    // The short block does hold 0x41 for this first byte, so a 0 shows that the block was passed
    // over whole and not used as far as it reaches.
    EXPECT_EQ(state, 0) << "no state is taken from a short block";
}

// The data reader keeps one calibration for every file: each file must read
// as a full load of it reads, whatever file came before (a short file after a
// full one reads zeros where it holds nothing), and a file that does not load
// must fail with the same error.
TEST_F(CalibrationFiles, TheDataReaderAnswersAsAFullLoad)
{
    auto vdf = fileDefinition();
    auto other = fileDefinition();
    other->setIdentity(vellora::EcuIdentity::legacy("OTHER", "1.00"));
    // Takes a non-const reference; the calls below pass a dereferenced temporary, which lives
    // until the end of the full expression.
    const auto imageOf = [](Calibration& cal) {
        std::vector<std::uint8_t> image;
        Warnings warnings;
        EXPECT_EQ(cal.saveToBuffer(image, warnings), 0);
        return image;
    };
    const std::unique_ptr<Calibration> reference = fullCalibration(vdf);
    const std::unique_ptr<Calibration> changed = fullCalibration(vdf);
    const std::uint8_t one = 0x77;
    // The last byte of CAL, which fullCalibration leaves unwritten, so a comparison that stops
    // early would miss the difference.
    ASSERT_TRUE(changed->writeBytes({0x40FF, 1, 0}, &one, 1, 0));
    const std::unique_ptr<Calibration> live = fullCalibration(vdf);
    // The live region is not saved, so this file should read back like the matching one although
    // the calibrations in memory differ.
    ASSERT_TRUE(live->writeBytes({0x8000, 1, 0}, &one, 1, 0));
    std::vector<std::uint8_t> cut = imageOf(*reference);
    cut.resize(cut.size() / 2);
    std::vector<std::uint8_t> flipped = imageOf(*reference);
    // Turns over a single bit near the end and leaves the length as it was. The test does not say
    // how this must end, only that both ways of reading agree.
    flipped[flipped.size() - 20] ^= 0x10;

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Complete, partial and unreadable inputs are mixed, so data left from a full file would show
    // in a partial or empty one read after it.
    const std::vector<Case> cases = {
        {"matching", imageOf(*reference)},
        {"one byte apart", imageOf(*changed)},
        {"apart in the live region only", imageOf(*live)},
        {"empty calibration", imageOf(*vellora::newCalibration(*vdf))},
        {"half of CAL by address", regionFile({{0x4000, 0, 0x80}})},
        {"by name and position", regionFile({{0, 0, 0x180, false, u"CAL"},
                                             {0, 0, 0x10, false, u"OLDNAME"}})},
        {"short states", regionFile({{0x4000, 0, 0x100, true, u"CAL", 0x80}})},
        {"identity alone", regionFile({})},
        {"another definition", imageOf(*vellora::newCalibration(*other))},
        {"cut in half", cut},
        {"damaged tree", flipped},
        {"too short", {'Z', 'E'}},
        {"no calibration", {'t', 'e', 'x', 't', ' ', 'f', 'i', 'l', 'e', '.'}},
        {"xml", {' ', '<', '?', 'x', 'm', 'l', ' ', '?', '>', '<', 'a', '/', '>'}},
    };
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        paths.push_back(dir_ / (std::to_string(i) + ".cal"));
        korr::testing::writeFile(paths.back(),
                                 std::string(cases[i].bytes.begin(), cases[i].bytes.end()));
    }
    fs::create_directory(dir_ / "folder.cal");
    paths.push_back(dir_ / "folder.cal");
    // Opening a pipe for reading normally waits until a writer opens it, and there is none here.
    // Both ways of reading have to come back with an answer and not hang.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.cal").c_str(), 0600), 0);
    paths.push_back(dir_ / "pipe.cal");
    paths.push_back(dir_ / "missing.cal");

    // What a read gives: the error's text, or the calibration read.
    struct Outcome
    {
        std::string error;
        // Points into storage owned elsewhere: the loaded calibration, or the one the data reader
        // keeps. The latter is reused by the next read, so it has to be compared before that.
        const Calibration* calibration = nullptr;
    };
    // The prefix records which type was thrown, so equal messages of different types do not count
    // as equal. Other exception types are not caught and fail the test.
    const auto outcome = [](const std::function<const Calibration&()>& read) {
        Outcome result;
        try {
            result.calibration = &read();
        } catch (const vellora::IncorrectCalibration& error) {
            result.error = "incorrect: " + error.message().toUtf8();
        } catch (const vellora::BadCalibration& error) {
            result.error = "bad: " + error.message().toUtf8();
        }
        return result;
    };

    // Made once and outside the loops, because the test is about what a read leaves behind for the
    // next one.
    vellora::CalibrationDataReader reader(*reference->vdf());
    std::vector<std::size_t> order(paths.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Forwards and backwards, so that each file follows a different one.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::size_t i : order) {
            const korr::String path = pathText(paths[i]);
            // The last paths have no entry in cases, so their file name is used for the trace.
            SCOPED_TRACE(i < cases.size() ? cases[i].name : paths[i].filename().string());
            // Lives outside the lambda so that the pointer kept in the outcome is still valid for
            // the comparisons below.
            std::unique_ptr<Calibration> loaded;
            Warnings warnings;
            const Outcome full = outcome([&]() -> const Calibration& {
                loaded = vellora::loadCalibrationFile(path, *vdf, warnings);
                return *loaded;
            });
            const Outcome fast =
                outcome([&]() -> const Calibration& { return reader.readFile(path, warnings); });
            EXPECT_EQ(fast.error, full.error);
            // An ASSERT, because the code below uses both pointers once the full load has given
            // one.
            ASSERT_EQ(fast.calibration != nullptr, full.calibration != nullptr);
            if (full.calibration) {
                // First both must give the same answer against the reference, whether equal or
                // not; then the two are compared with each other, which also finds differences
                // that the first check would not.
                EXPECT_EQ(fast.calibration->sameData(*reference),
                          full.calibration->sameData(*reference));
                EXPECT_TRUE(fast.calibration->sameData(*full.calibration));
            }
        }
        // In the first pass file 1 is read after file 0, and in the second pass after file 2.
        std::reverse(order.begin(), order.end());
    }
    const std::vector<std::uint8_t> image = imageOf(*changed);
    Warnings warnings;
    // Reading from memory uses the same kept calibration. The changed image comes first, so the
    // matching one after it shows that the byte at 0x40FF was set back.
    EXPECT_FALSE(reader.readBuffer(image.data(), image.size(), warnings).sameData(*reference));
    EXPECT_TRUE(reader.readBuffer(cases[0].bytes.data(), cases[0].bytes.size(), warnings)
                    .sameData(*reference));
}

TEST_F(CalibrationFiles, MoreThan65535LogMapsCannotBeSaved)
{
    auto vdf = fileDefinition();
    const vellora::LogMap& lm = *vdf->findLogMap("LM");
    // Together with LM this makes 65536 log maps, one more than a 16-bit count can hold.
    for (int i = 0; i < 65535; ++i)
        vdf->createLogMap()->setName(korr::String(("X" + std::to_string(i)).c_str()));
    vdf->finishLoading();
    ASSERT_EQ(vdf->logMapCount(), 65536);
    Calibration cal(vdf);
    // One cell is written in LM, so the calibration holds log map data when it is saved.
    ASSERT_TRUE(cal.setLogMapCell(lm, 0, 0, 1.0f, 1, 0));
    Warnings warnings;
    Zephrin5::Session session;
    // writeTo lets the exception out, while saveToBuffer below turns the same failure into a
    // result number.
    EXPECT_THROW(cal.writeTo(session, warnings), std::overflow_error);
    std::vector<std::uint8_t> image;
    EXPECT_EQ(cal.saveToBuffer(image, warnings), 4);
}

TEST_F(CalibrationFiles, IdentityOfAFileWithoutLoadingIt)
{
    auto vdf = fileDefinition();
    auto cal = fullCalibration(vdf);
    Warnings warnings;
    const fs::path native = dir_ / "native.cal";
    ASSERT_EQ(cal->saveToPath(pathText(native), warnings), 0);
    // A read-only file is read all the same.
    fs::permissions(native, fs::perms::owner_read);
    vellora::EcuIdentityList identities;
    ASSERT_TRUE(vellora::readCalibrationIdentity(pathText(native), identities));
    ASSERT_EQ(identities.size(), 1u);
    // The writer's JSON identity has to match the definition's. The legacy file below has no JSON
    // and is checked by name and version.
    EXPECT_TRUE(vellora::EcuIdentity::matches(identities[0], vdf->identity()));

    // The legacy name and version stand in for the JSON identity.
    const std::vector<std::uint8_t> legacy = regionFile({{0x4000, 0, 0x100}});
    korr::testing::writeFile(dir_ / "legacy.cal", std::string(legacy.begin(), legacy.end()));
    // The list is filled through a reference, so it is emptied between calls and what is counted
    // comes from the last call alone.
    identities.clear();
    ASSERT_TRUE(vellora::readCalibrationIdentity(pathText(dir_ / "legacy.cal"), identities));
    ASSERT_EQ(identities.size(), 1u);
    EXPECT_EQ(identities[0].name(), "FILEECU1");
    EXPECT_EQ(identities[0].version(), "1.02");

    // Never an exception: a missing file, XML, a broken container, no identity.
    RawStore empty;
    // The image of a session to which nothing was added: a readable container in which no identity
    // can be found.
    const std::vector<std::uint8_t> anonymous = empty.image();
    korr::testing::writeFile(dir_ / "anonymous.cal",
                             std::string(anonymous.begin(), anonymous.end()));
    korr::testing::writeFile(dir_ / "aspect.xml", "<?xml version=\"1.0\"?><aspect/>");
    korr::testing::writeFile(dir_ / "broken.cal", "ZEPHRIN v but broken");
    for (const char* name : {"missing.cal", "aspect.xml", "broken.cal", "anonymous.cal"}) {
        SCOPED_TRACE(name);
        identities.clear();
        EXPECT_FALSE(vellora::readCalibrationIdentity(pathText(dir_ / name), identities));
        // A failed read must leave nothing in the list, so a caller does not pick up part of an
        // identity.
        EXPECT_TRUE(identities.empty());
    }
}

// Writes the seed inputs of the calibration file fuzz target (its definition
// has the identity FUZZCAL and the regions and log map of fileDefinition)
// into the folder named by KORR_CALIBRATION_SEEDS. Run on demand:
//   ecu_calibration_tests --gtest_also_run_disabled_tests
//       --gtest_filter='*WriteFuzzSeeds'
TEST_F(CalibrationFiles, DISABLED_WriteFuzzSeeds)
{
    const char* folder = std::getenv("KORR_CALIBRATION_SEEDS");
    // Skipping leaves the test here, so without the variable no file is written and the null
    // pointer is not used as a path.
    if (!folder)
        GTEST_SKIP() << "KORR_CALIBRATION_SEEDS is not set";
    auto vdf = fileDefinition();
    vdf->setName("FUZZCAL");
    // Set before any calibration is made, so all the seeds carry this identity. The fuzz target's
    // definition has the same one, and with another the files would be refused before their
    // content was read.
    vdf->setIdentity(vellora::EcuIdentity::legacy("FUZZCAL", "1.00"));
    // A failed ASSERT leaves only this lambda: the seed in question is not written, the test
    // fails, and the remaining seeds are still tried.
    const auto write = [&](const char* name, Calibration& cal) {
        std::vector<std::uint8_t> image;
        Warnings warnings;
        ASSERT_EQ(cal.saveToBuffer(image, warnings), 0);
        korr::testing::writeFile(fs::path(folder) / name,
                                 std::string(image.begin(), image.end()));
    };
    write("empty", *vellora::newCalibration(*vdf));
    write("full", *fullCalibration(vdf));
    // Adds the identity item 174, which the other two seeds do not contain.
    write("vendor_jev", *fullCalibration(vdf, jevServices()));
}

} // namespace calibration_file_test
