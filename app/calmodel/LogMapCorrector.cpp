/*
 * Compares the values logged into a log map with their targets and derives corrected values for
 * the base map from the difference. Each question first calls refresh, which drops the cached grid
 * when the settings or the calibration changed and, if asked to, rebuilds it by interpolating
 * sites without a usable reading. loggedValue feeds the error, the error feeds the correction, and
 * compute, apply and preview walk the base map's sites with the result. A site lacking a logged
 * value, target or base yields an empty optional and is left uncorrected. The statistics class
 * wraps one corrector and asks it with full weight.
 */
#include "app/calmodel/LogMapCorrector.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/SparseFill.h"
#include "app/calmodel/TriangleFill.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace korr {

namespace {

// Holds the calibration in use for a batch of writes, released on every
// path out.
class RetainScope
{
public:
    // A null ECU is accepted and makes the scope do nothing.
    explicit RetainScope(vellora::Ecu* ecu) : ecu_(ecu)
    {
        if (ecu_)
            ecu_->retain();
    }
    ~RetainScope()
    {
        if (ecu_)
            ecu_->release();
    }
    // A copy would release the ECU a second time for a single retain.
    RetainScope(const RetainScope&) = delete;
    RetainScope& operator=(const RetainScope&) = delete;

private:
    vellora::Ecu* ecu_;
};

// Turns infinities and NaN into "no value", so that an overflowing calculation is never passed on
// as a number.
std::optional<double> finite(double v)
{
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// Only the address of the settings is kept, so they have to outlive the corrector; changes to them
// are noticed through their generation count. Every link in the chain from the model to the base
// map may be null, which leaves the corrector invalid instead of failing here.
LogMapCorrector::LogMapCorrector(const CorrectionSettings& settings, IMetaObjectModel* model)
    : settings_(&settings)
{
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    ecu_ = ecu;
    vellora::LogMap* logMap = object ? object->logMap(ecu) : nullptr;
    logMap_ = logMap;
    ISession* session = model ? model->getSession() : nullptr;
    ModelManager* manager = session ? session->modelManager() : nullptr;
    vellora::Map* base = logMap ? logMap->baseMap() : nullptr;
    baseModel_ = manager && base ? manager->modelFor(base) : nullptr;
    if (model) {
        // The shape of the log map's own model is kept apart from the base map's shape that
        // resolve reads; rebuildGrid refuses to interpolate when the two differ.
        sourceRows_ = std::max(model->rowCount(), 0);
        sourceColumns_ = std::max(model->columnCount(), 0);
    }
    resolve(manager && logMap ? manager->modelFor(&logMap->target()) : nullptr);
    if (!model) {
        sourceRows_ = rows_;
        sourceColumns_ = columns_;
    }
}

// Takes the parts ready-made. There is no model of the log map to ask for a shape, so the source
// shape is copied from the base map's, which is known only after resolve has run.
LogMapCorrector::LogMapCorrector(const CorrectionSettings& settings, vellora::LogMap* logMap,
                                 vellora::Ecu* ecu, IMetaObjectModel* baseModel,
                                 IMetaObjectModel* targetModel)
    : settings_(&settings), logMap_(logMap), ecu_(ecu), baseModel_(baseModel)
{
    resolve(targetModel);
    sourceRows_ = rows_;
    sourceColumns_ = columns_;
}

LogMapCorrector::~LogMapCorrector() = default;

IMetaObjectModel* LogMapCorrector::baseModel() const
{
    return baseModel_.get();
}

vellora::LogMap* LogMapCorrector::logMap() const
{
    return logMap_.get();
}

// Settles whether the corrector can work at all and reads the base map's shape. On an early return
// ready_ stays false and the shape is not touched.
void LogMapCorrector::resolve(IMetaObjectModel* targetModel)
{
    targetModel_ = targetModel;
    hasTargetModel_ = targetModel != nullptr;
    ready_ = false;
    vellora::LogMap* logMap = logMap_.get();
    vellora::Ecu* ecu = ecu_.get();
    IMetaObjectModel* base = baseModel_.get();
    if (!logMap || !ecu || !base || !logMap->baseMap())
        return;
    rows_ = std::max(base->rowCount(), 0);
    columns_ = std::max(base->columnCount(), 0);
    // A target: a resolved target object, or target cells the calibration
    // keeps for the log map.
    bool hasTarget = logMap->target().targetObject() != nullptr;
    // Without a target object the first cell stands for the whole table: a defined target at
    // column 0, row 0 is taken as proof that the calibration keeps target cells. An exception from
    // the query counts as no target.
    if (!hasTarget && rows_ > 0 && columns_ > 0) {
        vellora::Var value;
        try {
            hasTarget = ecu->getLogMapTarget(*logMap, 0, 0, value) && value.isDefined();
        } catch (const std::exception&) {
            hasTarget = false;
        }
    }
    ready_ = hasTarget;
}

// ready_ is the verdict from construction, while the pointers are tested again on every call.
// hasTargetModel_ remembers that a target model was given, so if targetModel_ is null later the
// corrector turns invalid rather than falling back to the target cells.
bool LogMapCorrector::isValid() const
{
    return ready_ && logMap_ && ecu_ && baseModel_ && (!hasTargetModel_ || targetModel_);
}

void LogMapCorrector::refresh() const
{
    const vellora::Ecu* ecu = ecu_.get();
    // Two counters stand for all inputs of the grid: one moves with the settings, the other with
    // the calibration. A missing ECU counts as 0.
    const std::uint32_t generations[2] = {settings_->generation(), ecu ? ecu->changeCount() : 0u};
    if (generations[0] != lastGenerations_[0] || generations[1] != lastGenerations_[1]) {
        lastGenerations_[0] = generations[0];
        lastGenerations_[1] = generations[1];
        stale_ = true;
    }
    if (!stale_)
        return;
    stale_ = false;
    grid_.clear();
    points_.clear();
    // A zero width and height make the bounds test in loggedValue fail, so the emptied grid is not
    // indexed while interpolation is off or the rebuild gave up early.
    width_ = 0;
    height_ = 0;
    if (settings_->interpolateMissing)
        rebuildGrid();
}

LogMapCorrector::Reading LogMapCorrector::readingAt(int row, int column) const
{
    Reading reading;
    vellora::LogMap* logMap = logMap_.get();
    vellora::Ecu* ecu = ecu_.get();
    // The ECU takes the column before the row, the reverse of this class's own order. A negative
    // position is answered as not present without asking the ECU.
    if (logMap && ecu && row >= 0 && column >= 0)
        reading.present = ecu->logMapCell(*logMap, column, row, reading.value, reading.weight);
    return reading;
}

// A raw value for which the log map has no real value is used as it stands; a result that is not
// finite becomes no value.
std::optional<double> LogMapCorrector::convert(float raw) const
{
    vellora::LogMap* logMap = logMap_.get();
    if (!logMap)
        return std::nullopt;
    const vellora::Var scaled = logMap->realFromRaw(vellora::Var::ofFloat(raw), ecu_.get());
    return finite(scaled.isDefined() ? scaled.toDouble() : double(raw));
}

// Collects the usable readings as points and fills the gaps between them: by triangles from three
// points on, along a line with two. With one point or none the gaps stay empty.
void LogMapCorrector::rebuildGrid() const
{
    ++gridBuilds_;
    if (!isValid())
        return;
    // The grid has the base map's shape and is read by the log map's sites:
    // when the two differ no site could be placed soundly.
    if (rows_ != sourceRows_ || columns_ != sourceColumns_ || rows_ > 0xFFFF || columns_ > 0xFFFF ||
        rows_ == 0 || columns_ == 0)
        return;
    // The shape test above keeps both numbers within 16 bits, so these casts lose nothing.
    width_ = std::uint16_t(columns_);
    height_ = std::uint16_t(rows_);
    const std::size_t count = std::size_t(width_) * height_;
    // NaN marks a site without a value; fillLine and loggedValue both test for it.
    grid_.assign(count, std::numeric_limits<double>::quiet_NaN());
    points_.reserve(count);
    bool missing = false;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const Reading reading = readingAt(r, c);
            // The weight has to exceed the limit: with a limit of 5, a reading of weight 5 is
            // missing and one of weight 6 counts.
            const std::optional<double> v =
                reading.present && settings_->weightLimit < double(reading.weight)
                    ? convert(reading.value)
                    : std::nullopt;
            if (!v) {
                missing = true;
                continue;
            }
            grid_[std::size_t(c) + std::size_t(r) * width_] = double(float(*v));
            GridPoint point;
            point.column = c;
            point.row = r;
            // On a regular grid the four corners of a square lie on one circle, which leaves the
            // choice of the Delaunay diagonal open. A small bend removes such ties: column 3, row
            // 10 moves to x = 3.01 and y = 10.0009.
            point.x = c + double(r) * r * 0.0001;
            point.y = r + point.x * point.x * 0.0001;
            point.value = *v;
            points_.push_back(point);
        }
    if (!missing)
        return;
    if (points_.size() >= 3) {
        DelaunayTriangulation triangulation;
        // Points are added in the order of points_, so the vertex numbers of the triangles can be
        // used as indexes into it below.
        for (const GridPoint& point : points_)
            triangulation.addPoint(point.x, point.y);
        triangulation.triangulate();
        // The nudge only decides the triangles: they are filled at the
        // sites' own places (from row or column 100 on the nudge reaches a
        // whole site and would move values to other sites).
        std::vector<FillTriangle> mesh;
        mesh.reserve(triangulation.triangles().size());
        const auto vertex = [this](int index) {
            const GridPoint& p = points_[std::size_t(index)];
            return FillVertex{double(p.column), double(p.row), p.value};
        };
        for (const DelaunayTriangulation::Triangle& t : triangulation.triangles())
            mesh.push_back({vertex(t.a), vertex(t.b), vertex(t.c)});
        ValueGridSink sink(grid_, width_, height_);
        fillTriangles(mesh, sink);
    } else if (points_.size() == 2) {
        fillLine(points_[0], points_[1]);
    }
}

// For a line from column 0, row 0 to column 4, row 2 the sites visited are (0,0), (1,0), (2,1),
// (3,1) and (4,2). With values 10 and 20 at the ends, the site (2,1) gets 10 + 10 x 2 / 4 = 15.
void LogMapCorrector::fillLine(const GridPoint& from, const GridPoint& to) const
{
    // Bresenham's steps from one site to the other; the longer axis steps
    // every time, and the value runs linearly along it.
    const int dx = std::abs(to.column - from.column);
    const int dy = std::abs(to.row - from.row);
    const int sx = from.column < to.column ? 1 : -1;
    const int sy = from.row < to.row ? 1 : -1;
    const int length = std::max(dx, dy);
    // Both ends on one site leave nothing to fill, and the length is a divisor below.
    if (length == 0)
        return;
    int x = from.column;
    int y = from.row;
    int error = dx - dy;
    for (;;) {
        const int step = dx >= dy ? std::abs(x - from.column) : std::abs(y - from.row);
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            double& cell = grid_[std::size_t(x) + std::size_t(y) * width_];
            // Only empty sites are filled, so the measured values at the two ends are kept.
            if (std::isnan(cell))
                cell = from.value + (to.value - from.value) * step / length;
        }
        if (x == to.column && y == to.row)
            break;
        // Both tests use the error from before the step; that is what allows a diagonal move, in
        // which x and y change together.
        const int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
}

// The weight only opens or closes the site here and does not scale the value; zero, negative and
// NaN all close it. A reading above the limit takes precedence over the grid, and if it can't be
// converted the site has no value, even when interpolation is on.
std::optional<double> LogMapCorrector::loggedValue(double weight, int row, int column) const
{
    refresh();
    if (!(weight > 0.0) || !isValid())
        return std::nullopt;
    const Reading reading = readingAt(row, column);
    if (reading.present && settings_->weightLimit < double(reading.weight))
        return convert(reading.value);
    if (settings_->interpolateMissing && row >= 0 && column >= 0 && row < height_ &&
        column < width_) {
        const double v = grid_[std::size_t(column) + std::size_t(row) * width_];
        if (!std::isnan(v))
            return v;
    }
    return std::nullopt;
}

// The target comes from the target model if one was given, otherwise from the calibration's target
// cells, whose raw value the log map's target converts. An exception on the second path means no
// target for this site.
std::optional<double> LogMapCorrector::targetAt(int row, int column) const
{
    vellora::LogMap* logMap = logMap_.get();
    vellora::Ecu* ecu = ecu_.get();
    if (!logMap || !ecu)
        return std::nullopt;
    vellora::Var value;
    if (hasTargetModel_) {
        IMetaObjectModel* target = targetModel_.get();
        if (!target)
            return std::nullopt;
        value = target->getScaled(target->makeIndex(row, column), nullptr);
    } else {
        try {
            vellora::Var raw;
            if (ecu->getLogMapTarget(*logMap, column, row, raw) && raw.isDefined())
                value = logMap->target().realFromRaw(raw, ecu);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!value.isDefined())
        return std::nullopt;
    return finite(value.toDouble());
}

std::optional<double> LogMapCorrector::baseAt(int row, int column) const
{
    IMetaObjectModel* base = baseModel_.get();
    if (!base)
        return std::nullopt;
    const vellora::Var value = base->getScaled(base->makeIndex(row, column), nullptr);
    if (!value.isDefined())
        return std::nullopt;
    return finite(value.toDouble());
}

// The error is positive when the logged value lies below the target. As a percentage it is a
// fraction of the target: target 1.0 and logged 0.9 give 0.1. A zero target gives 0 there, as it
// can't be divided by.
double LogMapCorrector::errorOf(double logged, double target) const
{
    const double error = target - logged;
    if (!settings_->errorAsPercent)
        return error;
    return target == 0.0 ? 0.0 : error / target;
}

std::optional<double> LogMapCorrector::targetError(double weight, int row, int column) const
{
    const std::optional<double> logged = loggedValue(weight, row, column);
    if (!logged)
        return std::nullopt;
    const std::optional<double> target = targetAt(row, column);
    if (!target)
        return std::nullopt;
    return finite(errorOf(*logged, *target));
}

std::optional<double> LogMapCorrector::scaledError(double weight, int row, int column) const
{
    const std::optional<double> error = targetError(weight, row, column);
    return error ? finite(*error * settings_->multiplier) : std::nullopt;
}

std::optional<double> LogMapCorrector::correction(double weight, int row, int column) const
{
    const std::optional<double> error = targetError(weight, row, column);
    return error ? finite(*error * settings_->multiplier * weight) : std::nullopt;
}

// Gives the share of the correction a site receives. It is 1 when the settings do not restrict the
// correction to the selection, when no selection is passed, or when the site lies outside the
// selection's grid.
double LogMapCorrector::selectionWeight(int row, int column, const SiteSelection* selection) const
{
    if (!settings_->selectedOnly || !selection)
        return 1.0;
    int sr = row, sc = column;
    // The selection is indexed by the cells of selectionModel_, so the source position is mapped
    // to that model's position before the lookup.
    if (selectionModel_) {
        const ModelIndex shown = selectionModel_->mapFromSource(ModelIndex(row, column));
        sr = shown.row();
        sc = shown.column();
    }
    const bool inside =
        sr >= 0 && sc >= 0 && sr < int(selection->rows()) && sc < int(selection->columns());
    return inside ? double(selection->weight(sr, sc)) : 1.0;
}

std::optional<double> LogMapCorrector::correctedValue(int row, int column,
                                                      const SiteSelection* selection) const
{
    const double weight = selectionWeight(row, column, selection);
    const std::optional<double> logged = loggedValue(weight, row, column);
    if (!logged)
        return std::nullopt;
    const std::optional<double> base = baseAt(row, column);
    const std::optional<double> target = targetAt(row, column);
    if (!base || !target)
        return std::nullopt;
    // With a base of 50, an error of 0.1, multiplier 0.5 and weight 1 the change is 0.05.
    // Adjusting by percent makes that 2.5 and the result 52.5; otherwise it is added as it is,
    // giving 50.05.
    double change = errorOf(*logged, *target) * settings_->multiplier * weight;
    if (settings_->adjustByPercent)
        change *= *base;
    return finite(*base + change);
}

// Lists the sites row by row, so site (r, c) is at r x columns + c. An invalid corrector gives an
// empty list. Nothing is written to the calibration.
std::vector<LogMapCorrector::Site> LogMapCorrector::compute(const SiteSelection* selection) const
{
    std::vector<Site> sites;
    refresh();
    if (!isValid())
        return sites;
    sites.resize(std::size_t(rows_) * std::size_t(columns_));
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            Site& site = sites[std::size_t(r) * std::size_t(columns_) + std::size_t(c)];
            site.base = baseAt(r, c).value_or(0.0);
            site.corrected = site.base;
            const Reading reading = readingAt(r, c);
            // Tells a measured site from an interpolated one: loggedValue below may also return a
            // value from the grid.
            site.logged = reading.present && settings_->weightLimit < double(reading.weight) &&
                          convert(reading.value).has_value();
            // Asked with full weight, so that a site whose selection weight is 0 still reports its
            // logged value although it gets no correction.
            if (const std::optional<double> logged = loggedValue(1.0, r, c))
                site.value = *logged;
            const std::optional<double> corrected = correctedValue(r, c, selection);
            if (!corrected)
                continue;
            site.applies = true;
            // A corrected value exists only where the logged value and the target do, so
            // site.value is set by now and the fallback of 0 is not needed.
            site.target = targetAt(r, c).value_or(0.0);
            site.error = errorOf(site.value, site.target);
            site.corrected = *corrected;
            site.correction = *corrected - site.base;
        }
    return sites;
}

// Writes the corrected values into the base map, passing over sites that have none. Returns false,
// with nothing written, when the corrector is invalid.
bool LogMapCorrector::apply(const SiteSelection& selection)
{
    refresh();
    if (!isValid())
        return false;
    vellora::Ecu* ecu = ecu_.get();
    vellora::LogMap* logMap = logMap_.get();
    IMetaObjectModel* base = baseModel_.get();
    RetainScope hold(ecu);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            // The value is worked out before either write of this site, because both the base cell
            // and the logged reading go into it.
            const std::optional<double> corrected = correctedValue(r, c, &selection);
            if (!corrected)
                continue;
            base->setScaled(vellora::Var::ofDouble(*corrected), base->makeIndex(r, c),
                            ValueState::Calculated);
            // Clears the log map's reading to value 0 and weight 0 once it has been used. The ECU
            // again takes the column first.
            if (settings_->resetAppliedSites)
                ecu->setLogMapCell(*logMap, c, r, 0.0f, 0, ValueState::Pasted);
        }
    return true;
}

