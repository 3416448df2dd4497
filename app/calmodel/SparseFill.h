#pragma once
// The methods that complete a table or map from a few known sites: the
// nearest known site, inverse distance weighting, Delaunay triangles with
// linear interpolation inside each, and (for one-row tables) linear
// interpolation along the row. Each proposes one value per site, row-major
// (row x columns + column); an empty Var leaves the site unchanged, a
// proposal is a double. Known sites are never proposed. Sites are placed
// with x the column and y the row, one unit per site.
//
// The known sites are read from the edited object's model in selection
// order (their scaled values); `fillSites` takes them directly.
//
// Delaunay: the known sites are nudged (x by 0.0001 x row squared, y by
// 0.0001 x nudged x squared) so that a regular grid has no four sites on
// one circle; the nudged points are triangulated (Bowyer-Watson inside a
// large super triangle whose triangles are dropped at the end; three points
// make one triangle, fewer none), and each triangle is then rasterised at
// its sites' own positions, row by row, later triangles over earlier ones.
// Sites outside the known sites' hull stay unchanged.
#include "core/foundation/base/String.h"
#include "core/models/model/ModelSelection.h"
#include "ecu/values/Var.h"

#include <cstddef>
#include <vector>

namespace korr {

class IMetaObjectModel;

struct KnownSite
{
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
};

// The known sites of a selection, in its order, with the model's values.
std::vector<KnownSite> knownSitesOf(const IMetaObjectModel& model, const ModelSelection& known);

class IFillMethod
{
public:
    virtual ~IFillMethod() = default;
    virtual String name() const = 0;
    // `values` leaves with rows x columns elements of the model.
    void fill(std::vector<vellora::Var>& values, const IMetaObjectModel& model,
              const ModelSelection& knownSites);
    virtual void fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                           const std::vector<KnownSite>& sites) = 0;
};

class NearestFill final : public IFillMethod
{
public:
    String name() const override;
    void fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                   const std::vector<KnownSite>& sites) override;
};

class IdwFill final : public IFillMethod
{
public:
    String name() const override;
    void fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                   const std::vector<KnownSite>& sites) override;
    double power = 2.0;
};

class Linear1dFill final : public IFillMethod
{
public:
    String name() const override;
    void fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                   const std::vector<KnownSite>& sites) override;

private:
    std::vector<KnownSite> sorted_;
};

// The triangulation behind DelaunayFill. Vertices are point numbers; the
// super triangle's three vertices come after the points.
class DelaunayTriangulation
{
public:
    struct Triangle
    {
        int a = 0, b = 0, c = 0;
        double cx = 0.0, cy = 0.0, radius = 0.0;
        bool removed = false;
    };

    void clear();
    void addPoint(double x, double y);
    void triangulate();
    const std::vector<Triangle>& triangles() const { return triangles_; }
    std::size_t pointCount() const { return points_.size(); }

    // The circumcircle of three points; collinear points give the centre
    // (0, 0) and the largest radius.
    static void circumcircle(double x1, double y1, double x2, double y2, double x3, double y3,
                             double& cx, double& cy, double& radius);

private:
    struct Point
    {
        double x, y;
    };
    Triangle make(int a, int b, int c) const;
    const Point& vertex(int v) const;

    std::vector<Point> points_;
    Point super_[3] = {};
    std::vector<Triangle> triangles_;
    std::vector<int> bad_;
    std::vector<int> free_;
    std::vector<std::pair<int, int>> polygon_;
    double minX_ = 0.0, minY_ = 0.0, maxX_ = 0.0, maxY_ = 0.0;
};

class DelaunayFill final : public IFillMethod
{
public:
    String name() const override;
    void fillSites(std::vector<vellora::Var>& values, int rows, int columns,
                   const std::vector<KnownSite>& sites) override;
    const DelaunayTriangulation& triangulation() const { return triangulation_; }

private:
    DelaunayTriangulation triangulation_;
};

} // namespace korr
