/*
 * Exercises Calibration, an in-memory image in which a state byte accompanies each data byte,
 * together with the Vdf definition that says which address ranges are real regions. Many tests
 * take a fresh definition from modelDefinition, build a Calibration on it, write, and then check
 * the data, the states, the revision counter and the announcements. Recorder captures change
 * signals and SnoopLog captures reads; both must be attached after any preparatory access that
 * should not be counted. Expected event lists and revision steps are exact, so one additional
 * signal or increment fails a test. The lock switch and the attachment log belong to no single
 * calibration, which is why tests scope the one and clear the other.
 */
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace calibration_model_test {

using vellora::Calibration;
using vellora::ChangeDetail;
using vellora::EcuDataRef;
using vellora::ICalibration;
using Changes = std::vector<ChangeDetail>;

// The text of the korr::Exception the call raises, or nothing.
std::string message(const std::function<void()>& call)
{
    // Just korr::Exception is caught, so any other exception type leaves the helper and fails the
    // calling test. An empty result means that nothing was thrown, or that the exception carried
    // no text.
    try {
        call();
    } catch (const korr::Exception& error) {
        return error.message().toUtf8();
    }
    return std::string();
}

// A data region at 0x4000 (0x100 bytes), a live region at 0x8000 and a
// region the definition lacks at 0x6000.
std::shared_ptr<vellora::Vdf> modelDefinition()
{
    // Each call builds a new definition, so a test may add options or maps without affecting
    // another test. Those that add objects call finishLoading again afterwards.
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("MODEL");
    struct RegionRow
    {
        const char* name;
        std::uint32_t start, size;
        // Kind 0 makes writes go out through calChanged and kind 5 through volatileChanged, as the
        // batch test shows for 0x4000 and 0x8000.
        std::int32_t kind;
        bool present;
    };
    for (const RegionRow& row :
         {RegionRow{"CAL", 0x4000, 0x100, 0, true}, RegionRow{"LIVE", 0x8000, 0x10, 5, true},
          RegionRow{"ABSENT", 0x6000, 0x10, 0, false}}) {
        vellora::Region* region = vdf->createRegion();
        region->setName(row.name);
        region->setRange(row.start, row.size);
        region->setKind(row.kind);
        region->setPresent(row.present);
    }
    vdf->finishLoading();
    return vdf;
}

// Records every announcement in order, as "signal:entries".
struct Recorder
{
    // The lambdas hold a raw this, so a recorder must not be copied or moved once connected, and
    // it has to be alive for any announcement its calibration makes.
    explicit Recorder(Calibration& cal)
    {
        cal.calChanged.connect([this](const Changes& c) { add("cal", c); });
        cal.volatileChanged.connect([this](const Changes& c) { add("volatile", c); });
        cal.changed.connect([this](const Changes& c) { add("changed", c); });
    }
    void add(const char* name, const Changes& c)
    {
        // Both vectors grow together, so lists[i] holds the entries behind events[i]. One ordinary
        // write adds two items, its specific signal and then "changed", which puts the second
        // write's specific signal at index 2.
        events.push_back(std::string(name) + ":" + std::to_string(c.size()));
        lists.push_back(c);
    }
    std::vector<std::string> events;
    std::vector<Changes> lists;
};

TEST(CalibrationModelTest, StateBitsOfRegionWrites)
{
    Calibration cal(modelDefinition());
    struct Case
    {
        std::uint8_t before, written, after;
    };
    // Bit 5 is cleared by every state write; state 31 keeps the stored state.
    for (const Case& c : {Case{0x00, 0x25, 0x05}, Case{0x05, 31, 0x05}, Case{0x05, 0xC3, 0xC3},
                          Case{0xC3, 0x3F, 0x1F}, Case{0x41, 0x00, 0x00}}) {
        SCOPED_TRACE(int(c.written));
        const std::uint8_t before[1] = {c.before};
        const std::uint8_t byte = 7;
        // Sets the exact starting state through the call that takes a state per byte. The data
        // byte is the same 7 in both writes, so the second one can alter nothing but the state.
        ASSERT_TRUE(cal.writeBytesWithStates({0x4000, 1, 0}, &byte, before));
        ASSERT_TRUE(cal.writeBytes({0x4000, 1, 0}, &byte, c.written, 0));
        std::uint8_t data = 0, state = 0;
        ASSERT_TRUE(cal.readBytes({0x4000, 1, 0}, &data, &state));
        EXPECT_EQ(state, c.after);
        EXPECT_EQ(data, 7);
    }
}

TEST(CalibrationModelTest, IdenticalWriteWithKeptStatesChangesNothing)
{
    Calibration cal(modelDefinition());
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(cal.writeBytes({0x4010, 4, 0}, bytes, 0, 0));
    // Hash and revision are taken after the first write has settled data and states, so the repeat
    // below has nothing left to change.
    const korr::String hash = cal.getCalDataHash();
    const std::uint32_t revision = cal.revision();
    Recorder seen(cal);
    // State 31 keeps the stored state and the bytes are equal, so the call succeeds without a
    // signal, a revision step or a new hash. Callers therefore cannot read true as "something
    // changed".
    EXPECT_TRUE(cal.writeBytes({0x4010, 4, 0}, bytes, 31, 0));
    EXPECT_TRUE(seen.events.empty());
    EXPECT_EQ(cal.revision(), revision);
    EXPECT_EQ(cal.getCalDataHash(), hash);
    // A zero-length write answers true as well.
    EXPECT_TRUE(cal.writeBytes({0x4010, 0, 0}, bytes, 0, 0));
}

TEST(CalibrationModelTest, LockSwitchSkipsLockedBytes)
{
    Calibration cal(modelDefinition());
    // Bit 7 is the lock bit: 0x80 and 0x81 are locked whatever their lower bits hold, while the
    // two 0x00 bytes are open.
    const std::uint8_t states[4] = {0x00, 0x80, 0x81, 0x00};
    const std::uint8_t zeros[4] = {};
    ASSERT_TRUE(cal.writeBytesWithStates({0x4020, 4, 0}, zeros, states));
    const std::uint8_t bytes[4] = {9, 9, 9, 9};
    {
        const Calibration::LockSwitchScope on(true);
        // Locked bytes are skipped one by one and the call still answers true. Of four 9s the
        // outer two land, and the inner two keep both their data and their states.
        EXPECT_TRUE(cal.writeBytes({0x4020, 4, 0}, bytes, 2, 0));
        std::uint8_t data[4] = {}, stored[4] = {};
        ASSERT_TRUE(cal.readBytes({0x4020, 4, 0}, data, stored));
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + 4),
                  (std::vector<std::uint8_t>{9, 0, 0, 9}));
        EXPECT_EQ(std::vector<std::uint8_t>(stored, stored + 4),
                  (std::vector<std::uint8_t>{2, 0x80, 0x81, 2}));
        // A routine that changes lock bits turns the switch off for its write.
        Calibration::LockSwitchOff off;
        EXPECT_FALSE(Calibration::lockSwitch());
        // With the switch off, all four bytes are written and their states become 0, which also
        // removes the lock bits. The scope objects are destroyed in reverse order, so the inner
        // one ends before the outer one.
        EXPECT_TRUE(cal.writeBytes({0x4020, 4, 0}, bytes, 0, 0));
    }
    std::uint8_t data[4] = {};
    cal.readBytes({0x4020, 4, 0}, data);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 4), (std::vector<std::uint8_t>{9, 9, 9, 9}));
}