// Puts the result into the base model's preview values instead of its cells. Every site is set,
// those without a correction to their base value, so no preview from an earlier call remains in
// the base map's shape.
bool LogMapCorrector::preview(const SiteSelection& selection)
{
    refresh();
    if (!isValid())
        return false;
    IMetaObjectModel* base = baseModel_.get();
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const std::optional<double> corrected = correctedValue(r, c, &selection);
            const double value = corrected ? *corrected : baseAt(r, c).value_or(0.0);
            base->setPreviewValue(vellora::Var::ofDouble(value), base->makeIndex(r, c));
        }
    return true;
}

// ---- LogMapCorrectionStats

LogMapCorrectionStats::LogMapCorrectionStats(IMetaObjectModel* model)
{
    // The model may show the log map itself or another object that leads to one; in the second
    // case the manager supplies the log map's model. Without a log map or a manager no corrector
    // is made, and the statistics stay empty.
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    vellora::LogMap* logMap = object ? object->logMap(ecu) : nullptr;
    ISession* session = model ? model->getSession() : nullptr;
    ModelManager* manager = session ? session->modelManager() : nullptr;
    if (!logMap || !manager)
        return;
    // The settings of the log map's own model.
    IMetaObjectModel* logMapModel = object == logMap ? model : manager->modelFor(logMap);
    logMapModel_ = logMapModel;
    // The corrector keeps the address of what is chosen here, which is why the defaults are a
    // member and not a local.
    const CorrectionSettings& settings =
        logMapModel ? logMapModel->getLogMapCorrections() : defaults_;
    vellora::Map* base = logMap->baseMap();
    corrector_ = std::make_unique<LogMapCorrector>(settings, logMap, ecu,
                                                   base ? manager->modelFor(base) : nullptr,
                                                   manager->modelFor(&logMap->target()));
    if (!logMapModel)
        logMapModel_ = nullptr;
    // Lets corrector() tell a settings model that has gone from one that never existed; in the
    // second case the defaults are in use and the corrector stays available.
    settingsFromModel_ = logMapModel != nullptr;
}

