/*
 * Exercises a log map, which takes its axes from a base map and its value conversions from a
 * logged parameter, and the target item it hands out. The log map refers to its map and parameters
 * by index, which renumber moves, while the object archive writes them by name. The cells of the
 * log map and of an item without a target live in a calibration, by row and column. A target set
 * by name must match the axes of the log map. Once it is resolved it answers for the item; until
 * then the logged parameter or fixed values do.
 */
#include "ecu/objects/LogMap.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Logger.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfArchive.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using vellora::LogMap;
using vellora::Var;
using vellora::Vdf;
using vellora::MetaObject;

// Collects the lines of the trace log while it lives.
class TraceCapture : public korr::logging::LoggerPolicy
{
public:
    // Static because the logger takes ownership of the policy and the test keeps no way to reach
    // it. It has to point to a vector before the first line is written, and as there is one
    // pointer, only one capture can be active at a time.
    static std::vector<std::string>* lines;
    void write(const std::string& line) override { lines->push_back(line); }
    void flush() override {}
};
std::vector<std::string>* TraceCapture::lines = nullptr;

// Sends the log to a vector for as long as the object lives. Create it before the calls whose
// messages are to be checked.
class CapturedTrace
{
public:
    CapturedTrace()
    {
        // Set before the logger is built, so that a line written during its setup already has a
        // place to go.
        TraceCapture::lines = &lines;
        logger.emplace(std::make_unique<korr::logging::Logger>(std::make_unique<TraceCapture>()));
    }
    ~CapturedTrace()
    {
        // The logger goes first, while the vector and the pointer are still valid for anything it
        // writes as it ends.
        logger.reset();
        TraceCapture::lines = nullptr;
    }
    std::vector<std::string> lines;
    // Optional so that the constructor body decides when it is built. A plain member would be
    // built before the body sets the pointer.
    std::optional<korr::logging::ScopedGlobalLogger> logger;
};

