// Logging setup files: a setup carried within one definition and to another
// version of it, the rejected slots, and the errors of unreadable files.
#include "app/logging/InternalLoggingSetupFile.h"

#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace txcore;
using vellora::EcuComCode;
using vellora::InternalLoggingSetup;
using vellora::test::LogCodeDefinition;

// A definition with two conditions, three 32-bit slots (the first with a
// rate) and parameters "rpm" and "tps".
struct SetupDefinition : LogCodeDefinition
{
    // A condition one byte wide; `speed` is the two-byte one. The import finds conditions by
    // option name.
    vellora::Option* always;
    vellora::Option* speed;
    // The rate of slot 0. Slots 1 and 2 have no rate option, which the export layout test relies
    // on.
    vellora::Option* rate1;
    vellora::Parameter* rpm;
    vellora::Parameter* tps;

    // The arguments are what differs between two versions of a definition: the version text in the
    // identity, where rpm lies and how large tps is. tps stays at 0x210 in both.
    SetupDefinition(const char* version, std::uint32_t rpmAddress, std::uint32_t tpsSize)
    {
        vdf.setIdentity(vellora::EcuIdentity::legacy(korr::String("ECU"), korr::String(version)));
        always = option("log always", 11, 1, 0);
        speed = option("log speed", 7, 2, 0);
        // Four bytes wide, unlike the two-byte slots of the list edit tests: the slot code then
        // holds an address and its size.
        for (const char* name : {"log code 1", "log code 2", "log code 3"})
            option(name, 3, 4, 0);
        rate1 = option("lograte1", 11, 1, 0);
        rpm = parameter("rpm", rpmAddress, 2);
        tps = parameter("tps", 0x210, tpsSize);
    }

    // Returns a new setup on the same definition at each call, so a test that caches a linked
    // object keeps one setup and works on that.
    InternalLoggingSetup log() const { return vellora::internalLoggingSetups(vdf).front(); }
};

// Writes the image, spoils everything it recorded, then imports it. Without the spoiling the
// checks would pass on an import that did nothing.
TEST(InternalLoggingSetupFile, SameDefinitionComesBackAsWritten)
{
    SetupDefinition d("1.00", 0x200, 2);
    InternalLoggingSetup log = d.log();
    d.always->writeRaw(vellora::Var::ofUInt32(1), {}, 0);
    d.speed->writeRaw(vellora::Var::ofUInt32(3000), {}, 0);
    d.rate1->writeRaw(vellora::Var::ofUInt32(7), {}, 0);
    ASSERT_TRUE(log.linkSlot(0, d.tps));
    // A literal, and an empty slot.
    ASSERT_TRUE(log.setSlotComcode(1, EcuComCode(0x42, EcuComCode::kInvalid | 1)));
    const std::vector<std::uint8_t> image = internalLoggingSetupImage(log);

    // Slot 2 was empty in the image; giving it rpm here shows that an empty slot in the file
    // clears the slot in the setup.
    for (int slot = 0; slot < 3; ++slot)
        log.setSlotComcode(slot, EcuComCode::fromDataRef(d.rpm->address()));
    d.always->writeRaw(vellora::Var::ofUInt32(0), {}, 0);
    d.speed->writeRaw(vellora::Var::ofUInt32(0), {}, 0);
    d.rate1->writeRaw(vellora::Var::ofUInt32(0), {}, 0);

    LogSetupChannelErrorModel errors;
    importInternalLoggingSetupImage(log, image, errors, d.vdf);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(log.linkedObject(0), d.tps);
    // The literal 0x42 is compared here with the one-byte data reference to 0x42.
    EXPECT_EQ(log.slotComcode(1), EcuComCode::fromDataRef({0x42, 1}));
    EXPECT_EQ(log.slotComcode(2), EcuComCode());
    EXPECT_EQ(d.always->readRaw({}).toInt32(), 1);
    EXPECT_EQ(d.speed->readRaw({}).toInt32(), 3000);
    EXPECT_EQ(d.rate1->readRaw({}).toInt32(), 7);
}