TEST(CalibrationModelTest, WritesStopAtTheEndOfTheBlock)
{
    Calibration cal(modelDefinition());
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    Recorder seen(cal);
    // The block ends at 0x4100, so two of the four bytes fit at 0x40FE and 0x40FF. The rest is
    // dropped while the call still answers true, and the announcement carries the requested length
    // of 4, not the 2 bytes stored.
    EXPECT_TRUE(cal.writeBytes({0x40FE, 4, 0}, bytes, 0, 0));
    // The bytes 1 and 2 read back as 0x0201 because readValue takes the lowest address as the
    // least significant byte.
    EXPECT_EQ(cal.readValue({0x40FE, 2, 0}), 0x0201u);
    ASSERT_EQ(seen.lists.size(), 2u);
    EXPECT_EQ(seen.lists[0], (Changes{{0x40FE, 4, 0}}));
    std::uint8_t state = 0;
    // State 64 marks memory nobody has written. Finding it here proves that the dropped tail did
    // not spill over into the memory outside the region.
    EXPECT_EQ(cal.readValue({0x4100, 4, 0}, &state), 0u) << "the byte after the block";
    EXPECT_EQ(state, 64);
}

TEST(CalibrationModelTest, MemoryOutsideTheRegionsComesInPages)
{
    Calibration cal(modelDefinition());
    std::uint8_t state = 0;
    EXPECT_EQ(cal.readValue({0x20000, 4, 0}, &state), 0u);
    EXPECT_EQ(state, 64);
    // A region the definition lacks is served the same way.
    EXPECT_EQ(cal.readValue({0x6000, 2, 0}, &state), 0u);
    EXPECT_EQ(state, 64);

    Recorder seen(cal);
    const std::uint32_t revision = cal.revision();
    // Across a page boundary; state 31 clears only the uninitialised bit.
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    // The write covers 0x20FFE to 0x21001, two bytes on either side of 0x21000. The old state 64
    // becomes 0 because writing makes the bytes initialised, even when the caller asks to keep
    // states.
    ASSERT_TRUE(cal.writeBytes({0x20FFE, 4, 0}, bytes, 31, 0));
    std::uint8_t data[4] = {}, states[4] = {};
    ASSERT_TRUE(cal.readBytes({0x20FFE, 4, 0}, data, states));
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>(states, states + 4), (std::vector<std::uint8_t>(4, 0)));
    EXPECT_EQ(cal.readValue({0x20FFE, 4, 0}, &state), 0x04030201u);
    EXPECT_EQ(state, 0);
    // A single state is stored as given; the extension keys the pages.
    ASSERT_TRUE(cal.writeBytes({0x20FFE, 1, 1}, bytes, 0x25, 0));
    cal.readBytes({0x20FFE, 1, 1}, data, states);
    EXPECT_EQ(states[0], 0x25);
    EXPECT_EQ(cal.readValue({0x20FFF, 1, 1}, &state), 0u);
    EXPECT_EQ(state, 64);

    EXPECT_EQ(seen.events,
              (std::vector<std::string>{"volatile:1", "changed:1", "volatile:1", "changed:1"}));
    EXPECT_EQ(cal.revision(), revision) << "volatile changes keep the revision";
    // Ranges that run past the address space are refused.
    EXPECT_FALSE(cal.writeBytes({0xFFFFFFFE, 4, 0}, bytes, 0, 0));
    EXPECT_FALSE(cal.readBytes({0xFFFFFFFE, 4, 0}, data));
}

