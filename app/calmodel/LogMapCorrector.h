#pragma once
// korr::LogMapCorrector: the corrections of a log map's base map from what
// was logged into the log map, and korr::LogMapCorrectionStats, the same
// figures per site for the views' value modes.
//
// Per site (row, column) of the base map (the log map's cell and target
// cell at x = column, y = row in the calibration):
// - the logged value: the log map cell's value (raw, converted to scaled
//   with the log map's conversion) when its weight exceeds `weightLimit`;
//   else, with `interpolateMissing`, the value interpolated from the sites
//   that have one (Delaunay triangles over the site grid for three or more,
//   the segment between them for two; sites outside stay without); else
//   the site is skipped;
// - the factor: with `selectedOnly` the site's weight in the selection (1
//   for a site outside the selection's grid, 0 skips the site), else 1;
// - error = target - logged, divided by the target with `errorAsPercent`
//   (0 for a target of 0); correction = error x multiplier x factor, times
//   the base value with `adjustByPercent`; corrected = base + correction.
// A site without a target or base value is skipped.
//
// Valid when the log map, its target, its base map, the base map's object
// model and the calibration holder (the model's ECU) exist. apply holds the
// calibration while it writes every corrected site (state calculated) and,
// with `resetAppliedSites`, empties each applied site's cell (value 0,
// weight 0, state pasted); preview writes every site's corrected value, or
// the base value where none applies, into the base model's preview values.
//
// Main thread only.
#include "app/calmodel/CorrectionSettings.h"

#include <cstddef>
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

    bool isValid() const { return valid_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    IMetaObjectModel* baseModel() const { return baseModel_; }
    vellora::LogMap* logMap() const { return logMap_; }

    // The model the selections are given in (a view's proxy over the log
    // map's model, turned or reversed): a site's factor is then the weight
    // of its place there. None (the default): the selection holds the
    // sites themselves.
    void setSelectionModel(IMetaObjectModel* display) { selectionModel_ = display; }

    // Every site, row-major; empty when not valid. `selection` null: no
    // selection (every factor 1).
    std::vector<Site> compute(const SiteSelection* selection) const;
    // False when not valid.
    bool apply(const SiteSelection& selection);
    bool preview(const SiteSelection& selection);

private:
    void resolve(IMetaObjectModel* targetModel);
    std::optional<double> targetAt(int row, int column) const;

    CorrectionSettings settings_;
    vellora::LogMap* logMap_ = nullptr;
    vellora::Ecu* ecu_ = nullptr;
    IMetaObjectModel* baseModel_ = nullptr;
    IMetaObjectModel* targetModel_ = nullptr;
    IMetaObjectModel* selectionModel_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    bool valid_ = false;
};

// The correction statistics of a log map for its views: per site the
// target error (logged - target, the sign the automapping shows), the
// relative correction (correction / base) and the absolute correction, as
// the corrector computes them with the log map's settings over every site
// (no selection, logged sites only). Empty for a site without logged value.
class LogMapCorrectionStats
{
public:
    LogMapCorrectionStats() = default;
    // Built from the log map the model's object is or carries.
    explicit LogMapCorrectionStats(IMetaObjectModel* model);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    std::optional<double> targetError(int row, int column) const;
    std::optional<double> relativeCorrection(int row, int column) const;
    std::optional<double> absoluteCorrection(int row, int column) const;

private:
    struct Entry
    {
        bool present = false;
        double targetError = 0.0;
        double relative = 0.0;
        double absolute = 0.0;
    };
    const Entry* at(int row, int column) const;

    int rows_ = 0;
    int columns_ = 0;
    std::vector<Entry> entries_;
};

} // namespace korr