// The version texts differ, so the two identities do not match and the import has to look the
// parameters up in the new definition instead of taking the codes as they are.
TEST(InternalLoggingSetupFile, AnotherVersionFollowsParametersAndReportsWhatNoLongerFits)
{
    SetupDefinition old("1.00", 0x200, 2);
    InternalLoggingSetup oldLog = old.log();
    ASSERT_TRUE(oldLog.linkSlot(0, old.rpm));
    ASSERT_TRUE(oldLog.linkSlot(1, old.tps));
    // Added to the old definition only, so the new one has nothing under this name.
    vellora::Parameter* gone = old.parameter("boost", 0x300, 2);
    ASSERT_TRUE(oldLog.linkSlot(2, gone));
    const std::vector<std::uint8_t> image = internalLoggingSetupImage(oldLog);

    // rpm moved, tps shrank to 1 byte, boost is gone.
    SetupDefinition now("1.01", 0x400, 1);
    InternalLoggingSetup log = now.log();
    LogSetupChannelErrorModel errors;
    importInternalLoggingSetupImage(log, image, errors, now.vdf);
    // Found by name: the file recorded 0x200, the slot now holds the new address 0x400.
    EXPECT_EQ(log.linkedObject(0), now.rpm);
    EXPECT_EQ(log.slotComcode(0).address(), 0x400u);
    // A rejected slot is left empty; it does not keep the code from the file, which could point at
    // other data in this version.
    EXPECT_EQ(log.slotComcode(1), EcuComCode());
    EXPECT_EQ(log.slotComcode(2), EcuComCode());
    // An ASSERT, since the lines below read entries 0 and 1 and must not run on a shorter list.
    ASSERT_EQ(errors.count(), 2);
    // Rows count from 0 here: the second slot is row 1.
    EXPECT_EQ(errors.at(0).row, 1);
    EXPECT_EQ(errors.at(0).name, korr::String("tps"));
    // The address of tps is 0x210 in both versions; the size alone, 2 bytes against 1, is enough
    // for this text.
    EXPECT_EQ(errors.at(0).error, korr::String("Address + Size Mismatch"));
    EXPECT_EQ(errors.at(1).row, 2);
    EXPECT_EQ(errors.at(1).error, korr::String("Missing"));
    // The error keeps the code as the file had it, with the old address and size, so the user can
    // still see what was logged.
    EXPECT_EQ(errors.at(1).code, EcuComCode::fromDataRef({0x300, 2}));
    const LogSetupChannelErrorTraits traits;
    EXPECT_EQ(traits.columnTitle(0), korr::String("Row"));
    EXPECT_EQ(traits.columnTitle(2), korr::String("Error"));
}

// Covers a slot that records a piece of a parameter. Its place inside the parameter has to survive
// when the parameter moves.
TEST(InternalLoggingSetupFile, PartOfAParameterFollowsItsBytes)
{
    SetupDefinition old("1.00", 0x200, 4);
    InternalLoggingSetup oldLog = old.log();
    // The upper word of the little-endian tps.
    ASSERT_TRUE(oldLog.setSlotComcode(0, EcuComCode::fromDataRef({0x212, 2})));
    // The code 0x212 is not where tps starts, so the slot is tied to tps by hand before the
    // export.
    oldLog.cacheLinkedObject(0, old.tps);
    const std::vector<std::uint8_t> image = internalLoggingSetupImage(oldLog);

    SetupDefinition now("1.01", 0x200, 4);
    // Moves tps from 0x210 to 0x230 and keeps its four bytes, so the recorded piece still fits.
    now.tps->setAddress(0x230, 4);
    InternalLoggingSetup log = now.log();
    LogSetupChannelErrorModel errors;
    importInternalLoggingSetupImage(log, image, errors, now.vdf);
    EXPECT_EQ(errors.count(), 0);
    // The offset is kept: 0x212 - 0x210 = 2, and 0x230 + 2 = 0x232, with the size still 2.
    EXPECT_EQ(log.slotComcode(0), EcuComCode::fromDataRef({0x232, 2}));
}

// A store written by hand: conditions and slots as given.
std::vector<std::uint8_t> handMadeStore(const std::function<void(Zephrin5::Item setup)>& fill)
{
    Zephrin5::LegacySession session;
    Zephrin5::Item root(ZP5_getRoot(session.handle()));
    // The setup item hangs directly under the root. `fill` gets it still empty and has to finish
    // before the session is saved below.
    fill(root.appendChild(kLsfSetupItem));
    std::vector<std::uint8_t> image;
    // An EXPECT, because a fatal assertion returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(session.saveToMemory(image));
    return image;
}

// Gives a slot both its text and its code. Tests that need a slot with the name alone set it
// directly.
void setSlotText(Zephrin5::Item slot, const char* text, std::uint32_t code)
{
    slot.setUtf16(kLsfName, korr::String(text).toUtf16());
    slot.setBytes(kLsfCode, &code, 4);
}

