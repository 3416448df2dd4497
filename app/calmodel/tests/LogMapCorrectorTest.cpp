// The corrections of a log map's base map and the correction statistics,
// over a 3 x 2 map of one-byte sites held in memory (scaled one to one), its
// log map's cells and target cells in the same calibration (addressed x, y
// there: the site's column, then its row).
#include "app/calmodel/LogMapCorrector.h"
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace korr::logmap_corrector_test {
namespace {

constexpr std::uint32_t kBase = 0x100;
// The default shape. Columns and rows differ, so a row and column mixed up shows as a wrong site.
// A test that needs room for a line or a triangle passes its own shape to Fixture, but
// selectionOf() is tied to these two constants and fits the default shape alone.
constexpr int kColumns = 3;
constexpr int kRows = 2;

// Counts the batches the calibration announces, as a holder does.
class CountingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    // Batches nest: retain, retain, release, release brings depth from 2 back to 0 and counts one
    // batch, because the count rises at the outermost release. A writer that held the calibration
    // site by site would count one batch a site.
    void retain() override { ++depth; }
    void release() override
    {
        if (--depth == 0)
            ++batches;
    }
    int depth = 0;
    int batches = 0;
};

// Members are destroyed in reverse order, so the order of declaration matters: vdf outlives the
// calibration that was given its address, and session and creator outlive the manager built on
// them.
struct Fixture
{
    vellora::Vdf vdf;
    CountingCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    calmodel_test::TestSession session;
    ModelCreatorHook::Scope creator{makeMetaObjectModel};
    std::unique_ptr<ModelManager> manager;
    // Both objects are created by vdf, and the fixture holds plain pointers to them without
    // deleting them.
    vellora::Map* base = nullptr;
    vellora::LogMap* logMap = nullptr;
    // Kept for baseRaw(): with the bytes running along Y first, the row count is the stride from
    // one column to the next.
    int rows = kRows;

    // Every base site 100, every target 1.0, no cell logged.
    explicit Fixture(int columns = kColumns, int rows = kRows) : rows(rows)
    {
        // The wiring goes from the inside out: definition and calibration are joined, the ECU gets
        // both, the session gets the ECU as its holder, and the manager is built on that session.
        // The session's pointer back to the manager can be set only after the manager exists.
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        manager = std::make_unique<ModelManager>(session);
        session.manager = manager.get();
        base = vdf.createMap();
        base->setName("fuel");
        base->setDataType(11);
        base->setAddress(kBase, 1);
        // Axis 0 is X and gives the columns, axis 1 is Y and gives the rows. One byte is poked per
        // site, so the vector below must have columns * rows entries.
        base->axisObject(0).setCount(columns);
        base->axisObject(1).setCount(rows);
        cal.poke(kBase, std::vector<std::uint8_t>(std::size_t(columns * rows), 100));
        logMap = vdf.createLogMap();
        logMap->setName("lambda");
        logMap->setBaseMap(base);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                target(r, c, 1.0);
    }
    ~Fixture()
    {
        // The session's pointer is cleared first, so that while the manager is being destroyed
        // nothing can reach it through the session.
        session.manager = nullptr;
        manager.reset();
    }
    // The tests speak of row and column, the calibration of x and y, so the arguments swap here:
    // target(1, 2, v) sets the cell x = 2, y = 1. logged() swaps them the same way.
    void target(int row, int column, double value)
    {
        cal.setLogMapTarget(*logMap, column, row, vellora::Var::ofDouble(value));
    }
    // The value is a float: 1.1f is not exactly 1.1, which is why tests with such values compare
    // with a tolerance, while those with 1.25f or 0.5f can compare exactly.
    void logged(int row, int column, float value, std::int32_t weight)
    {
        cal.setLogMapCell(*logMap, column, row, value, weight, 1);
    }
    IMetaObjectModel* model() { return manager->modelFor(logMap); }
    // The map's bytes run along Y first.
    int baseRaw(int row, int column) { return cal.byteAt(kBase + column * rows + row); }
    // Absolute corrections: the error itself times the multiplier.
    static CorrectionSettings absolute(double multiplier)
    {
        // Both percent switches are off, so the corrected value is base + (target - logged) x
        // multiplier. Selection and interpolation are off too, so the sites that count are the
        // logged ones until a test turns something on.
        CorrectionSettings s;
        s.errorAsPercent = false;
        s.adjustByPercent = false;
        s.multiplier = multiplier;
        s.selectedOnly = false;
        s.interpolateMissing = false;
        return s;
    }
};

// The weights are listed row by row and must be six, one per site, as the index is not checked.
// They act as flags: a site is added when its entry is exactly 1. Note that resize() takes columns
// first, while ModelIndex takes the row first.
SiteSelection selectionOf(std::vector<float> weights)
{
    SiteSelection s;
    s.resize(kColumns, kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (weights[std::size_t(r * kColumns + c)] == 1.0f)
                s.add(ModelIndex(r, c));
    return s;
}

TEST(LogMapCorrectorTest, TheCorrectionOfASiteFollowsTheSettings)
{
    struct Case
    {
        const char* name;
        bool errorAsPercent;
        bool adjustByPercent;
        double multiplier;
        double target;
        float logged;
        double corrected;
    };
    const Case cases[] = {
        // (1.0 - 1.1) / 1.0 x -1 x 100 = +10.
        {"percent of the base by the relative error", true, true, -1.0, 1.0, 1.1f, 110.0},
        // (20 - 10) x 0.5 = 5 added.
        {"absolute by the absolute error", false, false, 0.5, 20.0, 10.0f, 105.0},
        // (20 - 10) / 20 x 10 = 5 added.
        {"absolute by the relative error", true, false, 10.0, 20.0, 10.0f, 105.0},
        // (20 - 10) x -0.01 x 100 = -10.
        {"percent of the base by the absolute error", false, true, -0.01, 20.0, 10.0f, 90.0},
        // A target of 0 makes no relative error.
        {"a zero target", true, true, -1.0, 0.0, 5.0f, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // Row 1, column 2 is the last site. Its row and column differ, so a swap would put the
        // target and the logged value on some other site.
        f.target(1, 2, c.target);
        f.logged(1, 2, c.logged, 5);
        CorrectionSettings s = Fixture::absolute(c.multiplier);
        s.errorAsPercent = c.errorAsPercent;
        s.adjustByPercent = c.adjustByPercent;
        LogMapCorrector corrector(s, f.model());
        ASSERT_TRUE(corrector.isValid());
        const std::vector<LogMapCorrector::Site> sites = corrector.compute(nullptr);
        // compute() returns an entry for each site, logged or not, row by row. The size is
        // asserted because the next line indexes entry 1 x 3 + 2 = 5, the last of six.
        ASSERT_EQ(sites.size(), std::size_t(kRows * kColumns));
        const LogMapCorrector::Site& site = sites[1 * kColumns + 2];
        // This holds for the zero target too: the site counts as logged and applies, although its
        // error of 0 leaves 100 at 100. So applies tells that a site takes part, not that its
        // value moves.
        EXPECT_TRUE(site.applies);
        EXPECT_NEAR(site.corrected, c.corrected, 1e-4);
        // The sites nothing was logged at keep their base value.
        EXPECT_FALSE(sites[0].applies);
        // corrected is filled in even where applies is false, so a caller must look at applies to
        // tell an untouched site from a changed one.
        EXPECT_EQ(sites[0].corrected, 100.0);
    }
}

TEST(LogMapCorrectorTest, WeightLimitSelectionAndInterpolationChooseTheSites)
{
    Fixture f;
    // Row 0: logged at columns 0 and 2 (weights 10 and 3), column 1 empty.
    f.logged(0, 0, 10.0f, 10);
    f.logged(0, 2, 20.0f, 3);
    // A target of 0 is usable here because the error is absolute. Taken as a percentage of the
    // target, it would give no error at all and the sites would stay at 100.
    f.target(0, 0, 0.0);
    f.target(0, 1, 0.0);
    f.target(0, 2, 0.0);
    // corrected = base + (0 - logged) x -1.
    CorrectionSettings s = Fixture::absolute(-1.0);
    {
        // Each block builds a new corrector, so a setting changed just before it counts without
        // notifyChanged(), and no grid is left over from the block before.
        const auto sites = LogMapCorrector(s, f.model()).compute(nullptr);
        EXPECT_EQ(sites[0].corrected, 110.0);
        EXPECT_FALSE(sites[1].applies);
        EXPECT_EQ(sites[2].corrected, 120.0);
    }
    // Only weights above 5 count.
    s.weightLimit = 5.0;
    {
        // Weight 10 at column 0 passes the limit of 5, weight 3 at column 2 does not.
        const auto sites = LogMapCorrector(s, f.model()).compute(nullptr);
        EXPECT_TRUE(sites[0].applies);
        EXPECT_FALSE(sites[2].applies);
    }
    // Two logged sites: the one between them lies on their segment.
    s.weightLimit = 0.0;
    // The limit is back at 0 so that both logged sites count again; with a single one left there
    // would be no segment to interpolate on.
    s.interpolateMissing = true;
    {
        const auto sites = LogMapCorrector(s, f.model()).compute(nullptr);
        ASSERT_TRUE(sites[1].applies);
        // applies without logged marks a filled site. Its value is halfway between 10 and 20, that
        // is 15, and the correction follows as for a logged one: 100 + (0 - 15) x -1 = 115.
        EXPECT_FALSE(sites[1].logged);
        EXPECT_DOUBLE_EQ(sites[1].value, 15.0);
        EXPECT_DOUBLE_EQ(sites[1].corrected, 115.0);
        // Row 1 lies off the segment.
        EXPECT_FALSE(sites[3].applies);
    }
    // The selection's weights scale; a weight of 0 skips the site.
    s.interpolateMissing = false;
    s.selectedOnly = true;
    // Only row 0, column 0 is selected. The soft range lets the selection fade out over its
    // neighbours instead of dropping to 0 at its edge.
    SiteSelection selection = selectionOf({1, 0, 0, 0, 0, 0});
    selection.setSoftRange(1.0);
    {
        const auto sites = LogMapCorrector(s, f.model()).compute(&selection);
        EXPECT_EQ(sites[0].corrected, 110.0);
        // Two columns from the selected site the weight is exp(-2), about 0.135. It scales the
        // correction, not the logged value's own weight: 20 x 0.135 is about 2.71, so the site
        // ends near 102.71.
        EXPECT_NEAR(sites[2].corrected, 100.0 + 20.0 * std::exp(-2.0), 1e-4);
    }
    // Without a soft range a site is in or out: column 2 gets its whole correction of 20, column 0
    // none, although it was logged.
    const SiteSelection hard = selectionOf({0, 0, 1, 0, 0, 0});
    {
        const auto sites = LogMapCorrector(s, f.model()).compute(&hard);
        EXPECT_FALSE(sites[0].applies);
        EXPECT_EQ(sites[0].corrected, 100.0);
        EXPECT_EQ(sites[2].corrected, 120.0);
    }
    // A selection of another grid counts every site outside it as 1.
    SiteSelection small;
    // The 1 x 1 grid covers row 0, column 0 and has nothing selected there, so that site weighs 0
    // and is skipped. Column 2 lies outside the grid and gets its full correction.
    small.resize(1, 1);
    {
        const auto sites = LogMapCorrector(s, f.model()).compute(&small);
        EXPECT_FALSE(sites[0].applies);
        EXPECT_EQ(sites[2].corrected, 120.0);
    }
}

TEST(LogMapCorrectorTest, ASiteAtOrBelowTheWeightLimitHasNoFiguresWithoutInterpolation)
{
    Fixture f;
    f.logged(0, 0, 0.5f, 4);
    f.logged(0, 1, 0.5f, 2);
    f.target(0, 2, 0.0);
    f.logged(0, 2, 0.5f, 4);
    // Relative error, absolute adjustment, multiplier -1. With targets of 1 at columns 0 and 1,
    // the 0.5 logged there makes an error of 0.5, provided the weight lets the site count.
    CorrectionSettings s = Fixture::absolute(-1.0);
    s.errorAsPercent = true;
    s.weightLimit = 2.0;
    LogMapCorrector corrector(s, f.model());
    ASSERT_TRUE(corrector.isValid());
    struct Case
    {
        int column;
        // An empty optional and 0 are different answers: column 1 has no error because its weight
        // is refused, column 2 has one and it is 0.
        std::optional<double> error; // relative, t = 1 (0 at column 2)
    };
    const Case cases[] = {
        {0, 0.5},          // (1 - 0.5) / 1
        {1, std::nullopt}, // weight 2: not above the limit
        {2, 0.0},          // a target of 0 makes no relative error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(corrector.targetError(1.0, 0, c.column), c.error);
        EXPECT_EQ(corrector.scaledError(1.0, 0, c.column).has_value(), c.error.has_value());
        // The first argument is the site's weight from the selection and scales the correction: at
        // column 0 it is 0.5 x -1 x 0.5 = -0.25. Where there is no error there is no correction
        // either, not a correction of 0.
        EXPECT_EQ(corrector.correction(0.5, 0, c.column),
                  c.error ? std::optional<double>(*c.error * -1.0 * 0.5) : std::nullopt);
        EXPECT_EQ(corrector.correctedValue(0, c.column, nullptr).has_value(), c.error.has_value());
        // A weight of 0 (a site outside the selection) has no logged value.
        EXPECT_FALSE(corrector.targetError(0.0, 0, c.column).has_value());
    }
    IMetaObjectModel* baseModel = f.manager->modelFor(f.base);
    // Column 1 is the site refused for its weight. Its base value changes after the corrector was
    // built, so the preview must read the current 42 and not a 100 remembered from construction.
    baseModel->setScaled(vellora::Var::ofDouble(42.0), baseModel->makeIndex(0, 1), 2);
    ASSERT_TRUE(corrector.preview(SiteSelection()));
    EXPECT_EQ(baseModel->getPreviewValue(baseModel->makeIndex(0, 1)).toDouble(), 42.0)
        << "the preview of a site without correction is its current value";
    // The calls above, from targetError() to preview(), ran on this one corrector, so none of them
    // built a grid.
    EXPECT_EQ(corrector.gridBuilds(), 0u) << "no grid without interpolation";
}

TEST(LogMapCorrectorTest, TwoLoggedSitesFillTheBresenhamLineBetweenThem)
{
    // A 5 x 3 map, logged at (column 0, row 0) and (column 4, row 2): the
    // line steps (1, 0), (2, 1), (3, 1); (1, 1) lies within half a site of
    // the segment but off the line.
    Fixture f(5, 3);
    // logged() takes the row first. The ends are 10 and 30 and lie four columns apart, so each
    // step along the line adds 20 / 4 = 5.
    f.logged(0, 0, 10.0f, 1);
    f.logged(2, 4, 30.0f, 1);
    CorrectionSettings s = Fixture::absolute(1.0);
    s.interpolateMissing = true;
    LogMapCorrector corrector(s, f.model());
    ASSERT_TRUE(corrector.isValid());
    struct Case
    {
        // Row first, so the line's step (2, 1) named above, column 2 in row 1, is the entry {1,
        // 2}.
        int row, column;
        std::optional<double> value;
    };
    const Case cases[] = {
        {0, 1, 15.0}, {1, 2, 20.0},         {1, 3, 25.0},         {0, 0, 10.0},
        {2, 4, 30.0}, {1, 1, std::nullopt}, {0, 4, std::nullopt}, {2, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << ", " << c.column);
        // The comparison is exact, and can be: steps of 5 from 10 have no rounding. The three
        // empty entries hold that sites beside the line get nothing, not even the nearest logged
        // value.
        EXPECT_EQ(corrector.loggedValue(1.0, c.row, c.column), c.value);
    }
}

TEST(LogMapCorrectorTest, ThreeOrMoreLoggedSitesFillTheirTriangles)
{
    // Three sites on one row: the nudge keeps them a triangle, filled
    // along the row. Four corners of a square (on one circle without the
    // nudge): two triangles over the square.
    {
        Fixture f(5, 3);
        f.logged(0, 0, 10.0f, 1);
        f.logged(0, 2, 20.0f, 1);
        f.logged(0, 4, 30.0f, 1);
        CorrectionSettings s = Fixture::absolute(1.0);
        s.interpolateMissing = true;
        LogMapCorrector corrector(s, f.model());
        // Halfway between 10 and 20, then halfway between 20 and 30. Each half of the row is
        // filled from its own two neighbours, not from the outer pair alone.
        EXPECT_EQ(corrector.loggedValue(1.0, 0, 1), 15.0);
        EXPECT_EQ(corrector.loggedValue(1.0, 0, 3), 25.0);
        // The nudge gives the flat triangle a little height, but not enough to reach the next row.
        EXPECT_FALSE(corrector.loggedValue(1.0, 1, 1).has_value());
    }
    {
        Fixture f(5, 3);
        f.logged(0, 0, 10.0f, 1);
        f.logged(0, 2, 10.0f, 1);
        f.logged(2, 0, 30.0f, 1);
        f.logged(2, 2, 30.0f, 1);
        CorrectionSettings s = Fixture::absolute(1.0);
        s.interpolateMissing = true;
        LogMapCorrector corrector(s, f.model());
        // The four values lie on one plane, 10 in row 0 and 30 in row 2, so the result does not
        // depend on which diagonal splits the square: row 1 is 20 in each of its three columns.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                SCOPED_TRACE(testing::Message() << r << ", " << c);
                const std::optional<double> v = corrector.loggedValue(1.0, r, c);
                ASSERT_TRUE(v.has_value());
                EXPECT_NEAR(*v, 10.0 + 10.0 * r, 1e-9) << "linear from row 0 to row 2";
            }
        // The square ends at column 2. Sites beyond the logged ones are not extrapolated.
        EXPECT_FALSE(corrector.loggedValue(1.0, 1, 3).has_value()) << "outside the hull";
    }
}

TEST(LogMapCorrectorTest, TheGridIsBuiltOncePerStaleness)
{
    Fixture f(5, 3);
    IMetaObjectModel* model = f.model();
    f.logged(0, 0, 10.0f, 1);
    f.logged(0, 4, 30.0f, 1);
    CorrectionSettings s = Fixture::absolute(1.0);
    s.interpolateMissing = true;
    LogMapCorrector corrector(s, model);
    (void)corrector.compute(nullptr);
    (void)corrector.loggedValue(1.0, 0, 2);
    // compute() and loggedValue() share one grid: the second call finds it built and leaves the
    // count at 1.
    EXPECT_EQ(corrector.gridBuilds(), 1u);
    EXPECT_EQ(corrector.loggedValue(1.0, 0, 2), 20.0);
    // The next read after this builds the grid again, even though no logged value has changed.
    corrector.markStale();
    (void)corrector.loggedValue(1.0, 0, 2);
    EXPECT_EQ(corrector.gridBuilds(), 2u);
    // A change of the settings, or of the calibration (a new reading),
    // builds it again.
    s.notifyChanged();
    (void)corrector.loggedValue(1.0, 0, 2);
    EXPECT_EQ(corrector.gridBuilds(), 3u);
    IMetaObjectModel* baseModel = f.manager->modelFor(f.base);
    // The write goes to the base map, at a site where nothing was logged, and still makes the grid
    // stale: the corrector goes by the calibration having changed, not by which cell did.
    baseModel->setScaled(vellora::Var::ofDouble(50.0), baseModel->makeIndex(2, 2), 2);
    (void)corrector.loggedValue(1.0, 0, 2);
    EXPECT_EQ(corrector.gridBuilds(), 4u);
    // Interpolation turned off: the grid is emptied, not built.
    s.interpolateMissing = false;
    // Row 0, column 2 was filled, never logged, so it must lose its value. A grid left from before
    // would still answer 20.
    s.notifyChanged();
    EXPECT_FALSE(corrector.loggedValue(1.0, 0, 2).has_value());
}

TEST(LogMapCorrectorTest, ABaseMapOfAnotherShapeGetsNoInterpolation)
{
    // The log map seen through a transposed proxy has 3 rows and 2 columns,
    // its base map 2 rows and 3 columns: the grid would be filled by the one
    // shape and read by the other.
    Fixture f(3, 2);
    f.logged(0, 0, 10.0f, 1);
    f.logged(0, 2, 30.0f, 1);
    f.logged(1, 0, 10.0f, 1);
    MetaObjectModelProxy turned;
    // The orientation 1 is the transposed one; the assert on the row count below makes sure the
    // shapes really differ before the test relies on it.
    turned.setSource(f.model(), 1);
    ASSERT_EQ(turned.rowCount(), 3);
    CorrectionSettings s = Fixture::absolute(1.0);
    s.interpolateMissing = true;
    LogMapCorrector corrector(s, &turned);
    ASSERT_TRUE(corrector.isValid());
    // The turned proxy has just two columns, so column 2 cannot be its own: loggedValue() takes
    // row and column in the log map's own layout, whichever model the corrector was given.
    EXPECT_EQ(corrector.loggedValue(1.0, 0, 2), 30.0) << "logged sites still count";
    // This site lies midway between 10 and 30 and would be 20, as the last line of the test shows.
    // The corrector stays valid and gives up interpolation alone.
    EXPECT_FALSE(corrector.loggedValue(1.0, 0, 1).has_value());
    EXPECT_FALSE(corrector.loggedValue(1.0, 1, 1).has_value());
    // The same log map through its own model interpolates.
    LogMapCorrector own(s, f.model());
    EXPECT_EQ(own.loggedValue(1.0, 0, 1), 20.0);
}

TEST(LogMapCorrectorTest, ApplyWritesTheBaseMapInOneBatchAndResetsTheCells)
{
    Fixture f;
    f.logged(0, 1, 0.8f, 4);
    f.logged(1, 0, 1.2f, 4);
    // The remaining settings are the defaults, and the test leans on them: relative error,
    // adjustment in percent of the base, multiplier -1 and the reset of applied sites.
    CorrectionSettings s;
    s.selectedOnly = false;
    s.interpolateMissing = false;
    LogMapCorrector corrector(s, f.model());
    // The selection is empty, which restricts nothing here because selectedOnly is off.
    ASSERT_TRUE(corrector.apply(SiteSelection()));
    // (1 - 0.8) x -1 x 100 = -20; (1 - 1.2) x -1 x 100 = +20.
    EXPECT_EQ(f.baseRaw(0, 1), 80);
    EXPECT_EQ(f.baseRaw(1, 0), 120);
    EXPECT_EQ(f.baseRaw(0, 0), 100);
    // Byte 1 x 2 + 0 = 2 is row 0, column 1, the site that went to 80. Its state byte changes
    // along with its value.
    EXPECT_EQ(f.cal.stateAt(kBase + 1 * kRows + 0), ValueState::Calculated);
    // Two sites were written under one hold of the calibration, and the depth of 0 shows that each
    // retain() was matched by a release().
    EXPECT_EQ(f.cal.batches, 1);
    EXPECT_EQ(f.cal.depth, 0);
    // Started at -1 so that a read which left them alone could not pass for the zeros expected
    // below.
    float value = -1.0f;
    float weight = -1.0f;
    std::uint8_t state = 0;
    // The cell is addressed x, y: x = 1, y = 0 is row 0, column 1. Clearing its weight keeps a
    // second apply from correcting the same readings twice.
    ASSERT_TRUE(f.cal.logMapCell(*f.logMap, 1, 0, value, weight, &state));
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(state, ValueState::Pasted);

    // Without the reset the cells keep what was logged.
    f.logged(0, 2, 0.5f, 4);
    // (1 - 0.5) x -1 x 100 = -50 takes column 2 from 100 to 50. With the cell kept at weight 4,
    // applying again would correct it again from the new base value.
    s.resetAppliedSites = false;
    ASSERT_TRUE(LogMapCorrector(s, f.model()).apply(SiteSelection()));
    EXPECT_EQ(f.baseRaw(0, 2), 50);
    ASSERT_TRUE(f.cal.logMapCell(*f.logMap, 2, 0, value, weight, &state));
    EXPECT_EQ(weight, 4);
}

TEST(LogMapCorrectorTest, PreviewShowsEverySiteOnTheBaseModel)
{
    Fixture f;
    f.logged(0, 0, 0.9f, 2);
    CorrectionSettings s;
    s.selectedOnly = false;
    s.interpolateMissing = false;
    IMetaObjectModel* baseModel = f.manager->modelFor(f.base);
    ASSERT_TRUE(LogMapCorrector(s, f.model()).preview(SiteSelection()));
    // (1 - 0.9) x -1 x 100 = -10. The tolerance is for 0.9f, which is not exactly 0.9. A site
    // without correction shows its base value and compares exactly.
    EXPECT_NEAR(baseModel->getPreviewValue(baseModel->makeIndex(0, 0)).toDouble(), 90.0, 1e-4);
    EXPECT_EQ(baseModel->getPreviewValue(baseModel->makeIndex(1, 2)).toDouble(), 100.0);
    // Nothing was written.
    EXPECT_EQ(f.baseRaw(0, 0), 100);
}

TEST(LogMapCorrectorTest, WithoutBaseMapOrTargetNothingIsOffered)
{
    {
        Fixture f;
        EXPECT_TRUE(CorrectionSettings().canApply(f.model()));
        // The model was already made by the call above, so canApply() must look at the log map as
        // it is now. apply() checks for itself and returns false instead of relying on the caller
        // to ask first.
        f.logMap->setBaseMap(nullptr);
        EXPECT_FALSE(CorrectionSettings().canApply(f.model()));
        EXPECT_FALSE(CorrectionSettings().apply(f.model(), SiteSelection()));
    }
    {
        // A log map without target cells or target object.
        Fixture f;
        vellora::LogMap* other = f.vdf.createLogMap();
        other->setBaseMap(f.base);
        EXPECT_FALSE(CorrectionSettings().canApply(f.manager->modelFor(other)));
    }
    // A null model is a valid question and gets a plain no.
    EXPECT_FALSE(CorrectionSettings().canApply(nullptr));
}

TEST(LogMapCorrectorTest, TheStatisticsFeedTheProxysValueModes)
{
    Fixture f;
    f.logged(0, 0, 1.25f, 3);
    IMetaObjectModel* model = f.model();
    // The settings belong to the model and are changed through the reference, so the statistics
    // made from the model use the same ones. Fields set directly announce nothing, hence the
    // notifyChanged() after them.
    CorrectionSettings& settings = model->getLogMapCorrections();
    settings.errorAsPercent = true;
    settings.adjustByPercent = true;
    settings.multiplier = -1.0;
    settings.notifyChanged();
    // e = (t - L) / t = (1 - 1.25) / 1; the base value takes no part.
    const LogMapCorrectionStats stats(model);
    EXPECT_DOUBLE_EQ(*stats.targetError(0, 0), -0.25);
    // -0.25 x -1 x 100 = 25 percent, and -0.25 x -1 = 0.25 as an absolute figure. Both are offered
    // side by side, although adjustByPercent is on.
    EXPECT_DOUBLE_EQ(*stats.correctionPercent(0, 0), 25.0);
    EXPECT_DOUBLE_EQ(*stats.correctionAbsolute(0, 0), 0.25);
    EXPECT_FALSE(stats.targetError(0, 1).has_value());
    // Row 5 does not exist on this map; the answer is an empty optional, as for a site without a
    // reading.
    EXPECT_FALSE(stats.targetError(5, 0).has_value());

    MetaObjectModelProxy proxy;
    proxy.setSource(model, 0);
    const auto textAt = [&](int row, int column) {
        return proxy.text(ModelIndex(row, column), 5).toStdString();
    };
    proxy.setValueMode(ValueMode::TargetError);
    EXPECT_EQ(textAt(0, 0), "-0.25");
    EXPECT_EQ(textAt(0, 1), "");
    proxy.setValueMode(ValueMode::CorrectionPercent);
    EXPECT_EQ(textAt(0, 0), "25.00");
    proxy.setValueMode(ValueMode::CorrectionAbsolute);
    EXPECT_EQ(textAt(0, 0), "0.25");
    // New cells reach the statistics with the source's next change.
    f.logged(1, 1, 0.5f, 3);
    proxy.setValueMode(ValueMode::TargetError);
    EXPECT_EQ(textAt(1, 1), "0.50");
}

TEST(CorrectionSettingsTest, DefaultsFollowTheObject)
{
    vellora::Vdf vdf;
    vellora::LogMap* oxygen = vdf.createLogMap();
    // The name is compared with its case: "Oxygen Feedback" gets the special defaults, "Oxygen
    // feedback" the ordinary ones.
    oxygen->setName("Oxygen Feedback");
    vellora::LogMap* other = vdf.createLogMap();
    other->setName("Oxygen feedback");
    CorrectionSettings s;
    int changes = 0;
    s.changed.connect(&s, [&](std::uint32_t) { ++changes; });
    // A value that is no default of either object, so the next check shows that setDefaults()
    // replaces it.
    s.multiplier = 7.0;
    s.setDefaults(oxygen);
    EXPECT_EQ(s.multiplier, -0.01);
    EXPECT_FALSE(s.errorAsPercent);
    EXPECT_FALSE(s.errorAsPercentEnabled);
    // Several fields change, the signal comes once.
    EXPECT_EQ(changes, 1);
    // Greyed: neither the setter nor the property changes it.
    s.setErrorAsPercent(true);
    EXPECT_FALSE(s.errorAsPercent);
    std::shared_ptr<PropertyModel> properties = s.properties();
    PropertyNode* node = properties->findNode(String("Error as Percentage"));
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->property.get(), nullptr);
    EXPECT_FALSE(node->property.get()->isEnabled());
    node->property.get()->setValue(Variant(true));
    EXPECT_FALSE(s.errorAsPercent);

    s.setDefaults(other);
    EXPECT_EQ(s.multiplier, -1.0);
    EXPECT_TRUE(s.errorAsPercent);
    // The node was looked up before the defaults changed, so the property follows the settings'
    // flag live and need not be fetched again.
    EXPECT_TRUE(node->property.get()->isEnabled());

    other->setAttribute(String("correction_mul"), String("0.5"));
    other->setAttribute(String("adjust_by_percentage"), String("0"));
    // Not readable as a yes or no, so errorAsPercent keeps the ordinary default of true, while the
    // two valid attributes beside it take effect.
    other->setAttribute(String("error_as_percentage"), String("maybe"));
    s.setDefaults(other);
    EXPECT_EQ(s.multiplier, 0.5);
    EXPECT_FALSE(s.adjustByPercent);
    EXPECT_TRUE(s.errorAsPercent);
    // An attribute on the object outranks the default tied to its name: 0.5 instead of -0.01.
    oxygen->setAttribute(String("correction_mul"), String("0.5"));
    s.setDefaults(oxygen);
    EXPECT_EQ(s.multiplier, 0.5);
}

TEST(CorrectionSettingsTest, ThePropertiesComeInTheirCategoriesAndWriteTheFields)
{
    CorrectionSettings s;
    std::shared_ptr<PropertyModel> properties = s.properties();
    // The same property model comes back on a second call, so nodes and connections a view holds
    // stay good.
    EXPECT_EQ(s.properties(), properties);
    ASSERT_EQ(properties->rowCount(), 2);
    // The top rows are categories, and the properties are their children. The lists are compared
    // in order, so moving a property fails the test as well as dropping one.
    const auto idsUnder = [&](int row) {
        std::vector<std::string> ids;
        const ModelIndex category = properties->index(row, 0);
        for (int r = 0; r < properties->rowCount(category); ++r)
            ids.push_back(
                properties->propertyAt(properties->index(r, 0, category))->id().toStdString());
        return ids;
    };
    EXPECT_EQ(idsUnder(0),
              (std::vector<std::string>{"preview", "selected_only", "interpolate_missing",
                                        "reset_applied_sites", "weight_limit"}));
    EXPECT_EQ(idsUnder(1),
              (std::vector<std::string>{"error_as_percent", "multiplier", "adjust_by_percent"}));
    int changes = 0;
    s.changed.connect(&s, [&](std::uint32_t) { ++changes; });
    // Text and typed values both end in the settings' fields, and each write announces itself
    // once, which makes the two changes counted below.
    properties->findNode(String("Multiplier"))->property->setValueText(String("2.5"));
    EXPECT_EQ(s.multiplier, 2.5);
    properties->findNode(String("Preview"))->property->setValue(Variant(false));
    EXPECT_FALSE(s.preview);
    EXPECT_EQ(changes, 2);
    EXPECT_NE(properties->findNode(String("Multiplier"))
                  ->property->hint()
                  .toStdString()
                  .find("used to adjust percentage of base map.\n\nNegative"),
              std::string::npos);
}

} // namespace
} // namespace korr::logmap_corrector_test
