/*
 * Covers reading conversion templates, listing and choosing them, and running them on a
 * calibration. The fixture holds two definitions of different sizes and a CvtBuilder that names
 * them. A typical test adds records to the builder, writes a file, loads it through a lookup over
 * the two definitions and executes it on a calibration with known values, then compares raw
 * elements of the returned calibration. Prompts are replaced by a recorder, so choices are preset
 * and messages can be inspected. Loading has to precede executing, as an unloaded conversion
 * returns null.
 */
#include "app/conversion/ConversionTemplate.h"
#include "app/conversion/ConversionTemplateModel.h"
#include "app/conversion/tests/ConversionTemplateBuilder.h"

#include "core/foundation/base/Logger.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace txcore {
namespace {

using test::CvtBuilder;
using test::CvtRecord;
using vellora::Calibration;
using vellora::EcuIdentity;
using vellora::Var;
using vellora::Vdf;

// A definition of u16 options (scaled by `scale`) from 0x4000, u8 tables
// from 0x4040 and u8 maps (rows x columns) from 0x4080 in one region.
std::shared_ptr<Vdf> makeTemplateVdf(const char* name, const char* version, int options,
                                     double scale, std::vector<int> tables,
                                     std::vector<std::pair<int, int>> maps)
{
    auto vdf = std::make_shared<Vdf>();
    vdf->setName(name);
    vdf->setIdentity(EcuIdentity::legacy(name, version));
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setKind(0);
    region->setPresent(true);
    // The region ends at 0x4100, which leaves room for 32 options, 4 tables and 4 maps at these
    // strides. A table may have 16 elements and a map 32 before it meets its neighbour.
    region->setRange(0x4000, 0x100);
    for (int i = 0; i < options; ++i) {
        vellora::Option* o = vdf->createOption();
        o->setName(korr::String("O") + korr::String(std::to_wstring(i)));
        o->setAddress(0x4000 + 2 * i, 2);
        o->setDataType(7);
        // A physical value is the raw value times the scale: with 0.5 a physical 20 is stored as
        // raw 40. Tables and maps get no scale, so their raw and physical values agree in these
        // tests.
        o->setScale(Var::ofDouble(scale));
    }
    for (std::size_t t = 0; t < tables.size(); ++t) {
        vellora::Table* table = vdf->createTable();
        table->setName(korr::String("T") + korr::String(std::to_wstring(t)));
        table->setAddress(0x4040 + 0x10 * t, 1);
        table->setDataType(11);
        table->xAxis().setCount(tables[t]);
    }
    for (std::size_t m = 0; m < maps.size(); ++m) {
        vellora::Map* map = vdf->createMap();
        map->setName(korr::String("M") + korr::String(std::to_wstring(m)));
        map->setAddress(0x4080 + 0x20 * m, 1);
        map->setDataType(11);
        map->axisObject(0).setCount(maps[m].first);
        map->axisObject(1).setCount(maps[m].second);
    }
    vdf->finishLoading();
    return vdf;
}

// The values used here are small integers, which a double holds exactly, so the tests can compare
// them for equality.
double rawOf(vellora::MetaObject* object, int element, Calibration& cal)
{
    return object->getRaw(element, nullptr, &cal).toDouble();
}

// Returns void because ASSERT_TRUE needs a void function. A failure ends only this helper; the
// calling test runs on and is reported as failed.
void setRawOf(vellora::MetaObject* object, int element, Calibration& cal, std::uint32_t value)
{
    ASSERT_TRUE(object->setRaw(Var(value, vellora::VarType::UInt32), element, &cal));
}

// Answers prompts from preset fields and records each call. With pick left unset pickTemplate()
// returns nullopt, which acts as the user cancelling. The recorded vectors also let a test show
// that no prompt appeared.
class FakeConversionPrompts : public ConversionPrompts
{
public:
    korr::String lastFolder(const korr::String& key) override
    {
        lastFolderKeys.push_back(key);
        return last;
    }
    void showMessage(const korr::String& text) override { messages.push_back(text); }
    void showError(const korr::String& text) override { errors.push_back(text); }
    std::optional<std::size_t> pickTemplate(const ConversionTemplateList& candidates) override
    {
        // Copies the list as it was offered, so the test can still look at it after the call has
        // returned.
        offered.push_back(candidates);
        return pick;
    }

    korr::String last;
    std::optional<std::size_t> pick;
    std::vector<korr::String> lastFolderKeys, messages, errors;
    std::vector<ConversionTemplateList> offered;
};

// The definitions differ in size: 3 options against 6, tables of 4 and 3 elements against 6 and 2,
// a 2 x 3 map against 3 x 2. Table 0 therefore grows, table 1 shrinks, and the map gains a row and
// loses a column. The option scales are 1.0 and 0.5, so raw and physical copies give different
// results.
class ConversionTemplateTest : public ::testing::Test
{
protected:
    ConversionTemplateTest()
        : source(makeTemplateVdf("SRC", "1.00", 3, 1.0, {4, 3}, {{2, 3}})),
          destination(makeTemplateVdf("DST", "2.00", 6, 0.5, {6, 2}, {{3, 2}}))
    {
        // No JSON and no embedded bytes: the identity comes from name and version, and the
        // definitions have to come from the lookup unless a test adds them.
        builder.source = {"SRC", "1.00", "", {}, {}};
        builder.destination = {"DST", "2.00", "", {}, {}};
    }