TEST(InternalLoggingSetupFile, HandMadeStores)
{
    SetupDefinition d("1.00", 0x200, 4);
    InternalLoggingSetup log = d.log();
    // Slots 2's code must still be there at the end, as the file brings no third slot.
    log.setSlotComcode(2, EcuComCode::fromDataRef({0x500, 1}));
    d.always->writeRaw(vellora::Var::ofUInt32(1), {}, 0);
    const auto image = handMadeStore([](Zephrin5::Item setup) {
        // Another definition: no identity matches.
        Zephrin5::Item identity = setup.appendChild(kLsfIdentityItem);
        identity.setUtf16(kLsfName, u"OTHER");
        Zephrin5::Item speed = setup.appendChild(kLsfConditionItem);
        // Differs in case from the option "log speed", and comes before "log always", the reverse
        // of the definition's order: conditions are matched by name without regard to case, not by
        // position.
        speed.setUtf16(kLsfName, u"LOG SPEED");
        const float narrow = 5.0f; // not 8 bytes: imports as 0
        speed.setBytes(kLsfConditionValue, &narrow, 4);
        Zephrin5::Item always = setup.appendChild(kLsfConditionItem);
        always.setUtf16(kLsfName, u"log always");
        // The form a condition value needs to be read: a double of 8 bytes.
        const double zero = 0;
        always.setBytes(kLsfConditionValue, &zero, 8);

        // Slot 0 by name only, slot 1 through a byte selector, slot 2
        // deleted: beyond the file's slots, kept.
        setup.appendChild(kLsfSlotItem).setUtf16(kLsfName, u"RPM");
        setSlotText(setup.appendChild(kLsfSlotItem), "tps [LSB]", 0x01000210);
        Zephrin5::Item skipped = setup.appendChild(kLsfSlotItem);
        ZP5_deleteItem(skipped.handle());
    });
    // A value other than 0, so the 0 checked below can only come from the import. `always` starts
    // at 1 for the same reason.
    d.speed->writeRaw(vellora::Var::ofUInt32(99), {}, 0);
    LogSetupChannelErrorModel errors;
    importInternalLoggingSetupImage(log, image, errors, d.vdf);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(d.speed->readRaw({}).toInt32(), 0);
    EXPECT_EQ(d.always->readRaw({}).toInt32(), 0);
    // The slot had no code in the file; the name "RPM" alone led to rpm.
    EXPECT_EQ(log.linkedObject(0), d.rpm);
    // The slot records one byte of the four-byte tps and is still linked to tps, whose name in the
    // file carried the "[LSB]" suffix.
    EXPECT_EQ(log.slotComcode(1), EcuComCode::fromDataRef({0x210, 1}));
    EXPECT_EQ(log.linkedObject(1), d.tps);
    EXPECT_EQ(log.slotComcode(2), EcuComCode::fromDataRef({0x500, 1}));
}

// The store of an exported setup, open for reading.
struct ExportedStore
{
    // Copies the bytes first and opens the session on the copy: callers pass a temporary vector
    // that is gone after the constructor.
    explicit ExportedStore(const std::vector<std::uint8_t>& bytes) : image(bytes)
    {
        EXPECT_EQ(session.open(Zephrin5::Location::memory(static_cast<const void*>(image.data()),
                                                          image.size())),
                  ZP5_OK);
    }
    Zephrin5::Item root() const { return Zephrin5::Item(ZP5_getRoot(session.handle())); }
    Zephrin5::Item setup() const { return root().firstChild(kLsfSetupItem); }
    // Declared before `session`, and it has to stay so: members are destroyed in reverse order, so
    // the session closes while the memory it was opened on still exists.
    std::vector<std::uint8_t> image;
    Zephrin5::LegacySession session;
};

// Asks for the size, then reads that many bytes. A value of size 0 gives an empty vector without a
// second call, so comparing with expected bytes covers length and content at once.
std::vector<std::uint8_t> valueOf(Zephrin5::Item item, std::uint16_t vid)
{
    std::vector<std::uint8_t> bytes(std::size_t(ZP5_getValueSize(item.handle(), vid)));
    if (!bytes.empty())
        ZP5_getValue(item.handle(), vid, bytes.data(), bytes.size());
    return bytes;
}

