// The calibration object model over a small definition held in memory:
// shape, reading and writing, the change handler, scaling modes, preview
// and the answers without an object.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/FxObject.h"
#include "app/calmodel/IModelView.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/LogMapHandler.h"
#include "app/calmodel/MetaObjectModelPlaceholder.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelChangeRouter.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/testsupport/NullComms.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/FuelScalars.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using korr::MetaObjectModel;
using korr::ModelIndex;
using korr::ModelSelection;
using vellora::Var;

// A calibration in memory that announces its writes, as the holder does,
// and counts the reads that fall inside a watched span.
class AnnouncingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;

    // Counts a read by its start address alone, in the half-open window from watchStart up to but
    // not including watchEnd. A read that begins below the window and runs into it is therefore
    // not counted.
    bool readBytes(const vellora::EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override
    {
        if (ref.address >= watchStart && ref.address < watchEnd)
            ++watchedReads;
        return MemoryCalibration::readBytes(ref, data, states);
    }
    // The counter goes up before the base class is asked, so a refused attempt counts too. A test
    // that finds writes at 0 has thus shown that the model did not even try. The change is
    // announced after the bytes are stored, because listeners read them back during the
    // announcement.
    bool writeBytes(const vellora::EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        ++writes;
        if (!MemoryCalibration::writeBytes(ref, data, state, option))
            return false;
        announce(ref.address, ref.size);
        return true;
    }
    // Sends the change notice without touching a byte. Tests pair it with poke(), which alters
    // memory silently, and so choose for themselves when the model learns of a change.
    void announce(std::uint32_t address, std::uint32_t size)
    {
        calChanged(std::vector<vellora::ChangeDetail>{{address, size, 0}});
    }
    // Starting a watch also clears the counter, so call this right before the action to be
    // measured. The end address is exclusive: a 96-element map of 2-byte elements at 0x200 is
    // watched up to 0x200 + 192.
    void watch(std::uint32_t start, std::uint32_t end)
    {
        watchStart = start;
        watchEnd = end;
        watchedReads = 0;
    }

    int writes = 0;
    // With both bounds at 0 the window is empty and no read is counted until watch() is called.
    std::uint32_t watchStart = 0;
    std::uint32_t watchEnd = 0;
    // Mutable because readBytes() is const and still has to count.
    mutable int watchedReads = 0;
};

// Records what a model tells its views: the last availability it reported and how often it asked
// the view to close. It detaches from nothing itself, so a test must keep it alive as long as a
// model holds its address.
class FakeView : public korr::IModelView
{
public:
    void setObjectAvailable(bool available) override { this->available = available; }
    void closeView() override { ++closed; }
    bool available = false;
    int closed = 0;
};

// Wires a definition, a calibration, an ECU and a session together by plain pointers. The order of
// the members matters: cal takes the address of vdf, and destruction runs backwards, so the
// session and the ECU go before the calibration and the definition they point to.
struct Fixture
{
    vellora::Vdf vdf;
    AnnouncingCalibration cal{0, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;

    Fixture()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
    }
    // The helpers hand out bare pointers to objects that the definition made and keeps, so they
    // are good for as long as the fixture lives. The second argument of setAddress() is the
    // element size in bytes, here 1.
    vellora::Option* option(const char* name, std::uint32_t address)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(11);
        o->setAddress(address, 1);
        return o;
    }
    // Elements lie one byte apart from the given address, so column 2 of a table at 0x100 is the
    // byte at 0x102.
    vellora::Table* table(std::uint32_t address, int count)
    {
        vellora::Table* t = vdf.createTable();
        t->setName("table");
        t->setDataType(11);
        t->setAddress(address, 1);
        t->xAxis().setCount(count);
        return t;
    }
    // 16-bit elements, axis 0 of `columns`, axis 1 of `rows`.
    vellora::Map* map(std::uint32_t address, int columns, int rows)
    {
        vellora::Map* m = vdf.createMap();
        m->setName("map");
        m->setDataType(7);
        m->setAddress(address, 2);
        // Axis 1 runs fastest in memory: the element index is column * rows + row. In a 12 x 8 map
        // at 0x200, row 1 of column 1 is element 9 and starts at 0x212.
        m->axisObject(0).setCount(columns);
        m->axisObject(1).setCount(rows);
        return m;
    }
};

// Counts the change emissions of a model and keeps the last selection.
struct ChangeLog
{
    int count = 0;
    // An empty selection means that everything is to be shown anew. Tests tell a reset from a
    // change of single cells by this, so check count first: before the first emission the
    // selection is empty as well.
    ModelSelection last;
    // The slot captures the address of this log, so the log must not be copied or moved once it
    // follows a model. Tests call this after filling the model's values, which keeps emissions
    // from the set-up out of the count.
    void follow(korr::Model& model)
    {
        model.changed.connect([this](const ModelSelection& selection, const korr::Model*) {
            ++count;
            last = selection;
        });
    }
};