    // Returns the fixture's own shared pointers, so a test can show by pointer equality that an
    // installed definition was used. Only the first identity is compared, which requires a
    // non-empty list.
    vellora::DefinitionLookup lookup()
    {
        return [this](const vellora::EcuIdentityList& ids) -> std::shared_ptr<Vdf> {
            ++lookups;
            for (const auto& vdf : {source, destination})
                if (EcuIdentity::matches(ids.front(), vdf->identity()))
                    return vdf;
            return nullptr;
        };
    }

    // The name may contain a subfolder, as in "one/b.cvt"; the test that does this creates the
    // folder first.
    korr::String path(const std::string& name) const
    {
        return korr::String((dir / name).wstring());
    }
    // Uses EXPECT because a function that returns a value cannot hold an ASSERT. The path is
    // returned even when saving failed. Loops over cases write the same name again and count on
    // the new content.
    korr::String write(const std::string& name, const CvtBuilder& b)
    {
        const korr::String p = path(name);
        EXPECT_TRUE(b.save(p));
        return p;
    }

    // A source calibration with known values: options 10, 20, 30; table 0
    // 1..4; table 1 5..7; map 0 11..16.
    std::unique_ptr<Calibration> sourceCalibration()
    {
        // Options, tables and the map hold different values, so a wrong source index shows up in
        // the result.
        auto cal = std::make_unique<Calibration>(*source);
        Vdf& d = *cal->vdf();
        for (int i = 0; i < 3; ++i)
            setRawOf(d.optionAt(i), 0, *cal, 10 * (i + 1));
        for (int i = 0; i < 4; ++i)
            setRawOf(d.tableAt(0), i, *cal, i + 1);
        for (int i = 0; i < 3; ++i)
            setRawOf(d.tableAt(1), i, *cal, i + 5);
        for (int i = 0; i < 6; ++i)
            setRawOf(d.mapAt(0), i, *cal, 11 + i);
        // The trailing space matters: the conversion sentence is appended directly after it.
        cal->setNotes("old notes. ");
        return cal;
    }

