// The sparse fill methods on small grids of known sites: the empty and
// single-site cases, ties, the ends of the linear fill, the degenerate
// triangle, known sites kept, and Delaunay values at their own sites on
// large maps.
#include "app/calmodel/SparseFill.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace korr::sparse_fill_test {

using Values = std::vector<vellora::Var>;

// The proposals as doubles, NaN for "unchanged".
std::vector<double> proposals(const Values& values)
{
    std::vector<double> out;
    for (const vellora::Var& v : values)
        out.push_back(v.isDefined() ? v.toDouble() : std::nan(""));
    return out;
}

int definedCount(const Values& values)
{
    int n = 0;
    for (const vellora::Var& v : values)
        n += v.isDefined() ? 1 : 0;
    return n;
}

TEST(SparseFillTest, NoKnownSitesAndOneKnownSite)
{
    struct Case
    {
        std::shared_ptr<IFillMethod> method;
        int definedWithNone; // of 3 x 4 sites
        int definedWithOne;  // one site known
    };
    // A single known site leaves 11 of the 12 to propose. Delaunay proposes nothing in either
    // case, since one site spans no triangle.
    const Case cases[] = {
        {std::make_shared<NearestFill>(), 12, 11},
        {std::make_shared<IdwFill>(), 0, 11},
        {std::make_shared<Linear1dFill>(), 12, 11},
        {std::make_shared<DelaunayFill>(), 0, 0},
    };
    for (const Case& c : cases) {
        Values values;
        // Rows come before columns here, while a KnownSite starts with x: {1, 2, 7.5} below is
        // column 1 of row 2, flat index 2 * 4 + 1 = 9.
        c.method->fillSites(values, 3, 4, {});
        ASSERT_EQ(values.size(), 12u);
        EXPECT_EQ(definedCount(values), c.definedWithNone) << c.method->name().toUtf8();
        // With nothing known, a method that does propose offers a plain 0.0.
        for (const vellora::Var& v : values)
            if (v.isDefined()) {
                EXPECT_TRUE(v.isDouble());
                EXPECT_EQ(v.toDouble(), 0.0);
            }
        // The same vector is passed again without clearing, so the fill must also reset old
        // proposals. Otherwise the known site would still hold the 0.0 some methods gave it in the
        // first call.
        c.method->fillSites(values, 3, 4, {{1, 2, 7.5}});
        EXPECT_EQ(definedCount(values), c.definedWithOne) << c.method->name().toUtf8();
        EXPECT_FALSE(values[2 * 4 + 1].isDefined()) << "the known site is never proposed";
        for (const vellora::Var& v : values)
            if (v.isDefined())
                EXPECT_DOUBLE_EQ(v.toDouble(), 7.5) << c.method->name().toUtf8();
    }
    EXPECT_EQ(NearestFill().name(), "Nearest");
    EXPECT_EQ(IdwFill().name(), "Inverse Distance Weighting");
    EXPECT_EQ(DelaunayFill().name(), "Delaunay Triangulation");
    EXPECT_EQ(Linear1dFill().name(), "Linear");
}

TEST(SparseFillTest, NearestTiesGoToTheFirstSelected)
{
    Values values;
    // Column 1 is one step from both sites. The order of the list settles the tie, not the
    // position: swapping the two changes the answer from 9 to 1.
    NearestFill().fillSites(values, 1, 3, {{2, 0, 9}, {0, 0, 1}});
    EXPECT_EQ(values[1].toDouble(), 9.0);
    NearestFill().fillSites(values, 1, 3, {{0, 0, 1}, {2, 0, 9}});
    EXPECT_EQ(values[1].toDouble(), 1.0);
}

TEST(SparseFillTest, IdwWeighsByPower)
{
    Values values;
    IdwFill idw;
    idw.power = 1.0;
    // Site 1 lies 1 from the 0 and 3 from the 8: (0/1 + 8/3) / (1 + 1/3) = 2.
    idw.fillSites(values, 1, 5, {{0, 0, 0}, {4, 0, 8}});
    EXPECT_DOUBLE_EQ(values[1].toDouble(), 2.0);
    idw.power = 2.0;
    idw.fillSites(values, 1, 5, {{0, 0, 0}, {4, 0, 8}});
    // The weights are 1 and 1/9, so the farther 8 pulls the value to 0.8, less than the 2 it
    // reached with power 1.
    EXPECT_DOUBLE_EQ(values[1].toDouble(), (8.0 / 9) / (1 + 1.0 / 9));
}