// Columns come from axis 0 and rows from axis 1, while a table is a single row. An axis without
// elements empties the whole grid: 0 columns by 8 rows answers 0 and 0, not 8 rows of nothing.
TEST(MetaObjectModelTest, ShapeOfScalarTableMapAndEmptyObject)
{
    Fixture f;
    struct Case
    {
        const char* what;
        vellora::MetaObject* object;
        int rows;
        int columns;
    };
    const Case cases[] = {
        {"scalar", f.option("scalar", 0x10), 1, 1},
        {"table of 16", f.table(0x100, 16), 1, 16},
        {"map 12 x 8", f.map(0x200, 12, 8), 8, 12},
        {"no elements", f.map(0x400, 0, 8), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MetaObjectModel model(c.object, &f.session);
        EXPECT_EQ(model.rowCount(), c.rows);
        EXPECT_EQ(model.columnCount(), c.columns);
        EXPECT_TRUE(model.isRealModel());
    }
}

TEST(MetaObjectModelTest, CellsAddressColumnAsAxisZeroAndRowAsAxisOne)
{
    Fixture f;
    vellora::Map* map = f.map(0x200, 3, 4);
    // Element 7 is axis-0 index 1, axis-1 index 3: column 1, row 3.
    f.cal.poke(0x200 + 7 * 2, {0x34, 0x12});
    MetaObjectModel model(map, &f.session);
    // The element is stored low byte first, so 0x34, 0x12 reads as 0x1234. The raw value and the
    // cached one must both find it at the same cell.
    EXPECT_EQ(model.getRaw(model.makeIndex(3, 1), nullptr).toDouble(), 0x1234);
    EXPECT_EQ(*model.getRVal(model.makeIndex(3, 1)), 0x1234);
    // This is cell (1, 1), element 1 * 4 + 1 = 5, which was not poked. It would show a mix-up of
    // rows and columns or a wrong stride.
    EXPECT_EQ(*model.getRVal(model.makeIndex(1, 3 - 2)), 0.0);
    // The grid has rows 0 to 3 and columns 0 to 2, so these are the first indices beyond either
    // edge. The cached read throws there, while the setters answer false.
    EXPECT_THROW(model.getRVal(model.makeIndex(4, 0)), korr::Exception);
    EXPECT_THROW(model.getRVal(model.makeIndex(0, 3)), korr::Exception);
}

// Text equal to what the cell shows counts as no edit. Leaving an editor without a change must not
// mark the cell as written or add an undo step.
TEST(MetaObjectModelTest, TypingTheCurrentValueWritesAndEmitsNothing)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 4);
    f.cal.poke(0x102, {42});
    MetaObjectModel model(table, &f.session);
    ChangeLog log;
    log.follow(model);
    const ModelIndex cell = model.makeIndex(0, 2);
    const korr::String current = model.getValueText(cell);
    // Guards the next check: with an empty text, its refusal could come from there being nothing
    // to parse instead of from the value being unchanged.
    ASSERT_FALSE(current.empty());

    EXPECT_FALSE(model.setText(cell, korr::DisplayRole, current));
    EXPECT_EQ(f.cal.writes, 0);
    EXPECT_EQ(log.count, 0);

    // Unparsable text is ignored too.
    EXPECT_FALSE(model.setText(cell, korr::DisplayRole, korr::String("not a number")));
    EXPECT_EQ(f.cal.writes, 0);

    // A new value is written with state 2 and its cell announced.
    EXPECT_TRUE(model.setText(cell, korr::DisplayRole, korr::String("0x2B")));
    EXPECT_EQ(f.cal.byteAt(0x102), 0x2B);
    // The mask compares the low five bits of the state and leaves the upper bits open.
    EXPECT_EQ(f.cal.stateAt(0x102) & 0x1F, 2);
    EXPECT_EQ(f.cal.writes, 1);
    // How many emissions one edit causes is left open here. What counts is that the last of them
    // names the edited cell.
    ASSERT_GE(log.count, 1);
    EXPECT_TRUE(log.last.contains(cell));
}

// A value beyond what the byte can hold is not refused: the nearest limit is stored and the call
// still answers true. A caller must read the value back to learn what was kept.
TEST(MetaObjectModelTest, SetScaledOutOfRangeStoresTheClamp)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 2);
    MetaObjectModel model(table, &f.session);
    const ModelIndex cell = model.makeIndex(0, 1);
    struct Case
    {
        double requested;
        double stored;
    };
    // A value between two raw steps is cached as what the element now holds.
    for (const Case& c :
         {Case{300.0, 255.0}, Case{-5.0, 0.0}, Case{17.0, 17.0}, Case{17.4, 17.0}}) {
        // All cases use the same cell in turn. When 17.4 is asked for, the byte already holds 17
        // from the case before, and the call answers true all the same.
        SCOPED_TRACE(c.requested);
        EXPECT_TRUE(model.setScaled(Var::ofDouble(c.requested), cell, 2));
        // The cache must hold the stored 17, not the requested 17.4, or the view would show a
        // value that the calibration does not contain.
        EXPECT_EQ(*model.getRVal(cell), c.stored);
        EXPECT_EQ(f.cal.byteAt(0x101), std::uint8_t(c.stored));
    }
    // The table has columns 0 and 1. Column 2 is refused with false rather than an exception.
    EXPECT_FALSE(model.setScaled(Var::ofDouble(1.0), model.makeIndex(0, 2), 2));
}

TEST(MetaObjectModelTest, WritesToReadOnlyObjectsOrOutsideTheGridAreRefused)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 2);
    MetaObjectModel model(table, &f.session);
    EXPECT_FALSE(model.setRaw(Var(1, vellora::VarType::UInt8), model.makeIndex(1, 0), 2));
    // The flag is set after the model was built, so the model has to ask the object at the time of
    // the write instead of remembering an earlier answer.
    table->setFlag(vellora::EcuObject::kReadOnly, true);
    EXPECT_FALSE(model.isWritable());
    EXPECT_FALSE(model.setRaw(Var(1, vellora::VarType::UInt8), model.makeIndex(0, 0), 2));
    EXPECT_FALSE(model.setText(model.makeIndex(0, 0), korr::DisplayRole, korr::String("0x05")));
    // Attempts are counted before the base class decides, so 0 means that each of the three calls
    // was turned away in the model.
    EXPECT_EQ(f.cal.writes, 0);
}

// The change handler finds the elements a change lies in by arithmetic and
// reads only those again.
TEST(MetaObjectModelTest, ChangedBytesReReadOnlyTheirElements)
{
    Fixture f;
    vellora::Map* map = f.map(0x200, 12, 8); // 96 elements of 2 bytes
    MetaObjectModel model(map, &f.session);
    // Fills the cache first, so that the reads counted below come from the announcements and not
    // from a first load.
    model.refreshValues();
    ChangeLog log;
    log.follow(model);

    struct Case
    {
        const char* what;
        std::uint32_t address;
        std::uint32_t size;
        std::vector<std::pair<int, int>> cells; // (row, column)
    };
    // Element p is column p / 8, row p % 8.
    const Case cases[] = {
        {"one byte, high half of element 9", 0x200 + 9 * 2 + 1, 1, {{1, 1}}},
        {"two bytes across elements 10 and 11", 0x200 + 10 * 2 + 1, 2, {{2, 1}, {3, 1}}},
        {"first byte of the map", 0x200, 1, {{0, 0}}},
        {"last byte of the map", 0x200 + 95 * 2 + 1, 1, {{7, 11}}},
        {"starting before the map", 0x1FE, 3, {{0, 0}}},
    };
    // Worked example: two bytes from 0x215 are offsets 21 and 22 in the map. Divided by 2 they
    // give elements 10 and 11, which are rows 2 and 3 of column 1. For the range starting at
    // 0x1FE, the first two bytes lie before the map and the third is the low half of element 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes(c.size, 0x5A);
        f.cal.poke(c.address, bytes);
        // The watch begins after the poke and right before the announcement, so each case counts
        // its own reads from 0.
        f.cal.watch(0x200, 0x200 + 96 * 2);
        log.count = 0;
        f.cal.announce(c.address, c.size);
        // One read per touched element: neither the whole map nor one read per changed byte.
        EXPECT_EQ(f.cal.watchedReads, int(c.cells.size()));
        // Elements hit by the same change are gathered into one emission, so two changed cells
        // cause one redraw.
        ASSERT_EQ(log.count, 1);
        ASSERT_EQ(log.last.count(), int(c.cells.size()));
        for (const auto& [row, column] : c.cells)
            EXPECT_TRUE(log.last.contains(model.makeIndex(row, column))) << row << "," << column;
        // Compares the cache with the value taken from the object. It comes after the read count
        // was checked, so reads made here cannot disturb that count.
        for (const auto& [row, column] : c.cells)
            EXPECT_EQ(*model.getRVal(model.makeIndex(row, column)),
                      model.getScaled(model.makeIndex(row, column), nullptr).toDouble());
    }

    // A change outside the object reads nothing and emits nothing.
    f.cal.watch(0x200, 0x200 + 96 * 2);
    log.count = 0;
    f.cal.announce(0x1000, 4);
    // The range starts at 0x1000, well past the map's last byte at 0x2BF.
    EXPECT_EQ(f.cal.watchedReads, 0);
    EXPECT_EQ(log.count, 0);
}

