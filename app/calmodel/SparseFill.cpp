/*
 * Estimates the unknown sites of a grid from a few known ones. IFillMethod::fill reads the grid
 * size and the known values from the model and hands them to the fillSites of the concrete method.
 * The nearest, inverse distance and linear methods pass an estimate function to fillEach, which
 * visits the sites and skips the known ones. DelaunayFill instead triangulates the sites and draws
 * each triangle into the grid, so it applies the known mask itself. Linear1dFill and DelaunayFill
 * keep working data in members that each call rebuilds, so one object should not run two fills at
 * once.
 */
#include "app/calmodel/SparseFill.h"

#include "app/calmodel/IMetaObjectModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korr {
namespace {

// Whether each site is known, row-major.
std::vector<bool> knownMask(int rows, int columns, const std::vector<KnownSite>& sites)
{
    // Callers pass rows and columns already held at 0 or above, since a negative count would
    // become a huge size here.
    std::vector<bool> known(static_cast<std::size_t>(rows) * columns, false);
    for (const KnownSite& site : sites) {
        const double x = site.x;
        const double y = site.y;
        // The range is tested in doubles before the conversion to an index, and a NaN fails it. A
        // fractional position marks the site it truncates to. Sites outside the grid are not
        // marked, but the estimates still use them.
        if (x >= 0 && y >= 0 && x < columns && y < rows)
            known[static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x)] = true;
    }
    return known;
}

// The common pattern: every site not known gets the estimate, unless it is
// not a number.
template <class Estimate>
void fillEach(std::vector<vellora::Var>& values, int rows, int columns,
              const std::vector<KnownSite>& sites, Estimate estimate)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    // Old contents are dropped, so an element that gets no estimate ends as an empty Var and not
    // as a value from an earlier fill.
    values.assign(static_cast<std::size_t>(rows) * columns, vellora::Var());
    const std::vector<bool> known = knownMask(rows, columns, sites);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const std::size_t at = static_cast<std::size_t>(r) * columns + c;
            if (known[at])
                continue;
            const double v = estimate(static_cast<double>(c), static_cast<double>(r));
            if (!std::isnan(v))
                values[at] = vellora::Var::ofDouble(v);
        }
    }
}

} // namespace

// Keeps the order of the selection, which later decides ties in NearestFill and numbers the
// vertices in DelaunayFill.
std::vector<KnownSite> knownSitesOf(const IMetaObjectModel& model, const ModelSelection& known)
{
    std::vector<KnownSite> sites;
    sites.reserve(static_cast<std::size_t>(known.count()));
    for (const ModelIndex& index : known) {
        const vellora::Var value = model.getScaled(index, nullptr);
        sites.push_back({static_cast<double>(index.column()), static_cast<double>(index.row()),
                         value.toDouble()});
    }
    return sites;
}

// Takes the grid size from the model's root, so the result covers the whole grid and not just the
// selection.
void IFillMethod::fill(std::vector<vellora::Var>& values, const IMetaObjectModel& model,
                       const ModelSelection& knownSites)
{
    fillSites(values, model.rowCount(ModelIndex::root()), model.columnCount(ModelIndex::root()),
              knownSitesOf(model, knownSites));
}

// -- nearest

String NearestFill::name() const
{
    return String("Nearest");
}

// Compares squared distances, which rank the sites as the distances would. On a tie the site
// listed first wins: between sites at x = 0 and x = 2 in one row, x = 1 takes the first. With no
// known site each estimate is 0.0, so the whole grid is filled with zeros.
void NearestFill::fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                            const std::vector<KnownSite>& sites)
{
    fillEach(values, rows, columns, sites, [&](double x, double y) {
        const KnownSite* best = nullptr;
        double bestDistance = 0.0;
        for (const KnownSite& site : sites) {
            const double d = (x - site.x) * (x - site.x) + (y - site.y) * (y - site.y);
            if (!best || d < bestDistance) {
                best = &site;
                bestDistance = d;
            }
        }
        return best ? best->value : 0.0;
    });
}

// -- inverse distance weighting

String IdwFill::name() const
{
    return String("Inverse Distance Weighting");
}