TEST(CalibrationModelTest, ReadingMemoryNobodyWroteKeepsNoPages)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The two conditions are nested because a preprocessor that lacks __has_feature could not parse a
// call to it in the same #if, even behind a defined() test.
#define KORR_TEST_ALLOCATOR_STATS 1
#endif
#endif
#if defined(KORR_TEST_ALLOCATOR_STATS)
    // A comparison reads every byte of a region the unit does not have; the
    // reads must not leave pages behind, or a large region costs its size.
    Calibration cal(modelDefinition());
    constexpr std::uint32_t kSize = 64u << 20;
    // Both buffers of 64 MiB exist before the first measurement, so they do not count towards the
    // growth. They are filled with 0xAA and 0, values the read must replace with 0 and the
    // uninitialised state, so a read that left them untouched would be noticed.
    std::vector<std::uint8_t> data(kSize, 0xAA), states(kSize, 0);
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    ASSERT_TRUE(cal.readBytes({0x10000000, kSize, 0}, data.data(), states.data()));
    const std::size_t after = __sanitizer_get_current_allocated_bytes();
    // Allows 1 MiB of incidental allocation, far below the 64 MiB that keeping a copy of the range
    // would cost.
    EXPECT_LT(after, before + (1u << 20));
    EXPECT_EQ(data.front(), 0);
    EXPECT_EQ(data.back(), 0);
    EXPECT_EQ(states.back(), ICalibration::kStateUninitialised);
#else
    GTEST_SKIP() << "needs the sanitizer's allocator statistics";
#endif
}

TEST(CalibrationModelTest, ABatchIsAnnouncedOnce)
{
    Calibration cal(modelDefinition());
    Recorder seen(cal);
    const std::uint32_t revision = cal.revision();
    // retain and release nest. After two retains the first release stays silent, and the second,
    // which brings the count back to zero, sends the collected changes.
    cal.retain();
    cal.retain();
    for (std::uint8_t i = 0; i < 10; ++i)
        ASSERT_TRUE(cal.writeBytes({0x4000u + i, 1, 0}, &i, 1, 0));
    const std::uint8_t live = 5;
    ASSERT_TRUE(cal.writeBytes({0x8000, 1, 0}, &live, 1, 0));
    cal.release();
    EXPECT_TRUE(seen.events.empty());
    cal.release();
    // Adjacent one-byte writes are not merged, hence ten entries. Calibration changes go out ahead
    // of volatile ones, each group followed by its own "changed", and the revision rises once for
    // the whole batch.
    EXPECT_EQ(seen.events,
              (std::vector<std::string>{"cal:10", "changed:10", "volatile:1", "changed:1"}));
    EXPECT_EQ(cal.revision(), revision + 1);
}

// After a batch the runtime functions apply it; the objects whose enabled
// flag changed go out as one more batch.
TEST(CalibrationModelTest, TheRuntimeFunctionsFollowEachBatch)
{
    auto vdf = modelDefinition();
    for (const auto& [name, address] :
         {std::pair<const char*, std::uint32_t>{"Feature", 0x4000}, {"Child", 0x4001}}) {
        vellora::Option* option = vdf->createOption();
        option->setName(name);
        option->setDataType(11);
        option->setAddress(address, 1);
    }
    // The definition was already finished once by modelDefinition; it is finished again after the
    // options have been added and before the calibration is built on it.
    vdf->finishLoading();
    Calibration cal(*vdf);
    // The function ties Child to Feature: once Feature is enabled, Child is switched on as well.
    // The sources are set first and the extension is then rebuilt from them.
    cal.setExtensionSources({vellora::ExtensionFileSource::restore(
        vellora::ExtensionFileSource::idForPath("/cal/f.korredx"),
        "{functions: {id: 'f', enable_if: {option: 'Feature'}, options: 'Child'}}",
        "/cal/f.korredx")});
    cal.rebuildExtension();
    vellora::Option* child = cal.vdf()->findOption("Child");
    ASSERT_EQ(child->optionSetting(), 0);

    Recorder seen(cal);
    const std::uint8_t on = 1;
    // One write to Feature at 0x4000 leads to two batches. The first pair of events is the
    // caller's own change, and the second is the runtime function setting Child's byte at 0x4001,
    // so lists[0] and lists[2] hold the two calibration changes.
    ASSERT_TRUE(cal.writeBytes({0x4000, 1, 0}, &on, 0, 0));
    EXPECT_EQ(child->optionSetting(), 1);
    ASSERT_EQ(seen.events, (std::vector<std::string>{"cal:1", "changed:1", "cal:1", "changed:1"}));
    EXPECT_EQ(seen.lists[0], (Changes{{0x4000, 1, 0}}));
    EXPECT_EQ(seen.lists[2], (Changes{{0x4001, 1, 0}}));
}