// Display units applied to the definition change every value's scaling
// without a byte written: the model reads all its values again and tells
// its views to show everything anew.
TEST(MetaObjectModelTest, NewDisplayUnitsReReadEveryValue)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 2);
    f.cal.poke(0x100, {10, 20});
    MetaObjectModel model(table, &f.session);
    model.refreshValues();
    ASSERT_EQ(*model.getRVal(model.makeIndex(0, 1)), 20);
    ChangeLog log;
    log.follow(model);
    // Bytes that changed unannounced stand in for the new scaling.
    f.cal.poke(0x100, {30, 40});
    // Still the old value: getRVal() answers from the cache, and a silent poke does not reach it.
    // Without this check the test could not tell a re-read from a direct read.
    EXPECT_EQ(*model.getRVal(model.makeIndex(0, 1)), 20);
    f.vdf.unitsChanged();
    EXPECT_EQ(*model.getRVal(model.makeIndex(0, 0)), 30);
    EXPECT_EQ(*model.getRVal(model.makeIndex(0, 1)), 40);
    EXPECT_GE(log.count, 1);
    EXPECT_TRUE(log.last.isEmpty()) << "a reset, not single cells";
}

// The model does not announce its own write a second time. The calibration reports the changed
// bytes, the model reads the element again and emits once, so edits and outside changes take the
// same path to the views.
TEST(MetaObjectModelTest, AWriteThroughTheModelComesBackAsItsCell)
{
    Fixture f;
    vellora::Map* map = f.map(0x200, 3, 2);
    MetaObjectModel model(map, &f.session);
    model.refreshValues();
    ChangeLog log;
    log.follow(model);
    const ModelIndex cell = model.makeIndex(1, 2);
    // Row 1 of column 2 is element 2 * 2 + 1 = 5, the two bytes at 0x20A. The value 500 needs both
    // of them, so a write of a single byte would show.
    EXPECT_TRUE(model.setRaw(Var(500, vellora::VarType::UInt16), cell, 2));
    EXPECT_EQ(f.cal.writes, 1);
    ASSERT_EQ(log.count, 1);
    EXPECT_EQ(log.last.count(), 1);
    EXPECT_TRUE(log.last.contains(cell));
    EXPECT_EQ(*model.getRVal(cell), 500.0);
    EXPECT_EQ(model.getCachedValueState(cell) & 0x1F, 2);
}

// Finding the touched elements means dividing a byte offset by the element size. The announced
// change starts at the object's own address, so the model cannot dismiss it as lying elsewhere and
// has to deal with the zero size.
TEST(MetaObjectModelTest, ObjectWithoutElementSizeRefreshesWithoutDividing)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 4);
    table->setAddress(0x100, 0); // element size 0, no gap
    MetaObjectModel model(table, &f.session);
    ChangeLog log;
    log.follow(model);
    f.cal.announce(0x100, 2);
    // Nothing to divide by: the model redraws everything rather than
    // picking elements.
    ASSERT_EQ(log.count, 1);
    EXPECT_TRUE(log.last.isEmpty());
}

TEST(MetaObjectModelTest, AxisMemoryChangeOnlyReRunsTheAxisCheck)
{
    Fixture f;
    vellora::Table* breakpoints = f.table(0x300, 4);
    breakpoints->setName("breakpoints");
    f.cal.poke(0x300, {10, 20, 30, 40});
    vellora::Map* map = f.map(0x200, 4, 2);
    vellora::Axis& axis = map->axisObject(0);
    axis.setKind(vellora::Axis::kCodeIndirect);
    // The map's column axis now takes its breakpoints from the other table, found by its index in
    // the definition. The bytes from 0x300 to 0x303 therefore matter to the map although they lie
    // outside its own memory.
    axis.setChannelIndex(breakpoints->vdfIndex());
    MetaObjectModel model(map, &f.session);
    ASSERT_EQ(model.columnCount(), 4);
    model.refreshValues();
    EXPECT_TRUE(model.axesValid());
    ChangeLog log;
    log.follow(model);

    // Breakpoints that stop rising: the values stay untouched, the check is
    // run again and fails, and the views redraw.
    f.cal.watch(0x200, 0x210);
    // The breakpoints become 10, 20, 10, 40, so the third falls below the second and the axis no
    // longer rises.
    f.cal.poke(0x302, {10});
    f.cal.announce(0x302, 1);
    // The watched window is exactly the map's 4 * 2 elements of 2 bytes, 0x200 up to 0x210. No
    // read there shows that the values were left alone.
    EXPECT_EQ(f.cal.watchedReads, 0);
    ASSERT_EQ(log.count, 1);
    EXPECT_TRUE(log.last.isEmpty());
    EXPECT_FALSE(model.axesValid());
}

// A comms engine whose status word the test sets.
using StatusComms = vellora::test::NullComms;

// Hands each engine over to its caller but keeps a plain pointer to the last one, so the test can
// still change its status. The pointer is good as long as the new owner keeps that engine.
class StatusCommsFactory : public vellora::CommsFactory
{
public:
    std::unique_ptr<vellora::Comms> createComms(const vellora::CommsOwner&) override
    {
        auto comms = std::make_unique<StatusComms>();
        // Taken before the return, which moves ownership out of the local pointer.
        last = comms.get();
        return comms;
    }
    StatusComms* last = nullptr;
};