// Averages the known values with weights 1 / distance^power. With power 2, a value 10 at distance
// 1 and a value 20 at distance 2 weigh 1 and 0.25, giving 15 / 1.25 = 12.
void IdwFill::fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                        const std::vector<KnownSite>& sites)
{
    const double p = power;
    fillEach(values, rows, columns, sites, [&](double x, double y) {
        double weighted = 0.0;
        double weights = 0.0;
        for (const KnownSite& site : sites) {
            const double d = std::sqrt((x - site.x) * (x - site.x) + (y - site.y) * (y - site.y));
            // A distance of 0 would give an infinite weight; fillEach avoids it by skipping a
            // known site before asking for an estimate.
            const double w = 1.0 / std::pow(d, p);
            weighted += w * site.value;
            weights += w;
        }
        // With no known sites this is 0 / 0, a NaN, which fillEach turns into an unchanged site.
        return weighted / weights;
    });
}

// -- linear along the row

String Linear1dFill::name() const
{
    return String("Linear");
}

// Interpolates by column alone; the row passed to the estimate is ignored, so in a grid of several
// rows the known sites of all rows would act as one line.
void Linear1dFill::fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                             const std::vector<KnownSite>& sites)
{
    sorted_ = sites;
    // The binary search below needs the sites ordered by x. The sort is made on a copy, and sites
    // with equal x keep their given order.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const KnownSite& a, const KnownSite& b) { return a.x < b.x; });
    fillEach(values, rows, columns, sites, [&](double x, double) {
        if (sorted_.empty())
            return 0.0;
        // Finds the first site at or right of x. Beyond either end the nearest end value is held
        // rather than extrapolated.
        const auto found =
            std::lower_bound(sorted_.begin(), sorted_.end(), x,
                             [](const KnownSite& site, double at) { return site.x < at; });
        if (found == sorted_.end())
            return sorted_.back().value;
        if (found == sorted_.begin())
            return found->value;
        const KnownSite& a = *(found - 1);
        const KnownSite& b = *found;
        // Here a.x < x <= b.x, so the divisor is above zero. Sites (2, value 10) and (6, value 30)
        // give 15 at x = 3.
        return a.value + (x - a.x) / (b.x - a.x) * (b.value - a.value);
    });
}

// -- Delaunay

void DelaunayTriangulation::clear()
{
    points_.clear();
    triangles_.clear();
    bad_.clear();
    free_.clear();
    polygon_.clear();
    minX_ = minY_ = maxX_ = maxY_ = 0.0;
}

void DelaunayTriangulation::addPoint(double x, double y)
{
    // The first point sets the box outright; otherwise the zeros left by clear() would stretch it
    // to the origin.
    if (points_.empty()) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
    } else {
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
    }
    // The position in this list is the vertex number the triangles refer to.
    points_.push_back({x, y});
}

void DelaunayTriangulation::circumcircle(double x1, double y1, double x2, double y2, double x3,
                                         double y3, double& cx, double& cy, double& radius)
{
    // Twice the signed area of the triangle; zero means the points are collinear and no circle
    // exists.
    const double d = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
    if (d == 0.0) {
        cx = 0.0;
        cy = 0.0;
        // Squaring this radius in triangulate() overflows to infinity, so a flat triangle counts
        // as hit by the next point inserted and is replaced.
        radius = std::numeric_limits<double>::max();
        return;
    }
    const double h = x1 * x1 + y1 * y1;
    const double l = x2 * x2 + y2 * y2;
    const double m = x3 * x3 + y3 * y3;
    // For (0, 0), (2, 0) and (0, 2), d is 4 and the centre comes out as (1, 1) with radius
    // sqrt(2).
    cx = ((y2 - y3) * h + (y3 - y1) * l + (y1 - y2) * m) / (2.0 * d);
    cy = ((x1 - x3) * l + (x3 - x2) * h + (x2 - x1) * m) / (2.0 * d);
    radius = std::sqrt((cx - x1) * (cx - x1) + (cy - y1) * (cy - y1));
}

// Numbers from the point count up name the super triangle's vertices, so no point may be added
// while triangles using them are alive.
const DelaunayTriangulation::Point& DelaunayTriangulation::vertex(int v) const
{
    const int n = static_cast<int>(points_.size());
    return v < n ? points_[static_cast<std::size_t>(v)] : super_[v - n];
}

DelaunayTriangulation::Triangle DelaunayTriangulation::make(int a, int b, int c) const
{
    Triangle t;
    t.a = a;
    t.b = b;
    t.c = c;
    const Point& p = vertex(a);
    const Point& q = vertex(b);
    const Point& r = vertex(c);
    circumcircle(p.x, p.y, q.x, q.y, r.x, r.y, t.cx, t.cy, t.radius);
    return t;
}