TEST(CalibrationModelTest, DataHashCoversTheDataBlocks)
{
    Calibration cal(modelDefinition());
    // 0x100 zero bytes of the data region, plus the live region's 0x10.
    const std::string zeros = "5341e6b2646979a70e57653007a1f310169421ec9bdd9f1a5648f75ade005af1";
    std::vector<std::uint8_t> all(0x110, 0);
    // The hash is text: a 32-byte SHA-256 digest written as 64 hexadecimal digits.
    EXPECT_EQ(cal.getCalDataHash().length(), 64u);
    const korr::String first = cal.getCalDataHash();
    // Only data changes clear it: states and extra memory do not count.
    const std::uint8_t zero = 0, one = 1;
    // Writes the zero that is already there with a new state, and then a byte outside the regions.
    // Neither may move the hash.
    cal.writeBytes({0x4000, 1, 0}, &zero, 3, 0);
    cal.writeBytes({0x20000, 1, 0}, &one, 3, 0);
    EXPECT_EQ(cal.getCalDataHash(), first);
    cal.writeBytes({0x4000, 1, 0}, &one, 3, 0);
    EXPECT_NE(cal.getCalDataHash(), first);
    // Putting the zero back restores the first hash, so it depends on the present content and not
    // on the number or order of writes.
    cal.writeBytes({0x4000, 1, 0}, &zero, 3, 0);
    EXPECT_EQ(cal.getCalDataHash(), first);
}

TEST(CalibrationModelTest, DataHashOfOneRegionIsItsSha256)
{
    // With a single region, the image hash equals the plain SHA-256 of its 0x100 zero bytes; no
    // name, address or length is mixed in.
    vellora::Vdf vdf;
    vellora::Region* region = vdf.createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x100);
    region->setPresent(true);
    vdf.finishLoading();
    Calibration cal(vdf);
    EXPECT_EQ(cal.getCalDataHash().toUtf8(),
              "5341e6b2646979a70e57653007a1f310169421ec9bdd9f1a5648f75ade005af1");
}

TEST(CalibrationModelTest, TextsSettingsAndTargets)
{
    auto vdf = modelDefinition();
    // The first entry repeats the list's own name and the keys and values follow in pairs, so B
    // pairs with "2".
    vdf->stringList("SYSTEM_CONSTANTS") = {"SYSTEM_CONSTANTS", "A", "1", "B", "2"};
    Calibration cal(vdf);
    EXPECT_EQ(cal.systemConstant("B"), korr::String("2"));

    int details = 0;
    cal.detailsChanged.connect([&](ICalibration*) { ++details; });
    Recorder seen(cal);
    const std::uint32_t revision = cal.revision();

    EXPECT_TRUE(cal.setValueForKey("KEY", korr::Variant(korr::String("x"))));
    // Setting an equal value answers false and emits nothing, so the first call accounts for the
    // single detailsChanged counted below.
    EXPECT_FALSE(cal.setValueForKey("KEY", korr::Variant(korr::String("x"))));
    EXPECT_EQ(cal.valueForKey("KEY"), korr::Variant(korr::String("x")));
    cal.clearValueForKey("KEY");
    EXPECT_TRUE(cal.valueForKey("KEY").isEmpty());
    EXPECT_EQ(details, 1) << "clearValueForKey emits nothing";

    // Once a value is set under this key, look-ups follow the definition's replaced list: A gives
    // "3", not the text "y", and B, no longer listed, gives nullopt.
    vdf->stringList("SYSTEM_CONSTANTS") = {"SYSTEM_CONSTANTS", "A", "3"};
    EXPECT_TRUE(cal.setValueForKey("SYSTEM_CONSTANTS", korr::Variant(korr::String("y"))));
    EXPECT_EQ(cal.systemConstant("A"), korr::String("3"));
    EXPECT_EQ(cal.systemConstant("B"), std::nullopt);

    EXPECT_TRUE(cal.setNotes("n"));
    EXPECT_TRUE(cal.setNotes("n"));
    // The three signals come from KEY, SYSTEM_CONSTANTS and the first setNotes. Repeating the same
    // notes answers true, unlike setValueForKey, but adds no signal.
    EXPECT_EQ(details, 3);

    cal.setDescription("d");
    cal.setDescription("d");
    // The description counts as a calibration change without any address range, so the list is
    // empty and listeners must cope with zero entries. The second, equal description is ignored.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"cal:0", "changed:0"}));
    EXPECT_EQ(cal.revision(), revision + 1);

    cal.setTarget("k1", "v1");
    cal.setTarget("k2", "v2");
    // Replacing the value of k1 keeps its place at index 0. The equal value on the next line
    // changes nothing.
    cal.setTarget("k1", "v3");
    cal.setTarget("k1", "v3");
    ASSERT_EQ(cal.targetCount(), 2);
    EXPECT_EQ(cal.targetKey(0), korr::String("k1"));
    EXPECT_EQ(cal.targetValue(0), korr::String("v3"));
    EXPECT_EQ(cal.targetFor("k2"), korr::String("v2"));
    cal.removeTarget("nothing");
    cal.removeTarget("k2");
    cal.clearTargets();
    cal.clearTargets();
    EXPECT_EQ(cal.targetCount(), 0);
    // One step comes from the description, three from k1, k2 and the new value of k1, and two from
    // removing k2 and clearing the rest. An unknown key, an equal value or an already empty list
    // adds no step.
    EXPECT_EQ(cal.revision(), revision + 1 + 3 + 2);
}