// The text of a cell depends on the connection at the moment of asking. No change is announced
// between the cases, and still the text goes at status 0x01 and is back at 0x03.
TEST(MetaObjectModelTest, ConnectedInCommsStateOneHidesTextsOfRegionObjects)
{
    Fixture f;
    vellora::Region* region = f.vdf.createRegion();
    region->setRange(0x100, 0x100);
    vellora::Table* inRegion = f.table(0x100, 2);
    vellora::Table* outside = f.table(0x800, 2);
    // Both tables hold the same byte, so a difference between their texts can come only from one
    // lying in the region.
    f.cal.poke(0x100, {7});
    f.cal.poke(0x800, {7});
    auto factory = std::make_shared<StatusCommsFactory>();
    // Has to come before the loop: it makes the ECU ask the factory for an engine, and until then
    // factory->last is null.
    f.ecu.commsApi().createProtocol(nullptr, factory);
    MetaObjectModel regionModel(inRegion, &f.session);
    MetaObjectModel outsideModel(outside, &f.session);
    // The same index serves both models, since each of them has a cell at row 0, column 0.
    const ModelIndex cell = regionModel.makeIndex(0, 0);

    struct Case
    {
        std::uint32_t status;
        bool regionText;
    };
    // 0x01: connected, not identified (state 1); 0x03 identified (state 2).
    for (const Case& c : {Case{0x00, true}, Case{0x01, false}, Case{0x03, true}}) {
        SCOPED_TRACE(c.status);
        factory->last->setStatus(c.status);
        EXPECT_EQ(!regionModel.getValueText(cell).empty(), c.regionText);
        EXPECT_FALSE(outsideModel.getValueText(cell).empty());
    }
}

TEST(MetaObjectModelTest, ScalingModesInstallFuelScalarsAndMarkTheLayout)
{
    Fixture f;
    vellora::Map* map = f.map(0x200, 4, 4);
    MetaObjectModel model(map, &f.session);
    EXPECT_EQ(model.getScalingMode(), korr::ScalingMode::Normal);

    model.setScalingMode(korr::ScalingMode::DutyCycleHalf);
    auto* duty = dynamic_cast<vellora::DutyCycleScalar*>(model.fuelScalar());
    ASSERT_NE(duty, nullptr);
    EXPECT_EQ(duty->cycleFactor(), 0.5);
    // The model and the object share one scalar. The object needs it to scale its values, so both
    // sides have to be set and cleared together.
    EXPECT_EQ(map->userScalar(), duty);
    EXPECT_EQ(f.session.layoutMarks, 1);
    EXPECT_EQ(model.getScalingMode(), korr::ScalingMode::DutyCycleHalf);

    // A new mode replaces the scalar that is there, so the pointer in duty belongs to the past
    // from here on.
    model.setScalingMode(korr::ScalingMode::PulseWidth);
    EXPECT_NE(dynamic_cast<vellora::PulseWidthScalar*>(model.fuelScalar()), nullptr);
    EXPECT_EQ(map->userScalar(), model.fuelScalar());

    // Mode 0 changes nothing; Normal takes the scalar away.
    model.setScalingMode(static_cast<korr::ScalingMode>(0));
    EXPECT_EQ(model.getScalingMode(), korr::ScalingMode::PulseWidth);
    model.setScalingMode(korr::ScalingMode::Normal);
    EXPECT_EQ(model.fuelScalar(), nullptr);
    EXPECT_EQ(map->userScalar(), nullptr);
    // One mark for each mode that took effect: DutyCycleHalf, PulseWidth and Normal. The call with
    // mode 0 adds none.
    EXPECT_EQ(f.session.layoutMarks, 3);
}

// The switch is a counter, so several users can ask for preview independently. After two calls
// with true and one with false it is still on, and the second false turns it off.
TEST(MetaObjectModelTest, PreviewSwitchCountsAndPreviewValuesStayInTheGrid)
{
    Fixture f;
    MetaObjectModel model(f.map(0x200, 3, 2), &f.session);
    std::vector<ModelIndex> signalled;
    model.getPreviewSignal().connect([&](const ModelIndex& index) { signalled.push_back(index); });
    model.setPreviewActive(true);
    model.setPreviewActive(true);
    model.setPreviewActive(false);
    EXPECT_TRUE(model.isPreviewActive());
    model.setPreviewActive(false);
    EXPECT_FALSE(model.isPreviewActive());
    // Each of the four calls signals, including those that leave isPreviewActive() as it was.
    EXPECT_EQ(signalled.size(), 4u);

    signalled.clear();
    const ModelIndex cell = model.makeIndex(1, 2);
    model.setPreviewValue(Var::ofDouble(3.5), cell);
    model.setPreviewValue(Var::ofDouble(3.5), cell); // unchanged: no signal
    // Row 2 is outside a grid of 2 rows. The value is dropped without a signal, and reading it
    // back answers undefined.
    model.setPreviewValue(Var::ofDouble(1.0), model.makeIndex(2, 0));
    ASSERT_EQ(signalled.size(), 1u);
    EXPECT_EQ(signalled[0].row(), 1);
    EXPECT_EQ(model.getPreviewValue(cell).toDouble(), 3.5);
    EXPECT_TRUE(model.getPreviewValue(model.makeIndex(2, 0)).isUndefined());
}

TEST(MetaObjectModelTest, RangeSettersMarkTheLayoutAndReset)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 3);
    f.cal.poke(0x100, {10, 20, 30});
    MetaObjectModel model(table, &f.session);
    model.refreshValues();
    // Two intervals are derived: the full one from what an element can hold, 0 to 255, and the
    // data one from the cached values, 10 to 30. That is why refreshValues() comes first.
    model.updateRanges();
    EXPECT_EQ(model.getRange().fullMinimum(), 0.0);
    EXPECT_EQ(model.getRange().fullMaximum(), 255.0);
    EXPECT_EQ(model.getRange().dataMinimum(), 10.0);
    EXPECT_EQ(model.getRange().dataMaximum(), 30.0);
    ChangeLog log;
    log.follow(model);
    model.setRangeMode(korr::RangeMode::user);
    model.setUserMinimum(5.0);
    model.setUserMaximum(25.0);
    // Each of the three setters marks the layout once and emits once, as the next line shows. In
    // user mode the range then answers the user's limits instead of the data's.
    EXPECT_EQ(f.session.layoutMarks, 3);
    EXPECT_EQ(log.count, 3);
    EXPECT_EQ(model.getRange().minimum(), 5.0);
    EXPECT_EQ(model.getRange().maximum(), 25.0);
}

