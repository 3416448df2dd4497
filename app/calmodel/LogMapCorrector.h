#pragma once
// korr::LogMapCorrector: the corrections of a log map's base map from what
// was logged into the log map, per site (row, column) of the base map (the
// log map's cell and target cell at x = column, y = row in the calibration),
// and korr::LogMapCorrectionStats, the same corrector's figures for the
// views' value modes.
//
// Per site, for a weight w (the site's selection weight, or 1):
// - the logged value L: none when w <= 0; the log map cell's value (raw,
//   converted with the log map's conversion) when its weight exceeds
//   `weightLimit`; else, with `interpolateMissing`, the site's value in the
//   interpolation grid; else none. A value that is not finite is none.
// - target error e = t - L (t the target's value of the site), divided by t
//   with `errorAsPercent` (0 for a target of 0); none without L or t;
// - scaled error e x multiplier; correction e x multiplier x w;
// - corrected value b + g with b the base value and g = e x multiplier x w,
//   times b with `adjustByPercent`; none without L, t or b, or when it is
//   not finite. With `selectedOnly`, w is the site's weight in the selection
//   (1 for a site outside the selection's grid), so a site outside the
//   selection (weight 0) gets no correction and keeps its base value.
//
// The interpolation grid is built once per staleness (markStale, a change of
// the settings' generation or of the calibration's change count) and only
// with `interpolateMissing`: the logged sites are the support points; with
// three or more, their Delaunay triangles (over the sites nudged by 0.0001 x
// row squared in x and 0.0001 x nudged x squared in y, so that a regular grid
// has no four sites on one circle) are filled into the grid at the sites' own
// positions, first triangle first (TriangleFill.h); with exactly two, the
// sites of the Bresenham line between them take the value linear along its
// longer axis. The grid has the base map's shape; when the log map's model
// has another shape (or the map is wider than 16 bits), nothing is
// interpolated.
//
// Ready when the log map, its target, its base map, the base map's object
// model and the calibration holder (the model's ECU) exist. apply holds the
// calibration while it writes every corrected site (state calculated) and,
// with `resetAppliedSites`, empties each applied site's cell (value 0,
// weight 0, state pasted); preview writes every site's corrected value, or
// the base value where none applies, into the base model's preview values.
//
// The settings are read at every computation: they must outlive the
// corrector. The log map, the ECU and the models are held through guarded
// pointers: once one has gone the corrector is not ready. Main thread only.
#include "app/calmodel/CorrectionSettings.h"
#include "core/foundation/base/GuardedObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vellora {
class Ecu;
class LogMap;
} // namespace vellora

namespace korr {

class IMetaObjectModel;
class SiteSelection;

class LogMapCorrector
{
public:
    struct Site
    {
        // Whether a correction applies.
        bool applies = false;
        // Logged from the cell, not interpolated.
        bool logged = false;
        double base = 0.0;
        double target = 0.0;
        double value = 0.0;
        double error = 0.0;
        double correction = 0.0;
        double corrected = 0.0;
    };

    // The corrector of the model of a log map (or of an object carrying one).
    LogMapCorrector(const CorrectionSettings& settings, IMetaObjectModel* logMapModel);
    // The same from its parts (the target model may be null: the target's
    // values are then read from the calibration's target cells).
    LogMapCorrector(const CorrectionSettings& settings, vellora::LogMap* logMap, vellora::Ecu* ecu,
                    IMetaObjectModel* baseModel, IMetaObjectModel* targetModel);
    ~LogMapCorrector();
    LogMapCorrector(const LogMapCorrector&) = delete;
    LogMapCorrector& operator=(const LogMapCorrector&) = delete;

    // Ready (see above).
    bool isValid() const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    IMetaObjectModel* baseModel() const;
    vellora::LogMap* logMap() const;

    // The model the selections are given in (a view's proxy over the log
    // map's model, turned or reversed): a site's factor is then the weight
    // of its place there. None (the default): the selection holds the
    // sites themselves.
    void setSelectionModel(IMetaObjectModel* display) { selectionModel_ = display; }