LogMapCorrectionStats::~LogMapCorrectionStats() = default;

const LogMapCorrector* LogMapCorrectionStats::corrector() const
{
    // The settings live in the log map's model: without it there are none.
    if (!corrector_ || (settingsFromModel_ && !logMapModel_))
        return nullptr;
    return corrector_.get();
}

// An invalid corrector reports no rows, so a caller looping over the shape visits no site.
int LogMapCorrectionStats::rows() const
{
    const LogMapCorrector* c = corrector();
    return c && c->isValid() ? c->rows() : 0;
}

int LogMapCorrectionStats::columns() const
{
    const LogMapCorrector* c = corrector();
    return c && c->isValid() ? c->columns() : 0;
}

void LogMapCorrectionStats::markStale()
{
    if (corrector_)
        corrector_->markStale();
}

// The statistics know no selection: the weight of 1 passes each site in full.
std::optional<double> LogMapCorrectionStats::targetError(int row, int column) const
{
    const LogMapCorrector* c = corrector();
    return c ? c->targetError(1.0, row, column) : std::nullopt;
}

// A correction of 0.05 is reported as 5. At weight 1 correction and scaledError agree, so this is
// a hundred times what correctionAbsolute returns.
std::optional<double> LogMapCorrectionStats::correctionPercent(int row, int column) const
{
    const LogMapCorrector* c = corrector();
    const std::optional<double> correction = c ? c->correction(1.0, row, column) : std::nullopt;
    return correction ? finite(*correction * 100.0) : std::nullopt;
}

std::optional<double> LogMapCorrectionStats::correctionAbsolute(int row, int column) const
{
    const LogMapCorrector* c = corrector();
    return c ? c->scaledError(1.0, row, column) : std::nullopt;
}

} // namespace korr