// A calibration without settings refuses them with its own texts.
struct BareCalibration : ICalibration
{
    // No settings method is overridden here, so those calls reach the ICalibration base. The byte
    // access functions just answer false.
    vellora::Vdf* vdf() const override { return nullptr; }
    std::uint32_t changeCount() const override { return 1; }
    bool readBytes(const EcuDataRef&, std::uint8_t*, std::uint8_t*) const override { return false; }
    bool writeBytes(const EcuDataRef&, const std::uint8_t*, std::uint8_t, std::uint8_t) override
    {
        return false;
    }
};

TEST(CalibrationModelTest, TheBaseRefusesSettings)
{
    BareCalibration bare;
    EXPECT_EQ(message([&] { bare.setValueForKey("k", korr::Variant()); }),
              "ICalibration::setValueForKey Not implemented");
    EXPECT_EQ(message([&] { bare.valueForKey("k"); }), "ICalibration::valueForKey Not implemented");
    EXPECT_EQ(message([&] { bare.clearValueForKey("k"); }),
              "ICalibration::clearValueForKey Not implemented");
}

// What the attachments of the test went through, in order.
std::vector<std::string>& attachmentLog()
{
    // A function-local static lives as long as the process and is shared by all NotedAttachment
    // types, so a test has to clear it before relying on its contents.
    static std::vector<std::string> events;
    return events;
}

// Destroyed, it emits detailsChanged of its calibration, which must still
// be there.
template <char Name>
struct NotedAttachment
{
    // The calibration passes itself in when attachment<T>() builds the object. The Name parameter
    // makes otherwise equal classes distinct types, which is what attachments are keyed by.
    explicit NotedAttachment(ICalibration& owner) : calibration(owner)
    {
        attachmentLog().push_back(std::string("made ") + Name);
    }
    ~NotedAttachment()
    {
        // Uses the stored reference during destruction. If the calibration tore down its signals
        // before its attachments, this would touch a dead object.
        calibration.detailsChanged(&calibration);
        attachmentLog().push_back(std::string("gone ") + Name);
    }
    ICalibration& calibration;
};

TEST(CalibrationModelTest, AttachmentsAreOnePerTypeAndCalibration)
{
    using A = NotedAttachment<'a'>;
    using B = NotedAttachment<'b'>;
    attachmentLog().clear();
    int details = 0;
    {
        BareCalibration bare;
        bare.detailsChanged.connect([&](ICalibration*) { ++details; });
        A& a = bare.attachment<A>();
        EXPECT_EQ(&a.calibration, &bare);
        // Asking again for the same type returns the existing object, so callers may rely on a
        // stable address and no second "made a" is logged here.
        EXPECT_EQ(&bare.attachment<A>(), &a);
        bare.attachment<B>();

        // A copy starts without attachments and makes its own.
        BareCalibration copy(bare);
        A& copied = copy.attachment<A>();
        EXPECT_NE(&copied, &a);
        EXPECT_EQ(&copied.calibration, &copy);
        EXPECT_EQ(attachmentLog(), (std::vector<std::string>{"made a", "made b", "made a"}));
    }
    // Each calibration's attachments go with it, the latest first, while its
    // signals still work.
    EXPECT_EQ(attachmentLog(), (std::vector<std::string>{"made a", "made b", "made a", "gone a",
                                                         "gone b", "gone a"}));
    // Three attachments are destroyed and each emits once. The listener was connected to the
    // original before it was copied, and it also hears the emission from the copy's attachment.
    EXPECT_EQ(details, 3);
}

TEST(CalibrationModelTest, SetAllStatesAndMaskedWrites)
{
    Calibration cal(modelDefinition());
    Recorder seen(cal);
    const std::uint32_t revision = cal.revision();
    cal.setAllStates(0x81);
    EXPECT_EQ(cal.revision(), revision + 1);
    std::uint8_t state = 0;
    cal.readValue({0x40FF, 1, 0}, &state);
    EXPECT_EQ(state, 0x81);
    // The two entries match the two present regions; the absent one adds none. The live region is
    // reported through calChanged here, although data writes to it go out as volatile.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"cal:2", "changed:2"}));

    // A mask of 0 writes the whole value instead of nothing.
    ASSERT_TRUE(cal.writeMasked({0x4000, 2, 0}, 0x1234, 0, 0, 0));
    // Bits inside the mask come from the new value and the others stay: 0x1234 & 0xF00F is 0x1004,
    // 0xABCD & 0x0FF0 is 0x0BC0, and together they give 0x1BC4.
    ASSERT_TRUE(cal.writeMasked({0x4000, 2, 0}, 0xABCD, 0x0FF0, 0, 0));
    EXPECT_EQ(cal.readValue({0x4000, 2, 0}), 0x1BC4u);
    bool inRegion = true;
    // The baseline is kept apart from the working data and still reads 0 after both masked writes.
    // inRegion tells a real zero inside a region from an address that has no baseline.
    EXPECT_EQ(cal.readBaselineValue({0x4000, 2, 0}, &inRegion), 0u);
    EXPECT_TRUE(inRegion);
    cal.readBaselineValue({0x20000, 2, 0}, &inRegion);
    EXPECT_FALSE(inRegion);
}