    korr::testing::TempDir dir;
    std::shared_ptr<Vdf> source, destination;
    CvtBuilder builder;
    int lookups = 0;
};

// ---- Headers ----------------------------------------------------------------

TEST_F(ConversionTemplateTest, ReadEntryTakesIdentitiesAndDescription)
{
    struct Case
    {
        const char* what;
        std::optional<std::string> description;
        std::string sourceJson;
        const char* name;
        const char* sourceName;
        std::string sourceVersion = "1.00";
    };
    // A description becomes the entry's name unless it is missing or empty; then the name is put
    // together from both identities. JSON wins over the item's own name and version, which are
    // still SRC and 1.00 in that case. A version of five bytes is used, while the six bytes of
    // "1.2.30" are ignored and leave 'SRC' alone.
    const Case cases[] = {
        {"description", std::string("Firmware 1 to 2"), "", "Firmware 1 to 2", "SRC"},
        {"no description", std::nullopt, "", "'SRC 1.00' to 'DST 2.00'", "SRC"},
        {"empty description", std::string(""), "", "'SRC 1.00' to 'DST 2.00'", "SRC"},
        {"JSON identity", std::nullopt, R"({"Name":"JS","Version":"7"})", "'JS 7' to 'DST 2.00'",
         "JS"},
        {"five-byte version", std::nullopt, "", "'SRC 1.2.3' to 'DST 2.00'", "SRC", "1.2.3"},
        {"version of six bytes is none", std::nullopt, "", "'SRC' to 'DST 2.00'", "SRC",
         "1.2.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy per case keeps one case's settings out of the next.
        CvtBuilder b = builder;
        b.description = c.description;
        b.source.identityJson = c.sourceJson;
        b.source.version = c.sourceVersion;
        // readEntry() appends to the list it is given, so each case needs a new one for the size
        // check.
        ConversionTemplateList list;
        const korr::String p = write("a.cvt", b);
        ASSERT_TRUE(ConversionTemplate::readEntry(p, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, c.name);
        EXPECT_EQ(list[0].path, p);
        EXPECT_EQ(list[0].sourceIdentity.name(), c.sourceName);
        EXPECT_EQ(list[0].targetIdentity.name(), "DST");
    }
}

// The file gives only a name and a version. The identity made from them has to carry the
// definition type as well and match the one that makeTemplateVdf() set.
TEST_F(ConversionTemplateTest, LegacyIdentityIsAVdfIdentity)
{
    ConversionTemplateList list;
    ASSERT_TRUE(ConversionTemplate::readEntry(write("a.cvt", builder), list));
    const EcuIdentity& id = list[0].sourceIdentity;
    EXPECT_EQ(id.stringValue("DefinitionType"), "vdf");
    EXPECT_EQ(id.version(), "1.00");
    EXPECT_TRUE(id.matches(source->identity()));
}

// Covers a path without a file, a file that is no store and a store with a single definition item.
// A refusal has to leave the list as it was, because entries of several files are gathered in one
// list.
TEST_F(ConversionTemplateTest, ReadEntryRefusesFilesWithoutBothDefinitions)
{
    ConversionTemplateList list;
    EXPECT_FALSE(ConversionTemplate::readEntry(path("missing.cvt"), list));
    std::ofstream(dir / "text.cvt") << "not a store";
    EXPECT_FALSE(ConversionTemplate::readEntry(path("text.cvt"), list));

    // CvtBuilder always adds both definition items, so the store with one is made directly.
    Zephrin5::Session session;
    Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(cvt::kDefinitionItem);
    ASSERT_EQ(session.save(Zephrin5::Location::path(path("one.cvt").toUtf16())), ZP5_OK);
    EXPECT_FALSE(ConversionTemplate::readEntry(path("one.cvt"), list));
    EXPECT_TRUE(list.empty());
}

// ---- Candidate list and model -------------------------------------------------

TEST_F(ConversionTemplateTest, FiltersRemoveEntriesThatDoNotFit)
{
    const EcuIdentity src = EcuIdentity::legacy("SRC", "1.00");
    const EcuIdentity dst = EcuIdentity::legacy("DST", "2.00");
    const EcuIdentity other = EcuIdentity::legacy("OTHER", "1.00");
    ConversionTemplateList list = {
        {"a", "/t/a.cvt", src, dst}, {"b", "/t/b.cvt", other, dst}, {"c", "/t/c.cvt", src, other}};
    // Each filter edits the list in place and returns how many entries it removed. The source
    // filter drops b, the target filter then drops c, and a fits both.
    EXPECT_EQ(removeSourceMismatches(list, src), 1u);
    EXPECT_EQ(removeTargetMismatches(list, dst), 1u);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "a");
}

// A row's text is the template name with the file name, without its folder, in parentheses. Rows 2
// and 3 share a template name and can be told apart only by the file.
TEST(ConversionTemplateModelTest, RowsShowNameAndFileAndSortAndFindIgnoringCase)
{
    ConversionTemplateModel model;
    model.setEntries({{"b", "/one/x.cvt", {}, {}},
                      {"A", "/two/y.cvt", {}, {}},
                      {"A to B", "/three/ab.cvt", {}, {}},
                      {"A to B", "/four/other.cvt", {}, {}}});
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.text(korr::ModelIndex(2, 0), korr::DisplayRole), "A to B (ab.cvt)");
    EXPECT_EQ(model.text(korr::ModelIndex(3, 0), korr::DisplayRole), "A to B (other.cvt)");
    EXPECT_EQ(model.text(korr::ModelIndex(2, 0), korr::SecondTextRole), "A to B (ab.cvt)");
    EXPECT_EQ(model.text(korr::ModelIndex(2, 0), korr::HintRole), "");

    // The last argument asks for case to be respected: without it the lower-case text finds row 2,
    // with it nothing is found.
    EXPECT_EQ(model.findText("a to b (ab.cvt)", korr::DisplayRole, false).row(), 2);
    EXPECT_FALSE(model.findText("a to b (ab.cvt)", korr::DisplayRole, true).isValid());

    // sort() reorders the row numbers it is given and leaves the entries where they are, so 0
    // still means b afterwards. The descending sort starts from the {1, 0} left by the first one.
    std::vector<int> rows = {0, 1};
    model.sort(nullptr, rows, 0, korr::ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{1, 0})); // A (y.cvt) before b (x.cvt)
    model.sort(nullptr, rows, 0, korr::ModelSortMode::Descending);
    EXPECT_EQ(rows, (std::vector<int>{0, 1}));

    // No prototype: writing into the row after the last adds nothing.
    EXPECT_FALSE(
        model.setData(korr::ModelIndex(4, 0), korr::Variant(korr::String("x")), korr::DisplayRole));
    EXPECT_EQ(model.rowCount(), 4);
}

// ---- Loading --------------------------------------------------------------------

