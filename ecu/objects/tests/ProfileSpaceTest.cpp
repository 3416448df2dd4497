#include "ecu/objects/ProfileSpace.h"

#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/PinNames.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "platform/zephrin5/Zephrin5.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using vellora::ProfileSpace;
using Bytes = std::vector<std::uint8_t>;

// Writes a profile-space store the way the calibration store lays it out.
struct StoreWriter
{
    StoreWriter() : session(ZP5_newSession()) { ZP5_addRefCount(session); }
    ~StoreWriter() { ZP5_remRefCount(session); }
    ZP5_Item* root() { return ZP5_getRoot(session); }
    ZP5_Item* child(ZP5_Item* parent, std::uint16_t tid)
    {
        ZP5_appendItems(parent, tid, 1);
        return ZP5_getItem(parent, tid, ZP5_INDEX_LAST);
    }
    void identity(const char* name, const char* version, const char* json = nullptr)
    {
        ZP5_setUtf8(root(), 1002, name);
        ZP5_setValue(root(), 1003, version, 5);
        if (json)
            ZP5_setUtf8(root(), 1135, json);
    }
    // The name chain 208 -> 138 -> 135 and the profile names below 138.
    void profiles(const std::string& name, std::uint32_t count, bool utf8,
                  const std::vector<std::string>& names)
    {
        ZP5_Item* group = child(root(), 208);
        ZP5_Item* list = child(group, 138);
        ZP5_Item* data = child(list, 135);
        ZP5_setValue(data, 1066, &count, 4);
        const std::uint8_t flag = utf8 ? 1 : 0;
        ZP5_setValue(data, 6053, &flag, 1);
        ZP5_setValue(data, 1063, name.data(), name.size());
        ZP5_appendItems(group, 208, std::uint32_t(names.size()));
        for (const auto& n : names)
            ZP5_setUtf8(child(list, 208), 1002, n.c_str());
    }
    void region(const Bytes& bytes)
    {
        ZP5_Item* data = child(child(root(), 146), 135);
        const std::uint32_t count = std::uint32_t(bytes.size());
        ZP5_setValue(data, 1066, &count, 4);
        ZP5_setValue(data, 1063, bytes.data(), bytes.size());
    }
    korr::String save(const std::filesystem::path& path)
    {
        const std::u16string wide = korr::String(path.wstring()).toUtf16();
        ZP5_IoOptions options{};
        options.flags = ZP5_IO_PATH;
        options.path = wide.c_str();
        EXPECT_EQ(ZP5_save(session, &options), ZP5_OK);
        return korr::String(path.wstring());
    }
    ZP5_Session* session;
};

// Pin names that record the calibration they were asked for.
struct RecordingPinNames : vellora::PinNames
{
    korr::String textOf(std::int32_t) const override { return "pin"; }
    std::int32_t idOf(const korr::String&) const override { return 0; }
};

vellora::ICalibration* askedForPins = nullptr;

vellora::PinNames& recordingPinNames(vellora::ICalibration& calibration, vellora::PinKind)
{
    static RecordingPinNames names;
    askedForPins = &calibration;
    return names;
}

struct ProfileSpaceFixture : ::testing::Test
{
    ProfileSpaceFixture()
    {
        vdf = std::make_shared<vellora::Vdf>();
        vdf->setName("KX9");
        vdf->setIdentity(vellora::EcuIdentity::legacy("KX9", "1.02"));
        vdf->createProfile()->setName("Race");
        vdf->createProfile()->setName("Rain");
        vdf->createRegion()->setRange(0x4000, 8);
        lookup = [this](const vellora::EcuIdentityList& ids) {
            asked = ids;
            for (const auto& id : ids)
                if (id.matches(vdf->identity()))
                    return vdf;
            return std::shared_ptr<vellora::Vdf>();
        };
        factory = [this](const std::shared_ptr<vellora::Vdf>& v) {
            auto cal = std::make_shared<vellora::test::MemoryCalibration>(0, 16, v.get());
            cal->setRegionBlocks({8});
            if (namedPins)
                cal->attachment<vellora::PinNameSource>().lookup = &recordingPinNames;
            made = cal;
            return cal;
        };
    }
    // What the profile spaces are made with: the lookup finds the fixture's
    // definition (noting what it was asked), the factory makes in-memory
    // calibrations of 8 bytes.
    vellora::DefinitionLookup lookup;
    vellora::CalibrationFactory factory;
    korr::testing::TempDir dir;
    std::shared_ptr<vellora::Vdf> vdf;
    vellora::EcuIdentityList asked;
    std::weak_ptr<vellora::test::MemoryCalibration> made;
    // Whether the calibrations made name their pins.
    bool namedPins = false;
};