// A range without a mode of its own follows the user's default range mode
// as the session answers it when the range is next derived; the proxies'
// value-mode range asks the session of their source, a placeholder its own.
TEST(MetaObjectModelTest, RangesAskTheSessionForTheDefaultMode)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 3);
    f.cal.poke(0x100, {10, 20, 30});
    MetaObjectModel model(table, &f.session);
    model.refreshValues();
    model.updateRanges();
    korr::ViewRange& range = model.getRange();

    f.session.rangeMode = korr::RangeMode::none;
    // The session sends no notice when its mode changes, so the test has to invalidate the range
    // for the new mode to reach its limits.
    range.invalidate();
    EXPECT_EQ(range.effectiveMode(), korr::RangeMode::none);
    EXPECT_EQ(range.minimum(), 0.0); // the full interval
    f.session.rangeMode = korr::RangeMode::automatic;
    EXPECT_EQ(range.minimum(), 0.0) << "kept until the range is derived again";
    range.invalidate();
    EXPECT_EQ(range.minimum(), 10.0); // the data

    korr::MetaObjectModelProxy proxy;
    proxy.setSource(&model, 0);
    proxy.setValueMode(korr::ValueMode::Weight);
    korr::ViewRange& valueRange = proxy.getRange();
    // In value mode the proxy keeps a range of its own. Sharing the source's range would apply
    // limits for weights to the cells' values.
    ASSERT_NE(&valueRange, &range);
    valueRange.setMode(korr::RangeMode::defaultMode);
    EXPECT_EQ(valueRange.effectiveMode(), korr::RangeMode::automatic);
    f.session.rangeMode = korr::RangeMode::fixed;
    // No invalidate() stands between this and the change of mode: the effective mode follows the
    // session at once, whereas the limits checked further up were kept until the next derivation.
    EXPECT_EQ(valueRange.effectiveMode(), korr::RangeMode::fixed);

    korr::MetaObjectModelPlaceholder placeholder(korr::ModelIdentity{"Gone", "", ""}, &f.session);
    EXPECT_EQ(placeholder.getRange().effectiveMode(), korr::RangeMode::fixed);
    f.session.rangeMode = korr::RangeMode::defaultMode;
    // When the session itself answers the default mode, there is nothing left to ask. The range
    // settles on the preferred mode instead of resolving default to default.
    EXPECT_EQ(placeholder.getRange().effectiveMode(), korr::RangeMode::preferred);
}

// The range a user chose travels with the layout: written by one model,
// read by the next one of the same object.
TEST(MetaObjectModelTest, RangeModeAndUserLimitsSurviveTheArchive)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 3);
    f.cal.poke(0x100, {10, 20, 30});
    const auto write = [](MetaObjectModel& model) {
        korr::ArchiveXml archive(korr::ArchiveWrite);
        {
            // The inner block ends the root element before the archive is turned into text.
            korr::ArchiveElement root(L"root", archive);
            model.serializeRange(archive);
        }
        korr::String text;
        archive.writeToString(text, false);
        return text;
    };
    MetaObjectModel untouched(table, &f.session);
    // A range that was never changed writes no element at all, which keeps stored layouts free of
    // defaults.
    EXPECT_EQ(write(untouched).find(L"range"), korr::String::npos);

    MetaObjectModel first(table, &f.session);
    first.setRangeMode(korr::RangeMode::user);
    first.setUserMinimum(5.0);
    first.setUserMaximum(25.0);
    const korr::String text = write(first);

    // The first text is a full round trip. The second has a mode number that is not known and no
    // limits: the model keeps the default mode and a user maximum of 0 instead of failing, so a
    // damaged layout still loads.
    for (const korr::String& stored : {text, korr::String(L"<root><range mode=\"9\"/></root>")}) {
        MetaObjectModel second(table, &f.session);
        ChangeLog log;
        log.follow(second);
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(stored);
        korr::ArchiveElement root(L"root", archive);
        ASSERT_TRUE(root.entered());
        second.serializeRange(archive);
        // Reading a range emits once, even when its mode was not accepted.
        EXPECT_EQ(log.count, 1);
        if (stored == text) {
            EXPECT_EQ(second.getRange().mode(), korr::RangeMode::user);
            EXPECT_EQ(second.getRange().minimum(), 5.0);
            EXPECT_EQ(second.getRange().maximum(), 25.0);
        } else {
            EXPECT_EQ(second.getRange().mode(), korr::RangeMode::defaultMode) << "unknown mode";
            EXPECT_EQ(second.getRange().userMaximum(), 0.0);
        }
    }
}

// The views are declared outside the inner block because the model calls closeView() from its
// destructor, so they must outlive it.
TEST(MetaObjectModelTest, ViewsAreToldOfAvailabilityAndClosedWithTheModel)
{
    Fixture f;
    FakeView a;
    FakeView b;
    {
        MetaObjectModel model(f.table(0x100, 2), &f.session);
        model.attachView(&a);
        model.attachView(&b);
        // Attaching a view twice holds it once. A single detach is enough to remove it, which
        // leaves a as the one view and keeps b from being closed later.
        model.attachView(&b);
        EXPECT_TRUE(a.available);
        model.detachView(&b);
        EXPECT_EQ(model.getViews().size(), 1u);
    }
    EXPECT_EQ(a.closed, 1);
    EXPECT_EQ(b.closed, 0);
}

// A model without an object must be usable by a view that draws at any time: reads answer empty or
// undefined and writes answer false. Only the identity has no sensible empty answer here, so
// getModelID() throws.
TEST(MetaObjectModelTest, WithoutObjectEveryReadAnswersEmpty)
{
    MetaObjectModel model;
    const ModelIndex cell = model.makeIndex(0, 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_TRUE(model.getValueText(cell).empty());
    EXPECT_TRUE(model.formatValue(cell, -1, nullptr).empty());
    EXPECT_TRUE(model.getRaw(cell, nullptr).isUndefined());
    EXPECT_EQ(model.getCachedValueState(cell), 7);
    EXPECT_FALSE(model.isWritable());
    EXPECT_FALSE(model.setRaw(Var::ofDouble(1.0), cell, 2));
    EXPECT_EQ(model.getWidestText(2), "888");
    EXPECT_EQ(model.getDimensionCount(), 0);
    EXPECT_TRUE(model.getTitle().empty());
    EXPECT_TRUE(model.axesValid());
    try {
        model.getModelID();
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "IMetaObjectModel::getModelID() - no object");
    }
}