TEST_F(ConversionTemplateTest, LoadTemplateUsesEmbeddedDefinitionsElseInstalledOnes)
{
    ConversionTemplate conversion(lookup());
    // The plain file has no embedded bytes, so both definitions are the lookup's own objects.
    ASSERT_TRUE(conversion.loadTemplate(write("plain.cvt", builder)));
    EXPECT_EQ(conversion.sourceDefinition(), source); // installed ones
    EXPECT_EQ(conversion.destinationDefinition(), destination);
    EXPECT_EQ(conversion.installedDefinition(), destination);

    CvtBuilder embedded = builder;
    // Fills the builder's byte vector with the form the loader reads. As the next lookup finds
    // nothing, the definitions can come only from the file.
    ASSERT_TRUE(writeTemplateDefinition(*source, embedded.source.embedded));
    ASSERT_TRUE(writeTemplateDefinition(*destination, embedded.destination.embedded));
    ConversionTemplate withEmbedded(
        [](const vellora::EcuIdentityList&) { return std::shared_ptr<Vdf>(); });
    ASSERT_TRUE(withEmbedded.loadTemplate(write("embedded.cvt", embedded)));
    ASSERT_NE(withEmbedded.sourceDefinition(), nullptr);
    EXPECT_NE(withEmbedded.sourceDefinition(), source);
    EXPECT_EQ(withEmbedded.sourceDefinition()->name(), "SRC");
    EXPECT_EQ(withEmbedded.destinationDefinition()->tableCount(), 2);
    // installedDefinition() reports what the lookup found, not the embedded copy. It is null here
    // although a destination definition is loaded, and execute() depends on that difference.
    EXPECT_EQ(withEmbedded.installedDefinition(), nullptr);
}

// The embedded copy leaves out the texts for people and the output pins; the
// definition handed in keeps them.
TEST_F(ConversionTemplateTest, EmbeddedDefinitionLeavesOutDescriptionsAndPins)
{
    // pin_config has to go, while CUSTOMER_VDF has to stay because loading decides by it whether a
    // definition may be used.
    source->addSystemConstant({korr::String("pin_config"), korr::String("<pin_config/>")});
    source->addSystemConstant({korr::String("CUSTOMER_VDF"), korr::String("0")});
    source->optionAt(0)->setDescription("Idle target");
    source->tableAt(0)->setDescription("Base fuel");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(writeTemplateDefinition(*source, bytes));
    // Written and read without settings, so both sides use the built-in key.
    const std::unique_ptr<Vdf> embedded = readTemplateDefinition(bytes);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->findSystemConstant("pin_config"), nullptr);
    EXPECT_EQ(embedded->pinConfig(), korr::String());
    ASSERT_NE(embedded->findSystemConstant("CUSTOMER_VDF"), nullptr) << "other constants stay";
    EXPECT_EQ(embedded->optionAt(0)->description(), korr::String());
    EXPECT_EQ(embedded->tableAt(0)->description(), korr::String());
    EXPECT_EQ(embedded->optionCount(), source->optionCount());
    EXPECT_EQ(embedded->optionAt(0)->name(), source->optionAt(0)->name());

    // Writing must not change the definition it was given: the texts are left out of the copy
    // alone.
    EXPECT_EQ(source->pinConfig(), korr::String("<pin_config/>"));
    EXPECT_EQ(source->optionAt(0)->description(), korr::String("Idle target"));
}

TEST_F(ConversionTemplateTest, StatedLengthBeyondTheDataIsNoEmbeddedDefinition)
{
    CvtBuilder b = builder;
    ASSERT_TRUE(writeTemplateDefinition(*destination, b.destination.embedded));
    // States 64 bytes more than the item holds. The copy then counts as absent and loading still
    // succeeds.
    b.destination.statedLength = std::uint32_t(b.destination.embedded.size() + 64);
    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(write("long.cvt", b)));
    // The installed definition serves instead of the damaged embedded one.
    EXPECT_EQ(conversion.destinationDefinition(), destination);
}