TEST(SparseFillTest, LinearHoldsTheEndsAndInterpolatesBetween)
{
    Values values;
    Linear1dFill linear;
    // The sites are listed right to left, so the fill has to bring them into column order itself.
    // Between columns 2 and 5 the slope is (10 - 4) / 3 = 2, giving 6 and 8; outside them the
    // nearer end value is held. Columns 2 and 5 are known and stay unproposed.
    linear.fillSites(values, 1, 8, {{5, 0, 10}, {2, 0, 4}});
    const std::vector<double> expected = {4, 4, std::nan(""), 6, 8, std::nan(""), 10, 10};
    const std::vector<double> got = proposals(values);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // NaN is unequal even to itself, so the unproposed sites need a test of their own.
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << i;
        else
            EXPECT_DOUBLE_EQ(got[i], expected[i]) << i;
    }
}

TEST(SparseFillTest, DelaunayTrianglesAndTheirValues)
{
    // Three collinear sites: one degenerate triangle, rasterised along it.
    DelaunayFill delaunay;
    Values values;
    delaunay.fillSites(values, 1, 5, {{0, 0, 0}, {2, 0, 2}, {4, 0, 4}});
    EXPECT_EQ(delaunay.triangulation().triangles().size(), 1u);
    EXPECT_DOUBLE_EQ(values[1].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(values[3].toDouble(), 3.0);

    // The four corners of a square: two triangles, a plane fills it, the
    // known corners stay unproposed, nothing outside the hull.
    std::vector<KnownSite> corners = {{1, 1, 0}, {4, 1, 3}, {1, 4, 30}, {4, 4, 33}};
    delaunay.fillSites(values, 6, 6, corners);
    // The same object is used again: its triangulation is now that of this fill, not the earlier
    // one with a single triangle.
    EXPECT_EQ(delaunay.triangulation().triangles().size(), 2u);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            const vellora::Var& v = values[static_cast<std::size_t>(r * 6 + c)];
            const bool corner = (r == 1 || r == 4) && (c == 1 || c == 4);
            const bool inside = r >= 1 && r <= 4 && c >= 1 && c <= 4;
            if (!inside || corner) {
                EXPECT_FALSE(v.isDefined()) << r << "," << c;
            } else {
                ASSERT_TRUE(v.isDefined()) << r << "," << c;
                // The corner values 0, 3, 30 and 33 lie on one plane, so the result does not
                // depend on which diagonal splits the square. Row 2, column 3 gives 10 + 2 = 12.
                EXPECT_NEAR(v.toDouble(), 10.0 * (r - 1) + (c - 1), 1e-9) << r << "," << c;
            }
        }
}

TEST(SparseFillTest, DelaunayOnALargeMapKeepsValuesAtTheirSites)
{
    // Known sites far past row and column 100: the nudge reaches whole sites
    // there, yet a plane must come back as that plane at every site.
    const int n = 140;
    // Rows and columns 0, 20, ..., 120 give 49 sites. The hull therefore ends at 120, short of the
    // grid's 140.
    std::vector<KnownSite> sites;
    const auto plane = [](double x, double y) { return 2.0 * x + 3.0 * y; };
    for (int r = 0; r < n; r += 20)
        for (int c = 0; c < n; c += 20)
            sites.push_back({double(c), double(r), plane(c, r)});
    DelaunayFill delaunay;
    Values values;
    delaunay.fillSites(values, n, n, sites);
    int checked = 0;
    for (int r = 0; r <= 120; ++r)
        for (int c = 0; c <= 120; ++c) {
            const vellora::Var& v = values[static_cast<std::size_t>(r * n + c)];
            if (r % 20 == 0 && c % 20 == 0) {
                EXPECT_FALSE(v.isDefined());
                continue;
            }
            ASSERT_TRUE(v.isDefined()) << r << "," << c;
            // The four corners of each lattice square lie on one circle, so either diagonal is a
            // valid split. A plane gives the same values for both.
            EXPECT_NEAR(v.toDouble(), plane(c, r), 1e-6) << r << "," << c;
            ++checked;
        }
    // Of the 121 * 121 = 14641 sites in the hull 49 are known, which leaves 14592 to check.
    EXPECT_GT(checked, 10000);
    // Nothing beyond the hull (row or column 121 and on).
    EXPECT_FALSE(values[static_cast<std::size_t>(130 * n + 10)].isDefined());
}