TEST(MetaObjectModelTest, IdentityTitleAndCorrections)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 2);
    table->setName("Idle Target");
    MetaObjectModel model(table, &f.session);
    EXPECT_EQ(model.getModelID().name, "Idle Target");
    EXPECT_TRUE(model.getTitle().startsWith(korr::String("Idle Target ")));
    korr::CorrectionSettings& corrections = model.getLogMapCorrections();
    // The same settings object comes back each time, so a caller may hold the reference, and what
    // it changes there is still in place at the next call.
    EXPECT_EQ(&corrections, &model.getLogMapCorrections());
    EXPECT_EQ(corrections.multiplier, -1.0);
    EXPECT_TRUE(corrections.preview && corrections.selectedOnly && corrections.interpolateMissing &&
                corrections.resetAppliedSites);
}

// The signal is raised by hand while the definition stays intact. The model must therefore let go
// on the signal itself and not rely on the definition being destroyed.
TEST(MetaObjectModelTest, DetachesWhenTheDefinitionIsReleased)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 2);
    MetaObjectModel model(table, &f.session);
    ASSERT_EQ(model.getObject(), table);
    (*f.vdf.releaseSignal())(&f.vdf);
    EXPECT_EQ(model.getObject(), nullptr);
    EXPECT_EQ(model.columnCount(), 0);
}

// An object of a definition the ECU does not hold (or not yet) goes with
// that definition: the model lets go of it, fuel scalar and all, instead of
// keeping a pointer to freed memory.
TEST(MetaObjectModelTest, DetachesWhenTheObjectsOwnDefinitionGoes)
{
    Fixture f;
    auto other = std::make_unique<vellora::Vdf>();
    vellora::Table* table = other->createTable();
    table->setName("table");
    table->setDataType(11);
    table->setAddress(0x100, 1);
    table->xAxis().setCount(2);
    auto model = std::make_unique<MetaObjectModel>(table, &f.session);
    // Installing a scalar ties model and object to each other in both directions. This is the
    // harder case for letting go, since the model has more to undo than a pointer.
    model->setScalingMode(korr::ScalingMode::DutyCycleHalf);
    ASSERT_EQ(model->getObject(), table);
    // Frees the table together with its definition. The model has to detach during this call,
    // because the table pointer is dangling once it returns.
    other.reset();
    EXPECT_EQ(model->getObject(), nullptr);
    EXPECT_EQ(model->columnCount(), 0);
    EXPECT_EQ(model->fuelScalar(), nullptr);
    model.reset(); // must not touch the freed object
}

// A model that outlives the ECU it reads through lets go of it.
TEST(MetaObjectModelTest, DetachesWhenItsEcuGoes)
{
    vellora::Vdf vdf;
    AnnouncingCalibration cal{0, 0x1000, &vdf};
    vdf.attachCalibration(&cal);
    // Held by pointer, and set up without the fixture, so that the ECU can be destroyed in the
    // middle of the test while the definition and the calibration live on.
    auto ecu = std::make_unique<vellora::Ecu>(nullptr);
    ecu->setDefinition(&vdf);
    ecu->setCalibration(&cal);
    korr::calmodel_test::TestSession session;
    session.holder = ecu.get();
    vellora::Table* table = vdf.createTable();
    table->setDataType(11);
    table->setAddress(0x100, 1);
    table->xAxis().setCount(2);
    FakeView view;
    MetaObjectModel model(table, &session);
    model.attachView(&view);
    // Puts the object's memory on the ECU's list of live data, so the model has a registration as
    // well as a pointer to give up.
    model.setLiveView(&view, true);
    ASSERT_EQ(model.getEcu(), ecu.get());
    ecu.reset();
    // The session is told after the ECU has gone, so the model must have learned of it from the
    // ECU. Clearing the pointer here keeps later questions to the session from reaching freed
    // memory.
    session.holder = nullptr;
    EXPECT_EQ(model.getEcu(), nullptr);
    EXPECT_EQ(model.holder(), nullptr);
    EXPECT_TRUE(model.getValueText(model.makeIndex(0, 0)).empty());
    // Switching the live view off must not try to take back a registration from an ECU that no
    // longer exists.
    model.setLiveView(&view, false);
}

// Raw, scaled and typed values take different ways into the model, yet each write must become
// exactly one step. Otherwise a single undo would take back too much or nothing.
TEST(MetaObjectModelTest, EveryWriteIsOneUndoStepOfTheEcu)
{
    Fixture f;
    korr::CommandHistory history;
    f.ecu.setCommandHistory(&history);
    vellora::Table* table = f.table(0x100, 3);
    f.cal.poke(0x100, {1, 2, 3});
    MetaObjectModel model(table, &f.session);
    model.refreshValues();
    const ModelIndex cell = model.makeIndex(0, 1);
    const int start = history.position();

    EXPECT_TRUE(model.setRaw(Var(5, vellora::VarType::UInt8), cell, 2));
    EXPECT_EQ(history.position(), start + 1);
    EXPECT_TRUE(model.setScaled(Var::ofDouble(9.0), cell, 2));
    EXPECT_EQ(history.position(), start + 2);
    EXPECT_TRUE(model.setText(cell, korr::DisplayRole, korr::String("0x2B")));
    EXPECT_EQ(history.position(), start + 3);
    EXPECT_EQ(f.cal.byteAt(0x101), 0x2B);

    // Undo takes back one write at a time, and the cache follows the image.
    history.undo();
    // The byte went 2, 5, 9, 0x2B. The first undo brings back 9, two more end at the original 2,
    // and one redo gives 5 again.
    EXPECT_EQ(f.cal.byteAt(0x101), 9);
    EXPECT_EQ(*model.getRVal(cell), 9.0);
    history.undo();
    history.undo();
    EXPECT_EQ(f.cal.byteAt(0x101), 2);
    EXPECT_EQ(*model.getRVal(cell), 2.0);
    history.redo();
    EXPECT_EQ(f.cal.byteAt(0x101), 5);
    EXPECT_EQ(*model.getRVal(cell), 5.0);
}

TEST(MetaObjectModelTest, TheRegisteredCreatorMakesRealModels)
{
    Fixture f;
    vellora::Table* table = f.table(0x100, 2);
    // The creator is registered for the life of this local, so it must be in place before
    // createModel() and does not leak into other tests.
    const korr::ModelCreatorHook::Scope creator(korr::makeMetaObjectModel);
    korr::RCPtr<korr::IMetaObjectModel> model(korr::createModel(f.session, *table));
    auto* real = dynamic_cast<MetaObjectModel*>(model.get());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->getObject(), table);
    EXPECT_EQ(real->getSession(), &f.session);
    EXPECT_EQ(real->columnCount(), 2);
}