TEST_F(ConversionTemplateTest, EmbeddedKeyComesFromTheSetting)
{
    korr::MemorySettings settings;
    settings.setValue(kTemplateKeySetting,
                      korr::Variant(korr::String("{00000000-1111-2222-3333-444444444444}")));
    std::vector<std::uint8_t> bytes;
    // Writer and reader have to use the same key. These bytes read as null with the built-in key
    // and as a definition with the setting.
    ASSERT_TRUE(writeTemplateDefinition(*source, bytes, &settings));
    EXPECT_EQ(readTemplateDefinition(bytes), nullptr);
    ASSERT_NE(readTemplateDefinition(bytes, &settings), nullptr);

    // A malformed setting leaves the built-in key in force; the log names
    // the setting, never a key text.
    struct Lines : korr::logging::LoggerPolicy
    {
        explicit Lines(std::vector<std::string>& lines) : lines_(lines) {}
        void write(const std::string& line) override { lines_.push_back(line); }
        void flush() override {}
        std::vector<std::string>& lines_;
    };
    // Declared before logger and so destroyed after it, because Lines keeps a reference to this
    // vector.
    std::vector<std::string> lines;
    // Optional so that reset() can end the capture before the lines are checked.
    std::optional<korr::logging::ScopedGlobalLogger> logger;
    logger.emplace(std::make_unique<korr::logging::Logger>(std::make_unique<Lines>(lines)));
    // Runs while the log is captured, so the checks below also cover reading with a well-formed
    // setting.
    EXPECT_NE(readTemplateDefinition(bytes, &settings), nullptr);
    settings.setValue(kTemplateKeySetting, korr::Variant(korr::String("{almost-a-key}")));
    const korr::String builtIn = templateDefinitionKey(nullptr);
    // A malformed value acts like no setting at all, so the bytes written under the earlier key no
    // longer read.
    EXPECT_EQ(templateDefinitionKey(&settings), builtIn);
    EXPECT_EQ(readTemplateDefinition(bytes, &settings), nullptr);
    logger.reset();
    // 38 is the length of a braced GUID: 32 digits, 4 hyphens and 2 braces. The substr(1, 8) below
    // skips the brace and takes the first group.
    EXPECT_EQ(builtIn.length(), 38u);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("almost-a-key"), std::string::npos) << line;
        EXPECT_EQ(line.find("00000000-1111"), std::string::npos) << line;
        EXPECT_EQ(line.find(builtIn.toUtf8().substr(1, 8)), std::string::npos) << line;
    }
    EXPECT_NE(lines.front().find("conv/definition_key"), std::string::npos) << lines.front();
}

TEST_F(ConversionTemplateTest, MissingOrCustomerDefinitionsFailToLoad)
{
    ConversionTemplate none([](const vellora::EcuIdentityList&) { return std::shared_ptr<Vdf>(); });
    // With neither an embedded nor an installed definition, loading fails. The cases below load
    // the same file again.
    EXPECT_FALSE(none.loadTemplate(write("a.cvt", builder)));

    struct Case
    {
        const char* what;
        std::vector<korr::String> constant;
        bool loads;
    };
    // The constant blocks loading unless its second text reads as false. An absent or unreadable
    // value is treated like true, so doubt leads to refusal.
    const Case cases[] = {
        {"no second text", {"CUSTOMER_VDF"}, false},
        {"not a boolean", {"CUSTOMER_VDF", "maybe"}, false},
        {"true", {"CUSTOMER_VDF", "1"}, false},
        {"false", {"CUSTOMER_VDF", "0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new definition, as the constants would otherwise pile up on a shared
        // one. Only the destination is replaced; another identity gets the fixture's source.
        auto customer = makeTemplateVdf("DST", "2.00", 1, 1.0, {}, {});
        customer->addSystemConstant(c.constant);
        ConversionTemplate conversion([&](const vellora::EcuIdentityList& ids) {
            return ids.front().name() == "DST" ? customer : source;
        });
        EXPECT_EQ(conversion.loadTemplate(path("a.cvt")), c.loads);
    }
}

// ---- Executing --------------------------------------------------------------

TEST_F(ConversionTemplateTest, OptionRecordsCopyComputeOrFix)
{
    // Source options are 10, 20 and 30 with scale 1. A raw copy keeps the number, so 20 stays 20;
    // a physical copy keeps the meaning, so 20 is stored as 20 / 0.5 = 40. The expression works on
    // the physical value: 10 * 2 + 1 = 21, stored as 42. Index 9 lies outside the three source
    // options and the record has no other rule, so nothing is written.
    builder.options = {
        CvtRecord{.copyRaw = 1},                                      // 20 raw
        CvtRecord{.copyPhysical = 1},                                 // 20 -> raw 40
        CvtRecord{.copyThroughExpression = 0, .expression = "x*2+1"}, // 21 -> raw 42
        CvtRecord{.copyThroughExpression = 2, .expression = "  "},    // 0
        CvtRecord{.copyThroughExpression = 2, .expression = "x*("},   // 0
        CvtRecord{.copyRaw = 9},                                      // untouched
    };
    auto cal = sourceCalibration();
    Calibration target(*destination);
    setRawOf(target.vdf()->optionAt(5), 0, target, 77);
    auto given = std::make_shared<Calibration>(*destination);
    setRawOf(given->vdf()->optionAt(5), 0, *given, 77);
    // The 5 shows that a blank expression writes 0 over the old value, whereas the 77 on option 5
    // shows that an index outside the source leaves it.
    setRawOf(given->vdf()->optionAt(3), 0, *given, 5);

    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(write("a.cvt", builder)));
    std::shared_ptr<Calibration> out = conversion.execute(*cal, given);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->vdf()->name(), "DST");
    const double expected[] = {20, 40, 42, 0, 0, 77};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rawOf(out->vdf()->optionAt(i), 0, *out), expected[i]);
    }
}

