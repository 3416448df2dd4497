#pragma once
// MapMeshAgg: the map a 3D graph shows as a grid of vertices in a box
// centred on the origin (X range x Y range x Z range of the graph's state),
// with a colour value and a trail intensity per vertex in 0.01..0.99.
//
// The mesh reads a plain snapshot of the map (MapSurface: values, the two
// axes' breakpoints, the current value range, an overlay's values and the
// site colours), so it is built and tested without a model; surfaceOf()
// takes the snapshot from an object model. Mesh row i shows model row
// rows - 1 - i; mesh column j is model column j.
//
// An axis whose breakpoints are all equal puts its sites at the centre of
// the box, and a range whose ends are equal lays the surface flat at mid
// height (colour value 0.01): no division by a zero span. Main thread only.
#include "app/graphs/MapGraphState.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/ColourText.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace korr {

class IMetaObjectModel;

struct MapSurface
{
    unsigned rows = 0;
    unsigned columns = 0;
    // Model row r, column c at r x columns + c.
    std::vector<double> values;
    // One per column (axis 0) and one per model row (axis 1).
    std::vector<double> xBreakpoints;
    std::vector<double> yBreakpoints;
    double minimum = 0.0;
    double maximum = 0.0;
    // The overlay's values (same layout) and range; empty without one.
    std::vector<double> overlayValues;
    double overlayMinimum = 0.0;
    double overlayMaximum = 0.0;
    // The cell colours of the sites (same layout); empty when not wanted.
    std::vector<ColourRgba> siteColours;
    bool axesValid = true;

    double value(unsigned row, unsigned column) const { return values[row * columns + column]; }
};

// The snapshot of the model's map (overlay: another model of the same size,
// or null); the ranges are updated first. Site colours when asked.
MapSurface surfaceOf(IMetaObjectModel& model, IMetaObjectModel* overlay, bool siteColours);

struct MeshVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float colour = 0.01f;
    float trail = 0.01f;
};

struct MeshPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class MapMeshAgg : public GuardedObject
{
public:
    explicit MapMeshAgg(const MapGraphState& state);

    void setSurface(MapSurface surface);
    const MapSurface& surface() const { return surface_; }
    void rebuild();
    void clear();
    // Intensity of site (column, row) of the model; clamped to 0.01..0.99.
    void refreshTrails(const std::function<float(unsigned column, unsigned row)>& intensity);

    MeshPoint pointAt(double column, double row, double value) const;
    MeshPoint basePoint(unsigned column, unsigned row) const;
    MeshPoint bilinearPoint(double x, double y) const;
    double siteValue(unsigned column, unsigned meshRow) const;

    unsigned rows() const { return rows_; }
    unsigned columns() const { return columns_; }
    bool empty() const { return rows_ == 0 || columns_ == 0; }
    const std::vector<MeshVertex>& vertices() const { return vertices_; }
    const MeshVertex& vertex(unsigned column, unsigned row) const
    {
        return vertices_[row * columns_ + column];
    }
    double valueSpan() const { return span_; }
    double minimum() const { return surface_.minimum; }
    double maximum() const { return surface_.maximum; }

private:
    double coordinate(int mode, unsigned index, unsigned count, double size, double lo, double hi,
                      const std::vector<double>& breakpoints) const;

    const MapGraphState& state_;
    MapSurface surface_;
    unsigned rows_ = 0;
    unsigned columns_ = 0;
    std::vector<MeshVertex> vertices_;
    double span_ = 0.0;
    double xMin_ = 0.0;
    double xMax_ = 0.0;
    double yMin_ = 0.0;
    double yMax_ = 0.0;
};

} // namespace korr