TEST(MetaObjectModelTest, LogMapHitsAndFunctionChangesReachTheViews)
{
    Fixture f;
    vellora::Map* base = f.vdf.createMap();
    base->axisObject(0).setCount(4);
    base->axisObject(1).setCount(3);
    vellora::LogMap* logMap = f.vdf.createLogMap();
    logMap->setBaseMap(base);
    MetaObjectModel logModel(logMap, &f.session);
    korr::LogMapHandler* handler = logModel.getLogMapHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(logModel.isLogMap());
    // The log map takes its shape from the base map: 4 along axis 0 gives the columns, 3 along
    // axis 1 the rows.
    ASSERT_EQ(logModel.rowCount(), 3);
    ASSERT_EQ(logModel.columnCount(), 4);
    ChangeLog log;
    log.follow(logModel);
    // Cells are (x, y): x along the grid's columns.
    handler->siteChanged(3, 2);
    ASSERT_EQ(log.count, 1);
    EXPECT_EQ(log.last.count(), 1);
    // The handler speaks of (3, 2) as x and y, while an index takes the row first, so the pair is
    // swapped.
    EXPECT_TRUE(log.last.contains(logModel.makeIndex(2, 3)));
    // A cell outside the grid is nothing of this model's.
    handler->siteChanged(0, 3);
    handler->siteChanged(4, 0);
    // The grid has x from 0 to 3 and y from 0 to 2, so y = 3 and x = 4 are each one step outside.
    // Neither adds an emission.
    EXPECT_EQ(log.count, 1);
    handler->siteChanged(-1, -1);
    // The pair (-1, -1) stands for the whole map rather than one cell, and reaches the views as a
    // reset.
    EXPECT_EQ(log.count, 2);
    EXPECT_TRUE(log.last.isEmpty());

    // Live views switch the capture on while there are any.
    FakeView view;
    logModel.setLiveView(&view, true);
    EXPECT_TRUE(handler->isActive());
    logModel.setLiveView(&view, false);
    EXPECT_FALSE(handler->isActive());

    korr::FxObject function(korr::String("fx"));
    MetaObjectModel functionModel(&function, &f.session);
    ChangeLog functionLog;
    functionLog.follow(functionModel);
    function.changed();
    ASSERT_GE(functionLog.count, 1);
    EXPECT_TRUE(functionLog.last.isEmpty());
    // Once detached, the function's changes no longer reach the model.
    functionModel.attach(nullptr, nullptr);
    // Cleared after detaching, since letting go of the object may emit as well.
    functionLog.count = 0;
    function.changed();
    EXPECT_EQ(functionLog.count, 0);
}

TEST(MetaObjectModelTest, ViewsOfALogMapTargetAlsoFollowItsLogMap)
{
    Fixture f;
    const korr::ModelCreatorHook::Scope creator(korr::makeMetaObjectModel);
    {
        korr::ModelManager manager(f.session);
        // The manager goes into the session before the models are made, because the target's model
        // has to find the model of its log map.
        f.session.manager = &manager;
        vellora::LogMap* logMap = f.vdf.createLogMap();
        auto* logModel = dynamic_cast<MetaObjectModel*>(manager.modelFor(logMap));
        auto* targetModel = dynamic_cast<MetaObjectModel*>(manager.modelFor(&logMap->target()));
        ASSERT_NE(logModel, nullptr);
        ASSERT_NE(targetModel, nullptr);
        // Log map and target are two models over one handler. Capture switched on through either
        // of them is the same capture.
        EXPECT_EQ(targetModel->getLogMapHandler(), logModel->getLogMapHandler());

        FakeView view;
        targetModel->attachView(&view);
        targetModel->setLiveView(&view, true);
        // The view was attached to the target alone. The target passes it on, so it is told of
        // hits in the log map too.
        EXPECT_EQ(logModel->getViews().size(), 1u);
        EXPECT_TRUE(logModel->getLogMapHandler()->isActive());
        targetModel->detachView(&view);
        EXPECT_TRUE(logModel->getViews().empty());
        // Detaching ends the live state as well, although setLiveView() was not called with false.
        // A view that goes away cannot leave the capture running.
        EXPECT_FALSE(logModel->getLogMapHandler()->isActive());
        // The manager is local to this block, so the session must drop its pointer before the
        // block ends.
        f.session.manager = nullptr;
    }
}

TEST(MetaObjectModelTest, VolatileChangesRedrawLiveObjectsAndRereadRegionObjects)
{
    Fixture f;
    vellora::Region* region = f.vdf.createRegion();
    region->setRange(0x100, 0x100);
    vellora::Table* inRegion = f.table(0x100, 2);
    vellora::Table* live = f.table(0x800, 2);
    MetaObjectModel regionModel(inRegion, &f.session);
    MetaObjectModel liveModel(live, &f.session);
    // The caches have to be filled first, because a region object is redrawn only if its bytes
    // differ from the cached ones.
    regionModel.refreshValues();
    liveModel.refreshValues();
    ChangeLog regionLog;
    ChangeLog liveLog;
    regionLog.follow(regionModel);
    liveLog.follow(liveModel);
    // Unlike announce(), this reports the change as volatile, meaning the bytes may have changed,
    // not that they did.
    auto volatileChange = [&](std::uint32_t address, std::uint32_t size) {
        f.cal.volatileChanged(std::vector<vellora::ChangeDetail>{{address, size, 0}});
    };

    // Live memory is redrawn at once, without reading.
    f.cal.watch(0x800, 0x802);
    volatileChange(0x800, 1);
    EXPECT_EQ(liveLog.count, 1);
    EXPECT_EQ(f.cal.watchedReads, 0);
    EXPECT_EQ(regionLog.count, 0);

    // A region object is compared first: unchanged bytes redraw nothing.
    volatileChange(0x101, 1);
    // The byte at 0x101 still equals the cached one, so the notice alone leads to no redraw.
    EXPECT_EQ(regionLog.count, 0);
    f.cal.poke(0x101, {77});
    volatileChange(0x101, 1);
    // Now the cache held 0 and the image 77. The comparison finds the difference, the cache is
    // updated and the views are told once.
    EXPECT_EQ(regionLog.count, 1);
    EXPECT_EQ(*regionModel.getRVal(regionModel.makeIndex(0, 1)), 77.0);
}