TEST_F(ConversionTemplateTest, FixedValuesTakeTheirTypeOrTheDefault)
{
    // A fixed value is cut to its own type before it is written, so type 11 turns 0x12345 into
    // 0x45 although the option is u16. An unknown code writes nothing, and the option keeps the 0
    // of a new calibration.
    builder.options = {
        CvtRecord{.fixed = 0x12345, .fixedType = 11}, // u8: 0x45
        CvtRecord{.fixed = 0x1234},                   // default type 7 (u16)
        CvtRecord{.fixed16 = 999},
        CvtRecord{.fixed = 5, .fixedType = 13}, // no such type: untouched
    };
    // A fixed16 value is spread over the whole table, whereas element items are matched to
    // elements by position.
    builder.tables = {CvtRecord{.fixed16 = 3}, CvtRecord{.elements = {8, 9, 10}}};
    auto cal = sourceCalibration();
    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(write("a.cvt", builder)));
    std::shared_ptr<Calibration> out = conversion.execute(*cal);
    ASSERT_NE(out, nullptr);
    Vdf& d = *out->vdf();
    EXPECT_EQ(rawOf(d.optionAt(0), 0, *out), 0x45);
    EXPECT_EQ(rawOf(d.optionAt(1), 0, *out), 0x1234);
    EXPECT_EQ(rawOf(d.optionAt(2), 0, *out), 999);
    EXPECT_EQ(rawOf(d.optionAt(3), 0, *out), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rawOf(d.tableAt(0), i, *out), 3) << i; // every element
    // Element items beyond the table's length are dropped.
    EXPECT_EQ(rawOf(d.tableAt(1), 0, *out), 8);
    EXPECT_EQ(rawOf(d.tableAt(1), 1, *out), 9);
}

TEST_F(ConversionTemplateTest, TablesAndMapsAreClippedToTheSmallerSide)
{
    builder.tables = {CvtRecord{.copyRaw = 0}, CvtRecord{.copyRaw = 1}};
    builder.maps = {CvtRecord{.copyRaw = 0}};
    auto cal = sourceCalibration();
    // 100 marks elements that the conversion must not touch; no source value equals it.
    auto given = std::make_shared<Calibration>(*destination);
    Vdf& g = *given->vdf();
    for (int i = 0; i < 6; ++i) {
        setRawOf(g.tableAt(0), i, *given, 100);
        setRawOf(g.mapAt(0), i, *given, 100);
    }
    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(write("a.cvt", builder)));
    std::shared_ptr<Calibration> out = conversion.execute(*cal, given);
    ASSERT_NE(out, nullptr);
    Vdf& d = *out->vdf();
    // Source table 0 has 4 elements, the destination 6: the last two stay.
    const double table0[] = {1, 2, 3, 4, 100, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rawOf(d.tableAt(0), i, *out), table0[i]) << i;
    // Source table 1 has 3, the destination 2.
    EXPECT_EQ(rawOf(d.tableAt(1), 0, *out), 5);
    EXPECT_EQ(rawOf(d.tableAt(1), 1, *out), 6);
    // Source map 2 x 3 (11..16), destination 3 x 2: rows 0-1, columns 0-1.
    const double map0[] = {11, 12, 14, 15, 100, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rawOf(d.mapAt(0), i, *out), map0[i]) << i;
}

// A count of billions (a damaged definition, a count option's value) is
// clipped to what the calibration holds instead of walked element by
// element into extra memory.
TEST_F(ConversionTemplateTest, HugeElementCountsAreClippedToTheCalibrationsData)
{
    // Both sides are enlarged, so taking the smaller count is no limit either and only the
    // calibration's data can end the loops.
    for (const auto& vdf : {source, destination}) {
        vdf->tableAt(0)->xAxis().setCount(0x7FFFFFFF);
        vdf->mapAt(0)->axisObject(0).setCount(0x7FFFFFFF);
        // The product of the two axis counts does not fit in 32 bits, so the map also exercises
        // the size arithmetic.
        vdf->mapAt(0)->axisObject(1).setCount(0x7FFFFFFF);
    }
    builder.tables = {CvtRecord{.copyRaw = 0}, CvtRecord{.fixed16 = 9}};
    builder.maps = {CvtRecord{.fixed16 = 4}};
    auto cal = sourceCalibration();
    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(write("a.cvt", builder)));
    std::shared_ptr<Calibration> out = conversion.execute(*cal);
    ASSERT_NE(out, nullptr);
    Vdf& d = *out->vdf();
    EXPECT_EQ(rawOf(d.tableAt(0), 0, *out), 1);
    EXPECT_EQ(rawOf(d.tableAt(0), 3, *out), 4);
    // Table 1 starts at 0x4050, inside the span that the enlarged table 0 now covers up to the
    // region's end. The 9s are still there because table 1's record is applied after table 0's.
    EXPECT_EQ(rawOf(d.tableAt(1), 0, *out), 9);
    EXPECT_EQ(rawOf(d.tableAt(1), 1, *out), 9);
}