TEST(SparseFillTest, CircumcircleOfCollinearPointsIsUnbounded)
{
    // The starting values differ from the expected ones, so the checks prove that all three
    // results are written.
    double cx = 1, cy = 1, r = 0;
    DelaunayTriangulation::circumcircle(0, 0, 1, 1, 2, 2, cx, cy, r);
    EXPECT_EQ(cx, 0.0);
    EXPECT_EQ(cy, 0.0);
    // The largest double stands for an unbounded circle, so the radius stays finite.
    EXPECT_EQ(r, std::numeric_limits<double>::max());
    DelaunayTriangulation::circumcircle(0, 0, 2, 0, 0, 2, cx, cy, r);
    // For a right triangle the centre is the middle of the hypotenuse, here that from (2, 0) to
    // (0, 2).
    EXPECT_DOUBLE_EQ(cx, 1.0);
    EXPECT_DOUBLE_EQ(cy, 1.0);
    EXPECT_DOUBLE_EQ(r, std::sqrt(2.0));
}

} // namespace korr::sparse_fill_test

#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

namespace korr::sparse_fill_test {

// Through a map's model: the known sites in selection order with their
// values, and one proposal per site of the model.
TEST(SparseFillTest, KnownSitesComeFromTheModelInSelectionOrder)
{
    vellora::Vdf vdf;
    vellora::Map* map = vdf.createMap();
    map->setName(String("M"));
    map->setDataType(11);
    map->setAddress(0x1000, 1);
    map->axisObject(0).setCount(4);
    map->axisObject(1).setCount(3);
    vellora::test::MemoryCalibration cal(0x1000, 12, &vdf);
    std::vector<std::uint8_t> bytes(12);
    // The bytes run from 10 to 21, all different, so a value tells which site it came from.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(10 + i);
    cal.poke(0x1000, bytes);
    vdf.attachCalibration(&cal);
    // The objects are joined by plain pointers. Declared in this order, the model goes first at
    // the end of the test, then the session and the Ecu, and the calibration and definition last.
    vellora::Ecu ecu(nullptr);
    ecu.setDefinition(&vdf);
    ecu.setCalibration(&cal);
    calmodel_test::TestSession session(&ecu);
    RCPtr<MetaObjectModel> model(new MetaObjectModel(session, *map));
    model->refreshValues();
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // The product alone is asserted, and the indexes below use rows and columns, so the test does
    // not depend on which axis the model turns into rows.
    ASSERT_EQ(rows * columns, 12);

    // The bottom-left site is added before the top-right one, the reverse of grid order. Known
    // sites sorted by position would fail the checks below.
    ModelSelection known;
    known.add(model->makeIndex(rows - 1, 0));
    known.add(model->makeIndex(0, columns - 1));
    const std::vector<KnownSite> sites = knownSitesOf(*model, known);
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].y, rows - 1);
    EXPECT_EQ(sites[0].x, 0);
    EXPECT_EQ(sites[0].value, model->getScaled(model->makeIndex(rows - 1, 0), nullptr).toDouble());
    EXPECT_EQ(sites[1].x, columns - 1);

    NearestFill nearest;
    Values values;
    nearest.fill(values, *model, known);
    ASSERT_EQ(values.size(), 12u);
    EXPECT_FALSE(values[static_cast<std::size_t>((rows - 1) * columns)].isDefined());
    // The site beside the bottom-left one is a single step from it and farther from the top-right
    // one, so it takes the first value.
    EXPECT_EQ(values[static_cast<std::size_t>((rows - 1) * columns + 1)].toDouble(),
              sites[0].value);
}

} // namespace korr::sparse_fill_test