TEST(CalibrationModelTest, ACloneOwnsItsDefinitionAndData)
{
    auto vdf = modelDefinition();
    Calibration cal(vdf);
    const std::uint8_t bytes[2] = {5, 6};
    cal.writeBytes({0x4000, 2, 0}, bytes, 3, 0);
    cal.writeBytes({0x20000, 2, 0}, bytes, 3, 0);
    cal.setFilePath("/tmp/a.cal");
    cal.setNotes("notes");
    std::unique_ptr<Calibration> copy = cal.clone();
    // The clone gets its own definition object, whose calibration() points back to the clone and
    // not to the source. Data, outside memory, notes and revision carry over, but the file path
    // does not, so the copy is not tied to the source's file.
    EXPECT_NE(copy->vdf(), cal.vdf());
    EXPECT_EQ(copy->vdf()->calibration(), copy.get());
    EXPECT_EQ(copy->getCalDataHash(), cal.getCalDataHash());
    EXPECT_TRUE(copy->filePath().empty());
    EXPECT_EQ(copy->notes(), korr::String("notes"));
    EXPECT_EQ(copy->readValue({0x20000, 2, 0}), 0x0605u);
    EXPECT_EQ(copy->revision(), cal.revision());
    EXPECT_TRUE(copy->sameData(cal));

    // This calibration is built on the same definition as cal but starts with its own data, so the
    // two differ until copyFrom brings the bytes across.
    Calibration other(vdf);
    EXPECT_FALSE(other.sameData(cal));
    ASSERT_TRUE(other.copyFrom(cal));
    EXPECT_TRUE(other.sameData(cal));

    bool gone = false;
    copy->destroyed.connect([&](ICalibration*) { gone = true; });
    copy.reset();
    EXPECT_TRUE(gone);
}

// A definition's axis counts are outside input: a log map of 10^10 cells
// keeps none instead of asking for them.
TEST(CalibrationModelTest, AnOversizedLogMapKeepsNoCells)
{
    auto vdf = modelDefinition();
    vellora::Map* base = vdf->createMap();
    base->setName("Huge");
    // 100000 times 100000 exceeds 32 bits and would wrap to 1,410,065,408, so the cell count needs
    // wider arithmetic before any limit is applied. With no cells kept, even cell 0, 0 is refused
    // for writing and reading.
    base->axisObject(0).setCount(100000);
    base->axisObject(1).setCount(100000);
    vellora::LogMap* logMap = vdf->createLogMap();
    logMap->setName("LM");
    logMap->setBaseMap(base);
    vdf->finishLoading();
    Calibration cal(vdf);
    EXPECT_FALSE(cal.setLogMapCell(*logMap, 0, 0, 1.5f, 4, 0));
    float value = 0;
    float count = 0.0f;
    EXPECT_FALSE(cal.logMapCell(*logMap, 0, 0, value, count));
}