TEST_F(ConversionTemplateTest, TableAndMapElementsGoThroughPhysicalValuesAndExpressions)
{
    // Tables have no scale here, so the physical copy arrives unchanged. The expression runs once
    // per element, and $10 is hexadecimal.
    builder.tables = {CvtRecord{.copyPhysical = 1},
                      CvtRecord{.copyThroughExpression = 0, .expression = "x+$10"}};
    builder.maps = {CvtRecord{.copyThroughExpression = 0, .expression = "x*("}};
    auto cal = sourceCalibration();
    auto given = std::make_shared<Calibration>(*destination);
    // Preset so that a written 0 can be told from an element that was not touched.
    for (int i = 0; i < 6; ++i)
        setRawOf(given->vdf()->mapAt(0), i, *given, 100);
    ConversionTemplate conversion(lookup());
    ASSERT_TRUE(conversion.loadTemplate(write("a.cvt", builder)));
    std::shared_ptr<Calibration> out = conversion.execute(*cal, given);
    ASSERT_NE(out, nullptr);
    Vdf& d = *out->vdf();
    EXPECT_EQ(rawOf(d.tableAt(0), 0, *out), 5); // table 1's 5, 6, 7 on the first three
    EXPECT_EQ(rawOf(d.tableAt(0), 2, *out), 7);
    EXPECT_EQ(rawOf(d.tableAt(1), 0, *out), 17); // 1 + 16
    EXPECT_EQ(rawOf(d.tableAt(1), 1, *out), 18);
    // A failing expression writes 0 on every element both maps share.
    const double map0[] = {0, 0, 0, 0, 100, 100};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rawOf(d.mapAt(0), i, *out), map0[i]) << i;
}

TEST_F(ConversionTemplateTest, NotesEndWithTheConversionSentence)
{
    auto cal = sourceCalibration();
    ConversionTemplate conversion(lookup());
    // The sentence quotes the path the template was loaded from, so the path is kept for the
    // comparison. The result starts with the source calibration's notes, which are extended and
    // not replaced.
    const korr::String p = write("a.cvt", builder);
    ASSERT_TRUE(conversion.loadTemplate(p));
    std::shared_ptr<Calibration> out = conversion.execute(*cal);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->notes(),
              korr::String("old notes. Calibration automatically converted using template file '") +
                  p + korr::String("'"));
}

TEST_F(ConversionTemplateTest, ExecuteNeedsTheInstalledDestination)
{
    CvtBuilder b = builder;
    ASSERT_TRUE(writeTemplateDefinition(*source, b.source.embedded));
    ASSERT_TRUE(writeTemplateDefinition(*destination, b.destination.embedded));
    ConversionTemplate conversion(
        [](const vellora::EcuIdentityList&) { return std::shared_ptr<Vdf>(); });
    // Loading succeeds on the embedded definitions alone. Executing then returns null, as the
    // embedded destination does not take the place of the installed one.
    ASSERT_TRUE(conversion.loadTemplate(write("a.cvt", b)));
    auto cal = sourceCalibration();
    EXPECT_EQ(conversion.execute(*cal), nullptr);
    // Without a loaded template execute() has to refuse with null as well.
    ConversionTemplate unloaded(lookup());
    EXPECT_EQ(unloaded.execute(*cal), nullptr);
}

// ---- Finding and choosing ----------------------------------------------------------

TEST_F(ConversionTemplateTest, FindTemplatesReportsUnreadableFilesOnce)
{
    // Two folders, each with one good and one bad template, plus a .txt file that must not be
    // taken for a template.
    std::filesystem::create_directories(dir / "one");
    std::filesystem::create_directories(dir / "two");
    write("one/b.cvt", builder);
    write("two/a.cvt", builder);
    std::ofstream(dir / "one" / "bad.cvt") << "junk";
    std::ofstream(dir / "two" / "worse.cvt") << "junk";
    std::ofstream(dir / "two" / "skip.txt") << "junk";
    FakeConversionPrompts prompts;
    // An empty folder name and a folder that does not exist are passed over without a message. The
    // results follow the order of the folders given.
    const ConversionTemplateList list =
        findTemplates(prompts, {path("one"), korr::String(), path("none"), path("two")});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, path("one/b.cvt"));
    EXPECT_EQ(list[1].path, path("two/a.cvt"));
    // The bad files of both folders are gathered into one message, so the user is not stopped once
    // per file.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0],
              korr::String("Failed to open/read the following conversion templates:\n") +
                  path("one/bad.cvt") + korr::String("\n") + path("two/worse.cvt"));
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(ConversionTemplateTest, TemplateFoldersInOrderEndingWithTheStoredFolder)
{
    FakeConversionPrompts prompts;
    std::vector<korr::String> folders;
    std::size_t withoutStored = 0;
    {
        // These overrides redirect the roaming and documents folders into the temporary folder
        // until the block ends. templateFolders() creates a folder below documents, so without
        // them the test would write into the user's own.
        const korr::RoamingDataOverrideScope roaming(path("roaming"));
        const korr::DocumentsOverrideScope documents(path("docs"));
        prompts.last = path("stored");
        folders = templateFolders(prompts);
        // An empty stored folder is left out, which gives four folders instead of five.
        prompts.last.clear();
        withoutStored = templateFolders(prompts).size();
    }

    const korr::String product = path("docs/KORR/TXv4");
    ASSERT_EQ(folders.size(), 5u);
    // Only the ending is checked, as the test does not control where this folder lies.
    EXPECT_TRUE(folders[0].EndsWith("conversion templates"));
    EXPECT_EQ(folders[1], path("roaming/KORR/TXv4/conversion templates"));
    EXPECT_EQ(folders[2], product);
    EXPECT_EQ(folders[3], korr::combinePath(product, "conversion templates"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "docs/KORR/TXv4/conversion templates"));
    EXPECT_EQ(folders[4], path("stored"));
    EXPECT_EQ(prompts.lastFolderKeys.front(), "conv");
    EXPECT_EQ(withoutStored, 4u);
}