    // The interpolation grid is built again before the next computation.
    void markStale() { stale_ = true; }

    // The figures of one site for a weight (none when not ready).
    std::optional<double> loggedValue(double weight, int row, int column) const;
    std::optional<double> targetError(double weight, int row, int column) const;
    std::optional<double> scaledError(double weight, int row, int column) const;
    std::optional<double> correction(double weight, int row, int column) const;
    // `selection` null: every weight 1.
    std::optional<double> correctedValue(int row, int column, const SiteSelection* selection) const;

    // Every site, row-major; empty when not valid. `selection` null: no
    // selection (every factor 1).
    std::vector<Site> compute(const SiteSelection* selection) const;
    // False when not valid.
    bool apply(const SiteSelection& selection);
    bool preview(const SiteSelection& selection);

    // How often the interpolation grid was built (for the tests of its
    // staleness).
    std::uint32_t gridBuilds() const { return gridBuilds_; }

private:
    struct Reading
    {
        bool present = false;
        float value = 0.0f;
        float weight = 0.0f;
    };
    // A support point of the interpolation: the site, its nudged place and
    // its logged value.
    struct GridPoint
    {
        int column = 0;
        int row = 0;
        double x = 0.0;
        double y = 0.0;
        double value = 0.0;
    };

    void resolve(IMetaObjectModel* targetModel);
    void refresh() const;
    void rebuildGrid() const;
    void fillLine(const GridPoint& from, const GridPoint& to) const;
    Reading readingAt(int row, int column) const;
    // A reading's value through the log map's conversion; none when not
    // finite.
    std::optional<double> convert(float raw) const;
    std::optional<double> targetAt(int row, int column) const;
    std::optional<double> baseAt(int row, int column) const;
    double selectionWeight(int row, int column, const SiteSelection* selection) const;
    // e for a logged value and a target.
    double errorOf(double logged, double target) const;

    const CorrectionSettings* settings_;
    GuardedPtr<vellora::LogMap> logMap_;
    GuardedPtr<vellora::Ecu> ecu_;
    GuardedPtr<IMetaObjectModel> baseModel_;
    GuardedPtr<IMetaObjectModel> targetModel_;
    bool hasTargetModel_ = false;
    IMetaObjectModel* selectionModel_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    // The log map model's shape, when built from one; else the base map's.
    int sourceRows_ = 0;
    int sourceColumns_ = 0;
    bool ready_ = false;

    // The interpolation grid: width x height (the base map's columns and
    // rows), NaN where none; empty while interpolateMissing is off.
    mutable bool stale_ = true;
    mutable std::uint16_t width_ = 0;
    mutable std::uint16_t height_ = 0;
    mutable std::vector<double> grid_;
    mutable std::vector<GridPoint> points_;
    mutable std::uint32_t lastGenerations_[2] = {0, 0};
    mutable std::uint32_t gridBuilds_ = 0;
};

// The correction figures of a log map for its views, from one corrector
// with the settings of the log map's own model: per site the target error
// (t - L, relative to t with errorAsPercent), the correction in percent (e
// x multiplier x 100) and the absolute correction (e x multiplier), each
// for a weight of 1, logged or interpolated sites alike. Empty for a site
// without logged value or target.
class LogMapCorrectionStats
{
public:
    // Built from the log map the model's object is or carries.
    explicit LogMapCorrectionStats(IMetaObjectModel* model);
    ~LogMapCorrectionStats();

    int rows() const;
    int columns() const;
    void markStale();
    std::optional<double> targetError(int row, int column) const;
    std::optional<double> correctionPercent(int row, int column) const;
    std::optional<double> correctionAbsolute(int row, int column) const;
    // The log map's model (the settings' keeper), or null.
    IMetaObjectModel* logMapModel() const { return logMapModel_.get(); }

private:
    const LogMapCorrector* corrector() const;

    GuardedPtr<IMetaObjectModel> logMapModel_;
    bool settingsFromModel_ = false;
    // The settings of a log map without a model of its own.
    CorrectionSettings defaults_;
    std::unique_ptr<LogMapCorrector> corrector_;
};

} // namespace korr