// Inserts the points one by one: each removes the triangles whose circumcircle contains it and
// joins itself to the edges of the hole. Needs the points and their bounding box from addPoint;
// earlier triangles are discarded.
void DelaunayTriangulation::triangulate()
{
    triangles_.clear();
    const int n = static_cast<int>(points_.size());
    if (n < 3)
        return;
    if (n == 3) {
        triangles_.push_back(make(0, 1, 2));
        return;
    }
    // The larger side of the bounding box scales the super triangle, so it surrounds the points
    // whatever their units.
    const double s = std::max(maxY_ - minY_, maxX_ - minX_);
    const double cx = (minX_ + maxX_) * 0.5;
    const double cy = (minY_ + maxY_) * 0.5;
    super_[0] = {cx - 1000000.0 * s, cy - s};
    super_[1] = {cx, cy + 1000000.0 * s};
    super_[2] = {cx + 1000000.0 * s, cy - s};
    triangles_.push_back(make(n, n + 1, n + 2));

    const auto sameEdge = [](int a, int b, int c, int d) {
        return (a == c && b == d) || (a == d && b == c);
    };
    for (int p = 0; p < n; ++p) {
        const Point& point = points_[static_cast<std::size_t>(p)];
        bad_.clear();
        for (std::size_t t = 0; t < triangles_.size(); ++t) {
            const Triangle& tri = triangles_[t];
            if (tri.removed)
                continue;
            const double dy = point.y - tri.cy;
            const double dx = point.x - tri.cx;
            // The strict comparison leaves a triangle in place when the point lies exactly on its
            // circle.
            if (tri.radius * tri.radius > dy * dy + dx * dx)
                bad_.push_back(static_cast<int>(t));
        }
        polygon_.clear();
        for (const int t : bad_) {
            const Triangle& tri = triangles_[static_cast<std::size_t>(t)];
            const int edges[3][2] = {{tri.a, tri.b}, {tri.b, tri.c}, {tri.c, tri.a}};
            for (const auto& edge : edges) {
                bool shared = false;
                for (const int u : bad_) {
                    if (u == t)
                        continue;
                    const Triangle& other = triangles_[static_cast<std::size_t>(u)];
                    if (sameEdge(edge[0], edge[1], other.a, other.b) ||
                        sameEdge(edge[0], edge[1], other.b, other.c) ||
                        sameEdge(edge[0], edge[1], other.c, other.a)) {
                        shared = true;
                        break;
                    }
                }
                // An edge shared by two hit triangles lies inside the hole and vanishes. An edge
                // held by just one is on its rim and gets a new triangle.
                if (!shared)
                    polygon_.emplace_back(edge[0], edge[1]);
            }
        }
        for (const int t : bad_) {
            // The triangles are flagged and not erased, so the slot numbers in bad_ and free_ stay
            // valid during the insertion.
            triangles_[static_cast<std::size_t>(t)].removed = true;
            free_.push_back(t);
        }
        for (const auto& [a, b] : polygon_) {
            const Triangle made = make(a, b, p);
            // Freed slots are reused first. One hit triangle leaves three rim edges: one new
            // triangle takes its slot and two are appended.
            if (!free_.empty()) {
                triangles_[static_cast<std::size_t>(free_.back())] = made;
                free_.pop_back();
            } else {
                triangles_.push_back(made);
            }
        }
    }
    for (Triangle& tri : triangles_)
        if (!tri.removed && (tri.a >= n || tri.b >= n || tri.c >= n))
            tri.removed = true;
    triangles_.erase(std::remove_if(triangles_.begin(), triangles_.end(),
                                    [](const Triangle& tri) { return tri.removed; }),
                     triangles_.end());
    // Erasing has moved the triangles, so remembered slot numbers would now point at the wrong
    // ones.
    free_.clear();
}

String DelaunayFill::name() const
{
    return String("Delaunay Triangulation");
}