TEST_F(ConversionTemplateTest, AutomaticConversionPicksOnlyAmongSeveral)
{
    // The two templates copy different source options to option 0, so the result tells which one
    // ran: 10 for the first, 30 for the second.
    builder.options = {CvtRecord{.copyRaw = 0}};
    const korr::String first = write("first.cvt", builder);
    builder.options = {CvtRecord{.copyRaw = 2}};
    const korr::String second = write("second.cvt", builder);
    ConversionTemplateList candidates;
    ASSERT_TRUE(ConversionTemplate::readEntry(first, candidates));
    ASSERT_TRUE(ConversionTemplate::readEntry(second, candidates));
    // Fits the target but not the source. Its file is never written, so it has to be filtered out
    // by identity before anything is opened.
    candidates.push_back(
        {"other", path("x.cvt"), EcuIdentity::legacy("X", "1"), destination->identity()});
    auto cal = sourceCalibration();
    const EcuIdentity target = destination->identity();

    // One candidate remains after filtering and is used without asking.
    FakeConversionPrompts one;
    auto out = convertAutomatically(*cal, target, one, {candidates[0], candidates[2]}, lookup());
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(one.offered.empty());
    EXPECT_EQ(rawOf(out->vdf()->optionAt(0), 0, *out), 10);

    // pick is unset, which acts as cancelling and gives a null result.
    FakeConversionPrompts cancel;
    EXPECT_EQ(convertAutomatically(*cal, target, cancel, candidates, lookup()), nullptr);
    ASSERT_EQ(cancel.offered.size(), 1u);
    EXPECT_EQ(cancel.offered[0].size(), 2u); // the mismatching source left out

    // The index counts in the offered list, where 1 is the second template.
    FakeConversionPrompts pick;
    pick.pick = 1;
    out = convertAutomatically(*cal, target, pick, candidates, lookup());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(rawOf(out->vdf()->optionAt(0), 0, *out), 30);

    // No candidate leads to this target, so there is nothing to offer and the result is null.
    FakeConversionPrompts none;
    EXPECT_EQ(
        convertAutomatically(*cal, EcuIdentity::legacy("NEW", "1"), none, candidates, lookup()),
        nullptr);
    EXPECT_TRUE(none.offered.empty());
}

// Writes the fuzz target's seeds when KORR_CVT_SEEDS names a folder.
TEST_F(ConversionTemplateTest, WriteFuzzSeeds)
{
    const char* folder = std::getenv("KORR_CVT_SEEDS");
    if (!folder)
        GTEST_SKIP() << "set KORR_CVT_SEEDS to a folder to write the seeds";
    auto save = [&](const char* name, const CvtBuilder& b) {
        // Binary mode keeps the bytes as they are on platforms that translate line ends.
        std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
        const std::vector<std::uint8_t> bytes = b.bytes();
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    CvtBuilder b = builder;
    b.description = "seed";
    save("plain", b);
    // b is built up from seed to seed, so each later file also holds the description and, from
    // here on, these records.
    b.options = {CvtRecord{.copyRaw = 0}, CvtRecord{.copyPhysical = 1},
                 CvtRecord{.copyThroughExpression = 2, .expression = "x*2+$10"},
                 CvtRecord{.fixed = 7, .fixedType = 11}, CvtRecord{.fixed16 = 3}};
    b.tables = {CvtRecord{.copyRaw = 0}, CvtRecord{.elements = {1, 2, 3}}};
    b.maps = {CvtRecord{.copyThroughExpression = 0, .expression = "{x+1}/2"}};
    save("records", b);
    b.source.identityJson = R"({"Name":"SRC","Version":"1.00","DefinitionType":"vdf"})";
    // Eight arbitrary bytes with a stated length of 4096 give a seed in which length and data
    // disagree.
    b.destination.embedded = {1, 2, 3, 4, 5, 6, 7, 8};
    b.destination.statedLength = 4096;
    save("json_embedded", b);
}

} // namespace
} // namespace txcore