TEST(MetaObjectModelTest, TheHoldersRouterReachesOnlyTheModelsAChangeTouches)
{
    Fixture f;
    // The three objects cover 0x100 to 0x103, 0x104 to 0x107 and 0x200 to 0x20B. The cases below
    // probe the last byte of one, a range across two neighbours and the first byte past the map.
    MetaObjectModel a(f.table(0x100, 4), &f.session);
    MetaObjectModel b(f.table(0x104, 4), &f.session);
    MetaObjectModel map(f.map(0x200, 3, 2), &f.session);
    korr::FxObject function(korr::String("fx"));
    MetaObjectModel every(&function, &f.session); // no memory: every change
    korr::ModelChangeRouter& router = f.ecu.attachment<korr::ModelChangeRouter>();
    using Models = std::vector<MetaObjectModel*>;
    auto reached = [&](std::uint32_t address, std::uint32_t size) {
        Models models = router.modelsFor({{address, size, 0}});
        // Both sides are sorted by address, so the test does not depend on the order in which the
        // router lists its models.
        std::sort(models.begin(), models.end());
        return models;
    };
    auto sorted = [](Models models) {
        std::sort(models.begin(), models.end());
        return models;
    };
    EXPECT_EQ(reached(0x103, 1), sorted({&a, &every}));
    EXPECT_EQ(reached(0x103, 2), sorted({&a, &b, &every}));
    EXPECT_EQ(reached(0x20B, 1), sorted({&map, &every}));
    EXPECT_EQ(reached(0x20C, 1), sorted({&every}));
    {
        MetaObjectModel gone(f.table(0x300, 1), &f.session);
        // Leaving the block destroys the model, and the router must forget it then. The check
        // after the block would otherwise find a pointer to a dead model.
        EXPECT_EQ(reached(0x300, 1), sorted({&gone, &every}));
    }
    EXPECT_EQ(reached(0x300, 1), sorted({&every}));
    // A model attached elsewhere follows its new object only.
    a.attach(b.getObject(), &f.session);
    // No model follows the table at 0x100 any more. Two models may follow the same object, and a
    // change to it then reaches both.
    EXPECT_EQ(reached(0x100, 1), sorted({&every}));
    EXPECT_EQ(reached(0x105, 1), sorted({&a, &b, &every}));
}

TEST(MetaObjectModelTest, LiveViewsRegisterTheLiveMemoryOfTheObject)
{
    Fixture f;
    vellora::Region* region = f.vdf.createRegion();
    region->setRange(0x100, 0x100);
    MetaObjectModel live(f.table(0x800, 4), &f.session);
    MetaObjectModel calibration(f.table(0x100, 4), &f.session);
    const vellora::DataListenerRegistry& registry = f.ecu.commsApi().dataListeners();
    FakeView one;
    FakeView two;
    live.setLiveView(&one, true);
    live.setLiveView(&two, true);
    // Two live views of one model share a single registration. It stays until the last of them is
    // switched off, as the checks below show.
    EXPECT_EQ(registry.entryCount(), 1u);
    EXPECT_TRUE(registry.isCovered(0x800, 4, 0));
    calibration.setLiveView(&one, true);
    EXPECT_FALSE(registry.isCovered(0x100, 1, 0)); // calibration memory is not polled
    live.setLiveView(&one, false);
    EXPECT_TRUE(registry.isCovered(0x800, 4, 0));
    live.setLiveView(&two, false);
    EXPECT_EQ(registry.entryCount(), 0u);

    // A model that goes takes its listeners with it.
    {
        MetaObjectModel gone(f.table(0x900, 2), &f.session);
        gone.setLiveView(&one, true);
        EXPECT_TRUE(registry.isCovered(0x900, 2, 0));
    }
    EXPECT_FALSE(registry.isCovered(0x900, 1, 0));
}

TEST(MetaObjectModelTest, SelectionMovesStayInsideTheGrid)
{
    Fixture f;
    MetaObjectModel model(f.map(0x200, 4, 3), &f.session); // 3 rows, 4 columns
    // Anchor and current cell are set along with the selected cell, as moving and extending start
    // from them.
    auto single = [&](int row, int column) {
        ModelSelection selection;
        selection.select(model.makeIndex(row, column));
        selection.setAnchorAndCurrent(model.makeIndex(row, column), model.makeIndex(row, column));
        return selection;
    };
    struct Case
    {
        // The step is given with columns before rows, while cells are given row first, as the
        // order of the fields shows.
        int row, column, dColumns, dRows;
        bool moved;
        int toRow, toColumn;
    };
    const Case cases[] = {
        {1, 1, 1, 0, true, 1, 2},  {1, 1, 0, -1, true, 0, 1}, {0, 0, -1, 0, false, 0, 0},
        {2, 3, 1, 1, false, 2, 3}, {1, 1, 5, 0, true, 1, 3},  {1, 2, -9, 9, true, 2, 0},
    };
    // Each step is held within 3 rows and 4 columns. From (1, 1), 5 columns to the right stops at
    // column 3 and counts as a move. From the corner (2, 3), a step of 1, 1 ends where it began
    // and answers false.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.row << "," << c.column << " by " << c.dColumns << "," << c.dRows);
        ModelSelection selection = single(c.row, c.column);
        EXPECT_EQ(model.moveSelection(selection, c.dColumns, c.dRows), c.moved);
        ASSERT_EQ(selection.count(), 1);
        EXPECT_TRUE(selection.contains(model.makeIndex(c.toRow, c.toColumn)));
    }

    ModelSelection range = single(1, 1);
    // Extending keeps the anchor at (1, 1) and carries the far corner to (2, 3), the last cell of
    // the grid.
    EXPECT_TRUE(model.extendSelection(range, 5, 5));
    EXPECT_EQ(range.count(), 2 * 3); // rows 1..2, columns 1..3
    EXPECT_TRUE(model.extendSelectionToEdge(range, -1, 0));
    EXPECT_TRUE(range.contains(model.makeIndex(1, 0)));
    ModelSelection edge = single(1, 1);
    EXPECT_TRUE(model.moveSelectionToEdge(edge, 1, 1));
    EXPECT_EQ(edge.count(), 1);
    EXPECT_TRUE(edge.contains(model.makeIndex(2, 3)));
    // The selection already sits in that corner, so nothing moves and the answer is false.
    EXPECT_FALSE(model.moveSelectionToEdge(edge, 1, 1));
}

} // namespace