void DelaunayFill::fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                             const std::vector<KnownSite>& sites)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    triangulation_.clear();
    for (const KnownSite& site : sites) {
        // One point is added per site, in order, so vertex number i is sites[i]; the rasterising
        // below relies on this.
        const double x = site.x + 0.0001 * site.y * site.y;
        const double y = site.y + 0.0001 * x * x;
        triangulation_.addPoint(x, y);
    }
    triangulation_.triangulate();

    values.assign(static_cast<std::size_t>(rows) * columns, vellora::Var());
    const std::vector<bool> known = knownMask(rows, columns, sites);
    const auto set = [&](double x, double y, double v) {
        const double tx = std::trunc(x);
        const double ty = std::trunc(y);
        // Written as a negation so that a NaN position is rejected too, before any conversion to
        // an index.
        if (!(tx >= 0 && ty >= 0 && tx < columns && ty < rows))
            return;
        const std::size_t at =
            static_cast<std::size_t>(ty) * columns + static_cast<std::size_t>(tx);
        if (!known[at])
            values[at] = vellora::Var::ofDouble(v);
    };

    // A crossing lies on its scan row; its x is taken as a whole site when
    // rounding alone kept it off one (0.9999... would truncate a site
    // short).
    const auto snap = [](double x) {
        const double whole = std::nearbyint(x);
        return std::fabs(x - whole) < 1e-9 ? whole : x;
    };
    struct Cut
    {
        double x, y, v;
    };
    // The triangles are rasterised at the sites' own positions: the nudge
    // only decides the triangulation (it reaches a whole site from row or
    // column 100 on, and must not move values to other sites).
    for (const DelaunayTriangulation::Triangle& tri : triangulation_.triangles()) {
        const KnownSite* v[3] = {&sites[static_cast<std::size_t>(tri.a)],
                                 &sites[static_cast<std::size_t>(tri.b)],
                                 &sites[static_cast<std::size_t>(tri.c)]};
        const double lowY = std::min({v[0]->y, v[1]->y, v[2]->y});
        const double highY = std::max({v[0]->y, v[1]->y, v[2]->y});
        const long first = static_cast<long>(std::trunc(lowY));
        const long last = static_cast<long>(std::trunc(highY));
        for (long e = first; e <= last; ++e) {
            const double row = static_cast<double>(e);
            Cut cuts[6];
            int count = 0;
            for (int k = 0; k < 3; ++k) {
                const KnownSite& a = *v[k];
                const KnownSite& b = *v[(k + 1) % 3];
                // An edge lying on the row meets it along its whole length, so both its ends are
                // taken. This also keeps the division by dy away from zero.
                if (a.y == row && b.y == row) {
                    cuts[count++] = {a.x, a.y, a.value};
                    cuts[count++] = {b.x, b.y, b.value};
                    continue;
                }
                const double dy = b.y - a.y;
                if (dy == 0.0)
                    continue;
                const double t = (row - a.y) / dy;
                // Both ends count, so a vertex on the row may be found twice; that does no harm,
                // as just the outermost cuts are used. An edge from (0, 0, value 10) to (4, 4,
                // value 30) meets row 1 at t = 0.25, with x = 1 and value 15.
                if (t >= 0.0 && t <= 1.0)
                    cuts[count++] = {snap(a.x + t * (b.x - a.x)), row,
                                     a.value + t * (b.value - a.value)};
            }
            if (count == 0)
                continue;
            std::stable_sort(cuts, cuts + count,
                             [](const Cut& p, const Cut& q) { return p.x < q.x; });
            const Cut& lo = cuts[0];
            const Cut& hi = cuts[count - 1];
            // The row touches the triangle at a single x, as at a tip; interpolating would divide
            // by zero.
            if (hi.x == lo.x) {
                set(lo.x, row, lo.v);
                continue;
            }
            const double vMin = std::min(lo.v, hi.v);
            const double vMax = std::max(lo.v, hi.v);
            const long jFirst = static_cast<long>(std::trunc(lo.x));
            const long jLast = static_cast<long>(std::trunc(hi.x));
            for (long j = jFirst; j <= jLast; ++j) {
                // Truncation can start one site left of the cut, where the line extrapolates. With
                // cuts at x = 1.5 (value 10) and x = 3.5 (value 20), site 1 would get 7.5, and the
                // clamp holds it at 10.
                const double value =
                    lo.v + (static_cast<double>(j) - lo.x) / (hi.x - lo.x) * (hi.v - lo.v);
                set(static_cast<double>(j), row, std::clamp(value, vMin, vMax));
            }
        }
    }
}

} // namespace korr