TEST(InternalLoggingSetupFile, ExportLayout)
{
    // Two conditions and three slots, the first with a rate; every slot's
    // value 0.
    SetupDefinition d("1.2", 0x200, 2);
    const ExportedStore full(internalLoggingSetupImage(d.log()));
    // The version is stored in five bytes, filled up with blanks: "1.2" gets two.
    const std::string version = "1.2  ";
    EXPECT_EQ(valueOf(full.setup().firstChild(kLsfIdentityItem), Zephrin5::VID_VERSION),
              std::vector<std::uint8_t>(version.begin(), version.end()));
    // The empty items under the root, one per condition and per slot.
    EXPECT_EQ(full.root().childCount(kLsfConditionItem), 2u);
    EXPECT_EQ(full.root().childCount(kLsfSlotItem), 3u);
    // The items under the root carry neither name nor code; the real ones are below the setup
    // item. A reader that looked for slots under the root would find just these.
    for (std::uint16_t kind : {kLsfConditionItem, kLsfSlotItem})
        for (Zephrin5::Item empty : Zephrin5::ItemChildren(full.root(), kind)) {
            EXPECT_FALSE(empty.hasValue(kLsfName));
            EXPECT_FALSE(empty.hasValue(kLsfCode));
        }
    // A slot of value 0: its code and, with a rate option, its rate; no
    // text and no objects.
    ASSERT_EQ(full.setup().childCount(kLsfSlotItem), 3u);
    const Zephrin5::Item first = full.setup().childAt(kLsfSlotItem, 0);
    // An empty slot is written as four zero bytes and not left out, so the position of an item
    // still tells its slot.
    EXPECT_EQ(valueOf(first, kLsfCode), std::vector<std::uint8_t>(4, 0));
    // One byte, the width of the option "lograte1".
    EXPECT_EQ(valueOf(first, kLsfRate).size(), 1u);
    EXPECT_FALSE(first.hasValue(kLsfName));
    EXPECT_EQ(first.childCount(kLsfObjectItem), 0u);
    EXPECT_FALSE(full.setup().childAt(kLsfSlotItem, 1).hasValue(kLsfRate))
        << "past the end of the rate table";

    // No conditions: no item 179 anywhere. Channel options 1 and 3 only: the
    // slot between keeps its item, holding the empty code.
    vellora::test::LogCodeDefinition sparse;
    sparse.vdf.setIdentity(vellora::EcuIdentity::legacy(korr::String("ECU"), korr::String("1")));
    sparse.option("log code 1", 3, 4, 0);
    sparse.option("log code 3", 3, 4, 0);
    const InternalLoggingSetup sparseLog = vellora::internalLoggingSetups(sparse.vdf).front();
    // The count follows the highest channel number, 3, and not the two options that exist.
    ASSERT_EQ(sparseLog.slotCount(), 3);
    const ExportedStore gaps(internalLoggingSetupImage(sparseLog));
    EXPECT_EQ(gaps.root().childCount(kLsfConditionItem), 0u);
    EXPECT_EQ(gaps.setup().childCount(kLsfConditionItem), 0u);
    ASSERT_EQ(gaps.setup().childCount(kLsfSlotItem), 3u);
    const Zephrin5::Item missing = gaps.setup().childAt(kLsfSlotItem, 1);
    EXPECT_EQ(valueOf(missing, kLsfCode), std::vector<std::uint8_t>(4, 0));
    EXPECT_FALSE(missing.hasValue(kLsfName));
    EXPECT_FALSE(missing.hasValue(kLsfRate));
}

// The form has 24 bits for the address, so 0xFFFFFF is the last one. The refused address 0x1000210
// shows what is at stake: its low 24 bits are 0x210, where tps lies.
TEST(InternalLoggingSetupFile, ChannelsKeepTheirWholeAddressUpToTheLastTheFormHolds)
{
    SetupDefinition d("1.00", 0x200, 2);
    InternalLoggingSetup log = d.log();
    // A channel above 0xFFFFFF never reaches the setup: the file's form would
    // record other memory.
    EXPECT_FALSE(log.setSlotComcode(1, EcuComCode::fromDataRef({0x1000210, 2})));
    // The last address the form holds goes out and comes back whole.
    ASSERT_TRUE(log.setSlotComcode(1, EcuComCode::fromDataRef({0xFFFFFE, 2})));
    // The two bytes at 0xFFFFFE end exactly at 0xFFFFFF, the last address that fits.
    const std::vector<std::uint8_t> image = internalLoggingSetupImage(log);
    const ExportedStore store(image);
    std::uint32_t stored = 0;
    const std::vector<std::uint8_t> code =
        valueOf(store.setup().childAt(kLsfSlotItem, 1), kLsfCode);
    // The memcpy below reads four bytes, so a shorter value has to end the test here.
    ASSERT_EQ(code.size(), 4u);
    std::memcpy(&stored, code.data(), 4);
    EXPECT_EQ(EcuComCode::decode32(stored).toDataRef(), (vellora::EcuDataRef{0xFFFFFE, 2}));
    // Cleared so that the address checked last has come from the file and not from the setting
    // above.
    log.setSlotComcode(1, EcuComCode());
    LogSetupChannelErrorModel errors;
    importInternalLoggingSetupImage(log, image, errors, d.vdf);
    EXPECT_EQ(log.slotComcode(1).toDataRef(), (vellora::EcuDataRef{0xFFFFFE, 2}));
}