// Searches for a part of a line, so whatever the logger puts around the message does not matter.
bool logged(const std::vector<std::string>& lines, const std::string& text)
{
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A definition with maps of 16 x 16, 16 x 12 and the parameters 0 to 12.
struct LogMapFixture : ::testing::Test
{
    LogMapFixture()
    {
        // The number in the name equals the parameter's index: parameterAt(3) is "P3". The tests
        // rely on this.
        for (int i = 0; i <= 12; ++i)
            vdf.createParameter()->setName(korr::String("P") + korr::toString(i));
        // The order gives "Base" the index 0, "Narrow" 1 and "Same" 2. Index 0 is also the base
        // map a new log map starts with.
        base = addMap("Base", 16, 16);
        addMap("Narrow", 16, 12);
        addMap("Same", 16, 16);
    }
    vellora::Map* addMap(const char* name, int rows, int columns)
    {
        vellora::Map* map = vdf.createMap();
        map->setName(name);
        map->axisObject(0).setCount(rows);
        map->axisObject(1).setCount(columns);
        return map;
    }
    Vdf vdf;
    // Points into the definition, which holds the map.
    vellora::Map* base = nullptr;
};

TEST(LogMapSettings, DefaultsAndLimits)
{
    LogMap m;
    // A new log map already refers to the map with index 0, whereas -1 means that there is no
    // logged parameter.
    EXPECT_EQ(m.baseMapIndex(), 0);
    EXPECT_EQ(m.loggedParameterIndex(), -1);
    EXPECT_EQ(m.removeTime(), 200);
    EXPECT_EQ(m.weightTime(), 400);
    EXPECT_EQ(m.siteAccuracy(), 75);
    EXPECT_EQ(m.weight100(), 25);
    EXPECT_EQ(m.filterLimit(), 10);
    EXPECT_EQ(m.filterType(), vellora::LogMapFilterType::Proportional);
    EXPECT_EQ(m.maxAbsoluteChange(), 10.0);
    EXPECT_EQ(m.maxPercentChange(), 50.0);
    EXPECT_EQ(m.maxNegativeAbsoluteChange(), 10.0);
    EXPECT_EQ(m.maxNegativePercentChange(), 50.0);
    EXPECT_EQ(m.text(MetaObject::TextKind::ClassText).length(), 36u) << "a new UUID";
    EXPECT_NE(LogMap().text(MetaObject::TextKind::ClassText),
              m.text(MetaObject::TextKind::ClassText));

    // Values out of range are moved to the nearest limit and not refused: 150 becomes 100, 101
    // becomes 100 and negative times become 0. The filter type 7 ends up as BellShaped in the same
    // way.
    m.setSiteAccuracy(150);
    m.setRemoveTime(-5);
    m.setWeightTime(-1);
    m.setFilterLimit(101);
    m.setFilterType(7);
    EXPECT_EQ(m.siteAccuracy(), 100);
    EXPECT_EQ(m.removeTime(), 0);
    EXPECT_EQ(m.weightTime(), 0);
    EXPECT_EQ(m.filterLimit(), 100);
    EXPECT_EQ(m.filterType(), vellora::LogMapFilterType::BellShaped);
    EXPECT_EQ(vellora::logMapFilterTypeText(m.filterType()), "Bell Shaped");
    // A text that names no filter type gives the default, with no error reported.
    EXPECT_EQ(vellora::logMapFilterTypeFromText("other"), vellora::LogMapFilterType::Proportional);
}

TEST(LogMapSettings, WithoutALogParameterTheLogMapAnswersForItself)
{
    LogMap m;
    EXPECT_EQ(m.rawType(), 68u);
    Var lo, hi;
    m.realRange(lo, hi, 0);
    EXPECT_EQ(lo.toDouble(), 0.0);
    EXPECT_EQ(hi.toDouble(), 1.0);
    m.rawRange(lo, hi);
    EXPECT_EQ(lo.code(), vellora::VarType::UInt8);
    // The payload holds the bits of the value, so 255 is the upper end of the UInt8 range.
    EXPECT_EQ(hi.payload(), 255u);
    EXPECT_TRUE(m.realFromRaw(Var()).isUndefined());
    EXPECT_EQ(m.realFromRaw(Var::ofDouble(2.5)).toDouble(), 2.5);
    EXPECT_EQ(m.rawToText(Var::ofDouble(2.5)), "");
    bool ok = false;
    // Empty text is valid and means no value, so ok becomes true although the result is undefined.
    EXPECT_TRUE(m.textToRaw("", ok).isUndefined());
    EXPECT_TRUE(ok);
    // ok is still true from the call before, so the check below shows that textToRaw clears it for
    // a text it cannot convert.
    m.textToRaw("3", ok);
    EXPECT_FALSE(ok);
}

TEST_F(LogMapFixture, DependenciesAndRenumbering)
{
    LogMap* m = vdf.createLogMap();
    m->setBaseMap(base);
    m->setLoggedParameter(vdf.parameterAt(12));
    // One parameter takes all three roles, so that a single renumbering has to reach three
    // separate indexes.
    m->setSecondaryParameter(vdf.parameterAt(12));
    m->setTertiaryParameter(vdf.parameterAt(12));
    m->setSecondaryEnabled(false);
    EXPECT_EQ(m->getDependency(1), base);
    EXPECT_EQ(m->getDependency(2), vdf.parameterAt(12));
    // A disabled secondary parameter keeps its slot but answers with null, so the tertiary one
    // stays at 4. Its index is kept as well: the renumbering below still moves it to 11.
    EXPECT_EQ(m->getDependency(3), nullptr);
    EXPECT_EQ(m->getDependency(4), vdf.parameterAt(12));
    EXPECT_THROW(m->getDependency(5), std::out_of_range);
    EXPECT_EQ(m->axisCount(), 2);
    EXPECT_EQ(m->siteCount(), 256);

    m->renumber(vellora::IndexKind::Parameter, 12, 11);
    EXPECT_EQ(m->loggedParameterIndex(), 11);
    EXPECT_EQ(m->secondaryParameterIndex(), 11);
    EXPECT_EQ(m->tertiaryParameterIndex(), 11);
    // Renumbering changes the stored number only. The fixture has no map with index 4, and none is
    // looked up.
    m->renumber(vellora::IndexKind::Map, 0, 4);
    EXPECT_EQ(m->baseMapIndex(), 4);
}

// The calibration is not attached to the definition here, so each access to a cell has to name it.
TEST_F(LogMapFixture, CellsGoThroughTheCalibration)
{
    LogMap* m = vdf.createLogMap();
    m->setBaseMap(base);
    m->setLoggedParameter(vdf.parameterAt(0));
    vellora::test::MemoryCalibration cal(0, 16, &vdf);
    EXPECT_TRUE(m->getRaw(17, nullptr, &cal).isUndefined()) << "no cell yet";
    // With 16 columns the site 17 is row 1, column 1, because 17 = 1 * 16 + 1. The calibration is
    // asked for that cell below.
    ASSERT_TRUE(m->setRaw(Var::ofDouble(1.25), 17, &cal));
    float value = 0;
    float count = 0.0f;
    ASSERT_TRUE(cal.logMapCell(*m, 1, 1, value, count, nullptr));
    // 1.25 has an exact float form, so the comparisons with == hold.
    EXPECT_EQ(value, 1.25f);
    EXPECT_EQ(count, 1);
    const Var raw = m->getRaw(17, nullptr, &cal);
    EXPECT_EQ(raw.code(), vellora::VarType::Float);
    EXPECT_EQ(raw.toDouble(), 1.25);
    // The cell exists and holds 2.0, but with a weight of 0 the log map reports it as undefined.
    cal.setLogMapCell(*m, 1, 1, 2.0f, 0, 0);
    EXPECT_TRUE(m->getRaw(17, nullptr, &cal).isUndefined()) << "weight 0";
}

TEST_F(LogMapFixture, TargetMustHaveTheLogMapsShape)
{
    CapturedTrace trace;
    LogMap* m = vdf.createLogMap();
    m->setName("LM");
    m->setBaseMap(base);
    vellora::LogMapTarget& target = m->target();
    EXPECT_EQ(target.targetMap(), nullptr);

    // "Narrow" has 12 columns and the base map 16. A target that does not fit is not set, and the
    // reason goes to the log.
    m->setAttribute("target_map", "Narrow");
    EXPECT_EQ(target.targetMap(), nullptr);
    EXPECT_TRUE(logged(trace.lines,
                       "<Error> :LogMapTarget: Target map 'Narrow' axis 1 size does not match log "
                       "map 'LM'."));

    m->setAttribute("target_map", "Same");
    ASSERT_NE(target.targetMap(), nullptr);
    // The item's own dependencies come first and those of the target map follow from slot 3 on,
    // hence the 3 added to the target's count.
    EXPECT_EQ(target.dependencyCount(), target.targetMap()->dependencyCount() + 3);
    EXPECT_EQ(target.getDependency(1), m);
    EXPECT_EQ(target.getDependency(2), target.targetMap());
    // Setting the name that is already set must keep the target and add no line to the log.
    const std::size_t before = trace.lines.size();
    m->setAttribute("target_map", "Same");
    EXPECT_NE(target.targetMap(), nullptr);
    EXPECT_EQ(trace.lines.size(), before);

    // An empty name removes the target. The item then has two dependencies left and takes its axes
    // from the log map again.
    m->setAttribute("target_map", "");
    EXPECT_EQ(target.targetMap(), nullptr);
    EXPECT_EQ(target.dependencyCount(), 2);
    EXPECT_EQ(target.axisCount(), m->axisCount());

    // Without a base map the log map has no axes: a two-axis target does not fit.
    m->setBaseMapIndex(-1);
    m->setAttribute("target_map", "Same");
    EXPECT_EQ(target.targetMap(), nullptr);
    EXPECT_TRUE(logged(trace.lines,
                       "<Error> :LogMapTarget: Target map 'Same' dimensionality does not match "
                       "log map 'LM'."));
}

TEST_F(LogMapFixture, ObjectArchiveKeepsTheSettingsByName)
{
    LogMap* m = vdf.createLogMap();
    m->setName("LM");
    m->setBaseMap(vdf.mapAt(2));
    m->setLoggedParameter(vdf.parameterAt(3));
    // The tertiary parameter is left unset on purpose, to see how a missing reference is written
    // and read back.
    m->setSecondaryParameter(vdf.parameterAt(4));
    m->setSecondaryMaximum(90.0);
    m->setFilterType(vellora::LogMapFilterType::BellShaped);
    m->setUseModifierMap(true);

    korr::ArchiveXml out(korr::ArchiveWrite);
    out.beginElement(L"logmap");
    m->serialize(static_cast<korr::Archive&>(out));
    out.endElement();
    korr::String text;
    out.writeToString(text, false);
    const std::string xml = text.toStdString();
    const char* order[] = {"name=",
                           "uuidstr=",
                           "remove_time_ms=",
                           "filter_type=\"Bell Shaped\"",
                           "map_base=\"Same\"",
                           "log_param=\"P3\"",
                           "secondary_param=\"P4\"",
                           "tertiary_param=\"\""};
    // Each search starts where the last key was found, so the test passes only if the attributes
    // stand in this order, not merely if all are present.
    std::size_t at = 0;
    for (const char* key : order) {
        const std::size_t found = xml.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << xml;
        at = found;
    }

    // Reads into a second log map of the same definition, where the names "Same", "P3" and "P4"
    // can be resolved to indexes again.
    LogMap* back = vdf.createLogMap();
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(korr::String::fromUtf8(xml));
    in.beginElement(L"logmap");
    back->serialize(static_cast<korr::Archive&>(in));
    EXPECT_TRUE(back->isEqual(*m));
    // The new log map started with a UUID of its own. Reading replaces it with the archived one.
    EXPECT_EQ(back->text(MetaObject::TextKind::ClassText),
              m->text(MetaObject::TextKind::ClassText));
    // The empty name written for the missing parameter comes back as index -1, with the parameter
    // disabled.
    EXPECT_EQ(back->tertiaryParameterIndex(), -1);
    EXPECT_FALSE(back->isTertiaryEnabled());
}

TEST_F(LogMapFixture, DefinitionRecordsKeepTheSettings)
{
    LogMap* m = vdf.createLogMap();
    m->setName("LM");
    m->setLoggedParameter(vdf.parameterAt(2));
    m->setSecondaryParameter(vdf.parameterAt(5));
    m->setTertiaryParameter(vdf.parameterAt(6));
    m->setTertiaryMinimum(-3.0);
    m->setWeight100(60);
    // Writes and reads the settings in three record versions. Version 16 has a fixed record of 128
    // bytes, and 0x10000 is the one that also carries the tertiary parameter.
    for (int id : {16, 20, 0x10000}) {
        vellora::VdfArchive ar(id);
        ar.beginRecord();
        ar.setLegacyRecordSize(128);
        m->serializeRecord(ar);
        if (id <= 16) {
            EXPECT_EQ(ar.size(), 128u);
        }
        // A new log map for each version, so that a setting the record lacks cannot be left over
        // from the version before.
        LogMap* back = vdf.createLogMap();
        vellora::VdfArchive reader;
        reader.resetForReading(ar.data(), ar.size());
        // The reader is told the version and the record size with the same values as the writer,
        // so that both sides agree on the layout.
        reader.setVersion(id);
        reader.beginRecord();
        reader.setLegacyRecordSize(128);
        back->serializeRecord(reader);
        // Reading must use up exactly what was written. Leftover bytes would mean that the two
        // directions disagree about the fields of this version.
        EXPECT_EQ(reader.remaining(), 0u) << id;
        EXPECT_EQ(back->name(), "LM");
        EXPECT_EQ(back->secondaryParameterIndex(), 5);
        EXPECT_TRUE(back->isSecondaryEnabled());
        EXPECT_EQ(back->weight100(), 60);
        // The tertiary parameter lives only in the current record.
        EXPECT_EQ(back->isTertiaryEnabled(), id == 0x10000) << id;
        EXPECT_EQ(back->tertiaryMinimum(), id == 0x10000 ? -3.0 : 0.0) << id;
    }
}

// ---- The target item ----

// The log map "LM" over the 16 x 16 base map, a calibration attached, the
// 16 x 16 map "Same" in memory at 0x100 (16-bit cells) and the 16-site table
// "Line".
struct LogMapTargetFixture : LogMapFixture
{
    // The constructor of LogMapFixture has already run, so the maps exist and findMap can find
    // "Same".
    LogMapTargetFixture()
    {
        vdf.attachCalibration(&cal);
        logMap = vdf.createLogMap();
        logMap->setName("LM");
        logMap->setBaseMap(base);
        same = vdf.findMap("Same");
        same->setDataType(7);
        same->setAddress(0x100, 2);
        vellora::Table* line = vdf.createTable();
        line->setName("Line");
        line->xAxis().setCount(16);
    }
    // Detaches first because cal belongs to this class and is destroyed before vdf, which belongs
    // to the base class. The definition would otherwise still refer to a calibration that is gone.
    ~LogMapTargetFixture() override { vdf.attachCalibration(nullptr); }
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    LogMap* logMap = nullptr;
    vellora::Map* same = nullptr;
};

TEST_F(LogMapTargetFixture, WithoutTargetOrValueTypeTheFixedAnswersApply)
{
    vellora::LogMapTarget& target = logMap->target();
    EXPECT_EQ(target.asLogMapTarget(), &target);
    EXPECT_EQ(target.logMap(), logMap);
    EXPECT_EQ(target.name(), "LM");
    EXPECT_EQ(target.vdf(), &vdf);
    EXPECT_EQ(target.axisCount(), 2);
    EXPECT_EQ(target.siteCount(), 256);
    EXPECT_EQ(target.getDependency(1), logMap);
    EXPECT_EQ(target.getDependency(2), nullptr);
    EXPECT_EQ(target.getDependency(5), nullptr);
    EXPECT_EQ(target.dependencyCount(), 2);
    EXPECT_TRUE(target.isWritable());

    // With neither a target nor a logged parameter the conversions hand the raw value back
    // unchanged and there is no text for it.
    EXPECT_EQ(target.decimals(), 68);
    const Var raw(0x1234, vellora::VarType::UInt16);
    EXPECT_EQ(target.realFromRaw(raw), raw);
    EXPECT_EQ(target.rawFromReal(raw), raw);
    EXPECT_EQ(target.adjustRaw(raw, 10.0), raw);
    EXPECT_TRUE(target.rawToText(raw).empty());
    // Starts as true so that the refusal of the text is visible.
    bool ok = true;
    EXPECT_EQ(target.textToRaw("12", ok).payload(), 0u);
    EXPECT_FALSE(ok);
    Var low, high;
    target.rawRange(low, high);
    EXPECT_EQ(low.toDouble(), 0.0);
    EXPECT_EQ(high.toDouble(), 255.0);
    // Cleared so that the check of realRange cannot pass on the values rawRange left behind.
    low = high = Var();
    target.realRange(low, high, 0);
    EXPECT_EQ(low.toDouble(), 0.0);
    EXPECT_EQ(high.toDouble(), 255.0);
    EXPECT_EQ(target.realStep(raw).toDouble(), 1.0);

    // Values are the calibration's target cells of the log map.
    EXPECT_TRUE(target.getRaw(17, nullptr).isUndefined()) << "no cell yet";
    // No calibration is given, so the value goes to the attached one. Site 17 is again row 1,
    // column 1.
    ASSERT_TRUE(target.setRaw(Var::ofFloat(2.5f), 17));
    Var cell;
    ASSERT_TRUE(cal.getLogMapTarget(*logMap, 1, 1, cell));
    EXPECT_EQ(cell.toDouble(), 2.5);
    EXPECT_EQ(target.getRaw(17, nullptr).toDouble(), 2.5);
    EXPECT_EQ(target.getReal(17).toDouble(), 2.5);
    // An undefined value and a negative site are refused with false.
    EXPECT_FALSE(target.setRaw(Var(), 17)) << "nothing to store";
    EXPECT_FALSE(target.setRaw(Var::ofFloat(1.0f), -1));
}

// The expected values are asked from the log map and the parameter and not written as numbers, so
// the test states who answers and not how the conversion works.
TEST_F(LogMapTargetFixture, WithoutTargetTheLoggedParameterConverts)
{
    vellora::Parameter* p = vdf.parameterAt(0);
    p->setDataType(7);
    p->setAddress(0x40, 2);
    logMap->setLoggedParameter(p);
    vellora::LogMapTarget& target = logMap->target();
    const Var raw(300, p->rawType());
    EXPECT_EQ(target.realFromRaw(raw), logMap->realFromRaw(raw));
    EXPECT_EQ(target.rawToText(raw), logMap->rawToText(raw));
    EXPECT_EQ(target.decimals(), p->decimals());
    Var low, high, parameterLow, parameterHigh;
    target.rawRange(low, high);
    p->rawRange(parameterLow, parameterHigh);
    EXPECT_EQ(low, parameterLow);
    EXPECT_EQ(high, parameterHigh);
    bool ok = false;
    // Feeds the item's own text back, so the text is one that the parameter can parse.
    EXPECT_EQ(target.textToRaw(target.rawToText(raw), ok),
              logMap->textToRaw(target.rawToText(raw), ok));
    EXPECT_TRUE(ok);
}

TEST_F(LogMapTargetFixture, AResolvedTargetAnswersForTheItem)
{
    logMap->setAttribute("target_map", "Same");
    vellora::LogMapTarget& target = logMap->target();
    ASSERT_EQ(target.targetObject(), same);
    EXPECT_EQ(target.targetMap(), same);
    EXPECT_EQ(target.name(), "LM") << "the item keeps its own name";
    EXPECT_EQ(target.logMap(), logMap);

    // Site 17 of a map of 16-bit cells at 0x100 lies at 0x100 + 2 * 17 = 0x122. The map has no
    // byte order set, and the low byte EF comes first.
    ASSERT_TRUE(target.setRaw(Var(0xBEEF, same->rawType()), 17));
    EXPECT_EQ(cal.peek(0x100 + 2 * 17, 2), (std::vector<std::uint8_t>{0xEF, 0xBE}));
    EXPECT_EQ(target.getRaw(17, nullptr), same->getRaw(17, nullptr));
    EXPECT_EQ(target.getReal(17), same->getReal(17));
    EXPECT_EQ(target.rawType(), same->rawType());
    EXPECT_EQ(target.address(17).address, same->address(17).address);
    EXPECT_EQ(target.decimals(), same->decimals());
    EXPECT_EQ(target.rawToText(Var(5, same->rawType())), same->rawToText(Var(5, same->rawType())));
    EXPECT_EQ(target.axis(1), same->axis(1));
    EXPECT_EQ(target.dependencyCount(), same->dependencyCount() + 3);
    EXPECT_EQ(target.getDependency(2), same);
    // Slot 3 of the item is slot 0 of the target map: the target's dependencies follow the item's
    // own.
    EXPECT_EQ(target.getDependency(3), same->getDependency(0));
    Var cell;
    // The write went into the memory of the target map, so the calibration holds no separate
    // target cell for this site.
    EXPECT_FALSE(cal.getLogMapTarget(*logMap, 1, 1, cell)) << "no cell of its own";

    // The target dies with its definition entry: the item falls back.
    vdf.removeMap(same->vdfIndex());
    EXPECT_EQ(target.targetObject(), nullptr);
    EXPECT_EQ(target.dependencyCount(), 2);
    EXPECT_EQ(target.decimals(), 68);
}

// "Line" has 16 sites, just like the first axis of the base map, so the number of axes is what
// rules it out.
TEST_F(LogMapTargetFixture, ATableOfOneAxisIsNoTargetOfATwoAxisLogMap)
{
    CapturedTrace trace;
    logMap->setAttribute("target_map", "Line");
    EXPECT_EQ(logMap->target().targetObject(), nullptr);
    EXPECT_TRUE(logged(trace.lines, "<Error> :LogMapTarget: Target map 'Line' dimensionality "
                                    "does not match log map 'LM'."));
}

} // namespace