TEST(CalibrationModelTest, LogMapStores)
{
    auto vdf = modelDefinition();
    vellora::Map* base = vdf->createMap();
    base->setName("Base");
    // The counts of 4 and 3 allow first indices 0 to 3 and second indices 0 to 2. Cell 3, 2 is
    // thus the last one, and 4, 0 lies just outside.
    base->axisObject(0).setCount(4);
    base->axisObject(1).setCount(3);
    vellora::Parameter* logged = vdf->createParameter();
    logged->setName("Logged");
    logged->setDataType(11);
    vellora::LogMap* logMap = vdf->createLogMap();
    logMap->setName("LM");
    logMap->setBaseMap(base);
    logMap->setLoggedParameter(logged);
    vellora::Map* same = vdf->createMap();
    same->setName("Same");
    same->axisObject(0).setCount(4);
    same->axisObject(1).setCount(3);
    vellora::LogMap* mapped = vdf->createLogMap();
    mapped->setName("Mapped");
    mapped->setBaseMap(base);
    mapped->target();
    mapped->setAttribute("target_map", "Same");
    vdf->finishLoading();
    Calibration cal(vdf);

    // A log map whose target is mapped onto another object keeps no targets.
    ASSERT_NE(mapped->target().targetMap(), nullptr);
    vellora::Var any;
    EXPECT_EQ(message([&] { cal.getLogMapTarget(*mapped, 0, 0, any); }),
              "getLogMapTarget not supported for mapped logmaps");
    EXPECT_EQ(message([&] { cal.setLogMapTarget(*mapped, 0, 0, any); }),
              "setLogMapTarget not supported for mapped logmaps");

    // A one-byte logged type becomes signed 16-bit, two bytes per element.
    ASSERT_EQ(logged->rawType(&cal) & 0x3F, 1u);
    const auto [type, size] = cal.logMapTargetType(*logMap);
    EXPECT_EQ(type, 130u);
    EXPECT_EQ(size, 2u);

    std::vector<std::tuple<int, int>> cells;
    cal.logMapChanged.connect(
        [&](vellora::LogMap*, int row, int column) { cells.emplace_back(row, column); });
    EXPECT_TRUE(cal.setLogMapCell(*logMap, 3, 2, 1.5f, 4, 0x81));
    EXPECT_FALSE(cal.setLogMapCell(*logMap, 4, 0, 1.5f, 4, 0)) << "outside the cells";
    float value = 0;
    float count = 0.0f;
    std::uint8_t state = 0;
    ASSERT_TRUE(cal.logMapCell(*logMap, 3, 2, value, count, &state));
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(state, 0x81);
    {
        const Calibration::LockSwitchScope on(true);
        // The cell was stored with state 0x81, whose bit 7 is the lock. Unlike writeBytes, which
        // skips locked bytes and answers true, a refused cell answers false.
        EXPECT_FALSE(cal.setLogMapCell(*logMap, 3, 2, 2.0f, 1, 0)) << "locked cell";
    }
    // Two bytes per element keep the low half of 0x31234, and the value read back carries the
    // store's own type code 130 instead of the 0x84 that was passed in.
    EXPECT_TRUE(cal.setLogMapTarget(*logMap, 1, 1, vellora::Var(0x31234, 0x84)));
    vellora::Var target;
    ASSERT_TRUE(cal.getLogMapTarget(*logMap, 1, 1, target));
    EXPECT_EQ(target.payload(), 0x1234u) << "two bytes per element";
    EXPECT_EQ(target.code(), 130u);
    // A floating value is the number, rounded and held to the element's
    // type, not the low bytes of its bits.
    const struct
    {
        vellora::Var value;
        std::int64_t stored;
    } floating[] = {
        {vellora::Var::ofDouble(14.7), 15},
        {vellora::Var::ofDouble(-2.5), -3},
        {vellora::Var::ofFloat(3.49f), 3},
        {vellora::Var::ofDouble(1e6), 32767},
        {vellora::Var::ofDouble(-1e6), -32768},
        {vellora::Var::ofDouble(std::numeric_limits<double>::quiet_NaN()), 0},
    };
    // Halves round away from zero, so -2.5 gives -3; 1e6 and -1e6 stop at the 16-bit limits; and
    // not-a-number becomes 0. The payload comes back as an unsigned pattern, hence the cast to a
    // signed 16-bit value before comparing.
    for (const auto& c : floating) {
        SCOPED_TRACE(c.value.toString().toUtf8());
        EXPECT_TRUE(cal.setLogMapTarget(*logMap, 1, 1, c.value));
        ASSERT_TRUE(cal.getLogMapTarget(*logMap, 1, 1, target));
        EXPECT_EQ(std::int16_t(target.payload()), c.stored);
    }
    EXPECT_TRUE(cal.setLogMapMod(*logMap, 0, 0, -7));
    std::int32_t mod = 0;
    ASSERT_TRUE(cal.logMapMod(*logMap, 0, 0, mod));
    EXPECT_EQ(mod, -7);
    cal.setAllStates(0);
    // Every log map with a store is announced whole.
    std::vector<std::tuple<int, int>> announced(2 + std::size(floating), {1, 1});
    announced.front() = {3, 2};
    announced.insert(announced.end(), {{0, 0}, {-1, -1}, {-1, -1}});
    EXPECT_EQ(cells, announced);
}

TEST(CalibrationModelTest, ChecksumsAreVerifiedAndUpdated)
{
    vellora::Vdf vdf;
    vellora::Region* sum = vdf.createRegion();
    sum->setName("SUM");
    sum->setRange(0x1000, 0x10);
    sum->setPresent(true);
    // 16-bit words, most significant byte first.
    sum->setChecksum({vellora::Region::ChecksumKind::Sum, 2, vellora::EndianMode::BigEndian});
    vellora::Region* plain = vdf.createRegion();
    plain->setName("PLAIN");
    plain->setRange(0x2000, 0x10);
    plain->setPresent(true);
    vdf.finishLoading();
    Calibration cal(vdf);
    // An all-zero image holds a zero sum.
    EXPECT_TRUE(cal.verifyChecksums());
    const std::uint8_t bytes[4] = {0x01, 0x02, 0x03, 0x04};
    ASSERT_TRUE(cal.writeBytes({0x1000, 4, 0}, bytes, 0, 0));
    EXPECT_FALSE(cal.verifyChecksums());
    std::int64_t value = 0;
    // The words 0x0102 and 0x0304 add up to 0x0406, and the remaining words are zero.
    ASSERT_TRUE(cal.computeChecksum(0, value));
    EXPECT_EQ(value, 0x0406);
    cal.updateChecksums();
    EXPECT_TRUE(cal.verifyChecksums());
    // The sum occupies the last word of the region, 0x100E and 0x100F. Its bytes 04 06 read as
    // 0x0604 because readValue is least significant byte first. That word stays out of its own
    // sum; otherwise the total would become 0x080C and verification would fail after the update.
    EXPECT_EQ(cal.readValue({0x100E, 2, 0}), 0x0604u) << "stored most significant byte first";
    EXPECT_FALSE(cal.computeChecksum(1, value)) << "a region without a checksum";
    EXPECT_FALSE(cal.computeChecksum(7, value)) << "a bad region index";
    // A failed computation leaves -1 in the result instead of the earlier sum.
    EXPECT_EQ(value, -1);
}

struct SnoopLog : vellora::IAddrSnoop
{
    // Notes the start address of the range but not its length, so a read of several bytes counts
    // as one entry.
    void snoop(const EcuDataRef& range, bool inRegion) override
    {
        seen.emplace_back(range.address, inRegion);
    }
    std::vector<std::pair<std::uint32_t, bool>> seen;
};