TEST(InternalLoggingSetupFile, ARecordWithoutAnIdentityObjectReadsAsTheLegacyIdentity)
{
    // The record's name and its five version bytes, blanks kept, make the
    // identity when value 1135 is missing or holds no object. A matching
    // identity keeps a slot whose parameter the definition lacks; another
    // one reports it "Missing".
    struct Case
    {
        const char* name;
        // Text put into the identity value as it stands; the array is readable JSON but no object.
        const char* json; // null: no value 1135
        const char* definitionVersion;
        // How many slots the import should report: 0 when the identities match, 1 when they do
        // not.
        int errors;
    };
    const Case cases[] = {
        {"no identity object, same version", nullptr, "1.2  ", 0},
        {"a JSON array, same version", "[1,2]", "1.2  ", 0},
        {"no identity object, another version", nullptr, "1.3  ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDefinition d(c.definitionVersion, 0x200, 2);
        InternalLoggingSetup log = d.log();
        // The store is the same in each case apart from the JSON value; what turns the result is
        // the version of the definition it is imported into.
        const auto image = handMadeStore([&](Zephrin5::Item setup) {
            Zephrin5::Item identity = setup.appendChild(kLsfIdentityItem);
            ZP5_setUtf8(identity.handle(), kLsfName, "ECU");
            // Five bytes exactly, blanks included and no terminating zero. The definitions spell
            // their version with the same blanks, so "1.2  " matches and "1.3  " does not.
            identity.setBytes(Zephrin5::VID_VERSION, "1.2  ", 5);
            if (c.json)
                ZP5_setUtf8(identity.handle(), kLsfIdentity, c.json);
            // Neither the name "gone" nor the address 0x300 belongs to a parameter of the
            // definition, whose two lie at 0x200 and 0x210.
            setSlotText(setup.appendChild(kLsfSlotItem), "gone", 0x01000300);
        });
        LogSetupChannelErrorModel errors;
        importInternalLoggingSetupImage(log, image, errors, d.vdf);
        EXPECT_EQ(errors.count(), c.errors);
    }
}

TEST(InternalLoggingSetupFile, UnreadableFilesAndFailedSaves)
{
    SetupDefinition d("1.00", 0x200, 2);
    InternalLoggingSetup log = d.log();
    LogSetupChannelErrorModel errors;
    // Turns the outcome of a call into text. A call that throws nothing gives "no error", which
    // fails the comparison; an exception of another type leaves the lambda and fails the test.
    const auto message = [&](const std::function<void()>& run) {
        try {
            run();
        } catch (const korr::Exception& e) {
            return e.message();
        }
        return korr::String("no error");
    };
    // Three bytes that are no store, so opening already fails.
    EXPECT_EQ(message([&] {
                  importInternalLoggingSetupImage(log, {1, 2, 3}, errors, d.vdf);
              }),
              korr::String("Failed to open file"));
    EXPECT_EQ(message([&] {
                  // A store that opens but has lost its setup item. It gets its own message, apart
                  // from a file that cannot be opened at all.
                  importInternalLoggingSetupImage(log, handMadeStore([](Zephrin5::Item setup) {
                                                      ZP5_deleteItem(setup.handle());
                                                  }),
                                                  errors, d.vdf);
              }),
              korr::String("Failed to locate data in the file"));
    // The test never creates this folder, so saving a file in it has to fail.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "lsf-test-missing-folder";
    EXPECT_EQ(message([&] {
                  exportInternalLoggingSetup(log, korr::String((folder / "a.lsf").wstring()));
              }),
              korr::String("Failed to save file"));

    // A saved file opens again.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("lsf-test-" + std::to_string(::getpid()) + ".lsf");
    // The file name holds the process id, so test processes running at the same time do not write
    // over each other's file.
    ASSERT_TRUE(log.linkSlot(0, d.rpm));
    exportInternalLoggingSetup(log, korr::String(file.wstring()));
    // Unlinked between saving and loading, so the link checked below has to come from the file.
    log.linkSlot(0, nullptr);
    importInternalLoggingSetup(log, korr::String(file.wstring()), errors, d.vdf);
    EXPECT_EQ(log.linkedObject(0), d.rpm);
    EXPECT_EQ(errors.count(), 0);
    // Reached even when a check above failed, since an EXPECT does not leave the test.
    std::filesystem::remove(file);
}

} // namespace