TEST_F(ProfileSpaceFixture, LoadsNameProfilesAndRegionData)
{
    StoreWriter store;
    store.identity("KX9", "1.02\0");
    store.profiles("Wet set", 7, false, {"Rain", "__GLOBAL_PROFILE__", "Snow"});
    store.region({1, 2, 3, 4});
    ProfileSpace space(lookup, factory);
    ASSERT_TRUE(space.load(store.save(dir / "p.cal")));
    // The identity of the 8- and 5-character texts, blank-padded.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].name(), "KX9     ");
    EXPECT_EQ(space.name(), "Wet set");
    EXPECT_EQ(space.profiles(), (std::vector<std::int32_t>{1, -1}));
    EXPECT_EQ(space.messages(), (std::vector<korr::String>{
                                    korr::String("\"Snow\" Profile does not appear to exist")}));
    EXPECT_EQ(vdf->calibration(), &space);
    EXPECT_EQ(space.vdf(), vdf.get());
    auto cal = made.lock();
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->regionBlock(0), (Bytes{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(space.getCalDataHash(), "hash");
    EXPECT_EQ(space.dataSize(), 8u);
    EXPECT_NE(space.changeCount(), 0u);
}

TEST_F(ProfileSpaceFixture, TheIdentityTextWinsAndNamesAreCutToTheirCount)
{
    StoreWriter store;
    store.identity("OTHER", "9.99\0", R"({"Name":"KX9","Version":"1.02"})");
    store.profiles("\xC3\xA9t\xC3\xA9 long name", 7, true, {});
    ProfileSpace space(lookup, factory);
    ASSERT_TRUE(space.load(store.save(dir / "p.cal")));
    EXPECT_EQ(space.name(), korr::String(L"\u00e9t\u00e9 l"));
}

TEST_F(ProfileSpaceFixture, RefusesFilesItCannotServe)
{
    // No definition for the identity.
    StoreWriter other;
    other.identity("NOPE", "1.00\0");
    ProfileSpace space(lookup, factory);
    EXPECT_FALSE(space.load(other.save(dir / "o.cal")));
    EXPECT_EQ(vdf->calibration(), nullptr);

    // Region data longer than the region: refused, nothing changes.
    StoreWriter big;
    big.identity("KX9", "1.02\0");
    big.region(Bytes(9, 0xAA));
    EXPECT_FALSE(space.load(big.save(dir / "b.cal")));
    EXPECT_EQ(space.messages().size(), 1u);
    EXPECT_EQ(vdf->calibration(), nullptr);
    EXPECT_FALSE(space.calibration());

    EXPECT_FALSE(space.load(korr::String((dir / "missing.cal").wstring())));
}

TEST_F(ProfileSpaceFixture, ForwardsOnlyWhileTheCalibrationLives)
{
    StoreWriter store;
    store.identity("KX9", "1.02\0");
    ProfileSpace space(lookup, factory);
    ASSERT_TRUE(space.load(store.save(dir / "p.cal")));
    EXPECT_EQ(space.getCalDataHash(), "hash");
    space.releaseCalibration();
    EXPECT_FALSE(made.lock());
    EXPECT_EQ(space.getCalDataHash(), "");
    EXPECT_EQ(space.changeCount(), 0u);
    EXPECT_EQ(space.dataSize(), 0u);
    std::uint8_t byte = 0;
    EXPECT_FALSE(space.readBytes({0x4000, 1, 0}, &byte));
}

// The profile space names pins as the calibration it loaded does, asking
// for its own names.
TEST_F(ProfileSpaceFixture, NamesPinsAsTheLoadedCalibrationDoes)
{
    StoreWriter store;
    store.identity("KX9", "1.02\0");
    const korr::String path = store.save(dir / "p.cal");
    ProfileSpace unnamed(lookup, factory);
    ASSERT_TRUE(unnamed.load(path));
    EXPECT_EQ(vellora::pinNames(unnamed, vellora::PinKind::OutputPin), nullptr);

    namedPins = true;
    ProfileSpace space(lookup, factory);
    ASSERT_TRUE(space.load(path));
    vellora::PinNames* names = vellora::pinNames(space, vellora::PinKind::OutputPin);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->textOf(5), "pin");
    EXPECT_EQ(askedForPins, &space);
}

TEST_F(ProfileSpaceFixture, StoreImagesInMemoryLoadAsFilesDo)
{
    StoreWriter store;
    store.identity("KX9", "1.02\0");
    store.profiles("Dry", 3, false, {"Race"});
    const std::string image = korr::readTextFile(store.save(dir / "p.cal"));
    ProfileSpace space(lookup, factory);
    ASSERT_TRUE(space.loadImage(reinterpret_cast<const std::uint8_t*>(image.data()), image.size(),
                                "memory.cal"));
    EXPECT_EQ(space.name(), "Dry");
    EXPECT_EQ(space.profiles(), std::vector<std::int32_t>{0});
    EXPECT_EQ(space.path(), "memory.cal");

    // Bytes that are no store: false, and the profile space is empty again.
    const std::string damaged = image.substr(0, image.size() / 2);
    EXPECT_FALSE(space.loadImage(reinterpret_cast<const std::uint8_t*>(damaged.data()),
                                 damaged.size(), "cut.cal"));
    EXPECT_FALSE(space.calibration());
    EXPECT_EQ(space.name(), "");
}

TEST(ProfileSpaceIndex, GlobalKnownAndUnknownProfiles)
{
    vellora::Vdf vdf;
    vdf.createProfile()->setName("Race");
    EXPECT_EQ(ProfileSpace::profileIndex(vdf, "__GLOBAL_PROFILE__"), -1);
    EXPECT_EQ(ProfileSpace::profileIndex(vdf, "Race"), 0);
    EXPECT_EQ(ProfileSpace::profileIndex(vdf, "race"), -3);
}

} // namespace