// A run of a map's elements reads what each element reads: across the end
// of its region's block, across a region listed earlier in the table that
// lies inside the block, with and without snoopers (which hear of each
// element's read then).
TEST(CalibrationModelTest, RunsOfElementsReadAsTheirElements)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    struct RegionRow
    {
        const char* name;
        std::uint32_t start, size;
    };
    // INNER covers 0x4020 to 0x4027 inside CAL and comes first in the table. CAL ends at 0x4040,
    // and the gap up to NEXT at 0x4050 belongs to no region.
    for (const RegionRow& row : {RegionRow{"INNER", 0x4020, 0x08}, RegionRow{"CAL", 0x4000, 0x40},
                                 RegionRow{"NEXT", 0x4050, 0x40}}) {
        vellora::Region* region = vdf->createRegion();
        region->setName(row.name);
        region->setRange(row.start, row.size);
        region->setPresent(true);
    }
    vdf->finishLoading();
    Calibration cal(vdf);
    for (std::uint32_t a = 0x4000; a < 0x4090; ++a) {
        // 13 is odd, so the 0x90 addresses all get different bytes and a read from the wrong place
        // shows up. States cycle through 0, 1 and 2. Writing byte by byte lets each address reach
        // whatever memory serves it.
        const std::uint8_t byte = std::uint8_t(a * 13 + 5);
        cal.writeBytes({a, 1, 0}, &byte, std::uint8_t(a % 3), 0);
    }
    for (std::uint32_t dataType : {11u, 7u}) {
        vellora::Map* map = vdf->createMap();
        map->setDataType(dataType);
        // The 48 elements span 0x4000 to 0x402F at one byte each, which crosses INNER. At two
        // bytes each they reach 0x405F, which also crosses the end of CAL, the gap and the start
        // of NEXT.
        map->setAddress(0x4000, dataType == 11 ? 1 : 2, dataType == 11 ? 0 : 1);
        map->axisObject(0).setCount(16);
        map->axisObject(1).setCount(3);
        for (bool snooping : {false, true}) {
            SnoopLog snoop;
            if (snooping)
                cal.addAddrSnoop(&snoop);
            std::vector<vellora::Var> raws(48);
            // 0xEE matches none of the states written above, so a status the run failed to fill in
            // stands out.
            std::vector<std::uint8_t> statuses(48, 0xEE);
            map->getRaws(0, 48, raws.data(), statuses.data(), &cal);
            // Taken before the loop, because the single reads below are heard as well: 48 from the
            // run plus 48 from the loop make the 96 expected in total.
            const std::size_t heardOfRun = snoop.seen.size();
            for (int i = 0; i < 48; ++i) {
                std::uint8_t status = 0xEE;
                const vellora::Var raw = map->getRaw(i, &status, &cal);
                EXPECT_TRUE(raws[std::size_t(i)].isIdentical(raw))
                    << "type " << dataType << " element " << i;
                EXPECT_EQ(statuses[std::size_t(i)], status)
                    << "type " << dataType << " element " << i;
            }
            if (snooping) {
                EXPECT_EQ(heardOfRun, 48u);
                EXPECT_EQ(snoop.seen.size(), 96u);
                // The snooper lives in this loop pass while the calibration holds its address, so
                // it must be unregistered before it goes out of scope.
                cal.removeAddrSnoop(&snoop);
            }
        }
    }
}

TEST(CalibrationModelTest, SnoopersAndWholeAnnouncements)
{
    Calibration cal(modelDefinition());
    SnoopLog snoop;
    cal.addAddrSnoop(&snoop);
    // Registering the same snooper twice has no further effect: each read is recorded once, and a
    // single removal is enough to silence it.
    cal.addAddrSnoop(&snoop);
    cal.readValue({0x4000, 2, 0});
    cal.readValue({0x6000, 2, 0});
    // The objects' element reads are heard of too.
    std::uint8_t bytes[2] = {};
    cal.readBytes({0x4010, 2, 0}, bytes, nullptr);
    cal.readBytes({0x6010, 2, 0}, bytes, nullptr);
    cal.removeAddrSnoop(&snoop);
    cal.readValue({0x4000, 2, 0});
    cal.readBytes({0x4010, 2, 0}, bytes, nullptr);
    EXPECT_EQ(snoop.seen, (std::vector<std::pair<std::uint32_t, bool>>{
                              {0x4000, true}, {0x6000, false}, {0x4010, true}, {0x6010, false}}));

    // Every data region goes out as one calibration change; the live region
    // and the absent one do not count.
    Recorder seen(cal);
    cal.notifyAllChanged();
    ASSERT_EQ(seen.events, (std::vector<std::string>{"cal:1", "changed:1"}));
    EXPECT_EQ(seen.lists[0], (Changes{{0x4000, 0x100, 0}}));

    // The settings interface reaches the file settings.
    korr::ISettings& settings = cal;
    EXPECT_TRUE(settings.setValue("K", korr::Variant(korr::String("v"))));
    EXPECT_EQ(settings.value("K"), korr::Variant(korr::String("v")));
    EXPECT_EQ(settings.value("missing", korr::Variant(korr::String("d"))),
              korr::Variant(korr::String("d")));
    settings.remove("K");
    EXPECT_TRUE(cal.valueForKey("K").isEmpty());
}

} // namespace calibration_model_test
