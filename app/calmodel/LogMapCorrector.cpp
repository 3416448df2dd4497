#include "app/calmodel/LogMapCorrector.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/SparseFill.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/transactions/Ecu.h"

#include <cmath>

namespace korr {

namespace {

// Holds the calibration in use for a batch of writes, released on every
// path out.
class RetainScope
{
public:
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
    RetainScope(const RetainScope&) = delete;
    RetainScope& operator=(const RetainScope&) = delete;

private:
    vellora::Ecu* ecu_;
};

// The sites between two known ones: the sites within half a site of the
// segment from a to b, linear along it; the others stay without.
void fillAlongSegment(std::vector<vellora::Var>& values, int rows, int columns, const KnownSite& a,
                      const KnownSite& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    if (length2 <= 0.0)
        return;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double t = ((c - a.x) * dx + (r - a.y) * dy) / length2;
            if (t < 0.0 || t > 1.0)
                continue;
            const double ox = a.x + dx * t - c, oy = a.y + dy * t - r;
            if (ox * ox + oy * oy >= 0.25)
                continue;
            values[std::size_t(r) * std::size_t(columns) + std::size_t(c)] =
                vellora::Var::ofDouble(a.value + (b.value - a.value) * t);
        }
}

} // namespace

LogMapCorrector::LogMapCorrector(const CorrectionSettings& settings, IMetaObjectModel* model)
    : settings_(settings)
{
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    ecu_ = model ? model->getEcu() : nullptr;
    logMap_ = object ? object->logMap(ecu_) : nullptr;
    ISession* session = model ? model->getSession() : nullptr;
    ModelManager* manager = session ? session->modelManager() : nullptr;
    vellora::Map* base = logMap_ ? logMap_->baseMap() : nullptr;
    baseModel_ = manager && base ? manager->modelFor(base) : nullptr;
    resolve(manager && logMap_ ? manager->modelFor(&logMap_->target()) : nullptr);
}

LogMapCorrector::LogMapCorrector(const CorrectionSettings& settings, vellora::LogMap* logMap,
                                 vellora::Ecu* ecu, IMetaObjectModel* baseModel,
                                 IMetaObjectModel* targetModel)
    : settings_(settings), logMap_(logMap), ecu_(ecu), baseModel_(baseModel)
{
    resolve(targetModel);
}

void LogMapCorrector::resolve(IMetaObjectModel* targetModel)
{
    targetModel_ = targetModel;
    valid_ = false;
    if (!logMap_ || !ecu_ || !baseModel_ || !logMap_->baseMap())
        return;
    rows_ = std::max(baseModel_->rowCount(), 0);
    columns_ = std::max(baseModel_->columnCount(), 0);
    // A target: a resolved target object, or target cells the calibration
    // keeps for the log map.
    bool hasTarget = logMap_->target().targetObject() != nullptr;
    if (!hasTarget && rows_ > 0 && columns_ > 0) {
        vellora::Var value;
        try {
            hasTarget = ecu_->getLogMapTarget(*logMap_, 0, 0, value) && value.isDefined();
        } catch (const std::exception&) {
            hasTarget = false;
        }
    }
    valid_ = hasTarget;
}

std::optional<double> LogMapCorrector::targetAt(int row, int column) const
{
    vellora::Var value;
    if (targetModel_) {
        value = targetModel_->getScaled(targetModel_->makeIndex(row, column), nullptr);
    } else {
        try {
            vellora::Var raw;
            if (ecu_->getLogMapTarget(*logMap_, column, row, raw) && raw.isDefined())
                value = logMap_->target().realFromRaw(raw, ecu_);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!value.isDefined())
        return std::nullopt;
    const double v = value.toDouble();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::vector<LogMapCorrector::Site> LogMapCorrector::compute(const SiteSelection* selection) const
{
    std::vector<Site> sites;
    if (!valid_)
        return sites;
    const std::size_t count = std::size_t(rows_) * std::size_t(columns_);
    sites.resize(count);
    // The logged values, and the sites they are known at.
    std::vector<KnownSite> known;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            float raw = 0.0f;
            float weight = 0.0f;
            if (!ecu_->logMapCell(*logMap_, c, r, raw, weight) ||
                !(double(weight) > settings_.weightLimit))
                continue;
            const vellora::Var scaled = logMap_->realFromRaw(vellora::Var::ofFloat(raw), ecu_);
            const double value = scaled.isDefined() ? scaled.toDouble() : double(raw);
            if (!std::isfinite(value))
                continue;
            Site& site = sites[std::size_t(r) * std::size_t(columns_) + std::size_t(c)];
            site.logged = true;
            site.value = value;
            known.push_back({double(c), double(r), value});
        }
    if (settings_.interpolateMissing && known.size() >= 2) {
        std::vector<vellora::Var> filled(count);
        if (known.size() == 2) {
            fillAlongSegment(filled, rows_, columns_, known[0], known[1]);
        } else {
            DelaunayFill fill;
            fill.fillSites(filled, rows_, columns_, known);
        }
        for (std::size_t i = 0; i < count; ++i)
            if (!sites[i].logged && filled[i].isDefined()) {
                sites[i].value = filled[i].toDouble();
                sites[i].applies = std::isfinite(sites[i].value);
            }
    }
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            Site& site = sites[std::size_t(r) * std::size_t(columns_) + std::size_t(c)];
            const vellora::Var base = baseModel_->getScaled(baseModel_->makeIndex(r, c), nullptr);
            if (base.isDefined())
                site.base = base.toDouble();
            site.corrected = site.base;
            if (site.logged)
                site.applies = true;
            if (!site.applies)
                continue;
            site.applies = false;
            if (!base.isDefined() || !std::isfinite(site.base))
                continue;
            double factor = 1.0;
            if (settings_.selectedOnly && selection) {
                int sr = r, sc = c;
                if (selectionModel_) {
                    const ModelIndex shown = selectionModel_->mapFromSource(ModelIndex(r, c));
                    sr = shown.row();
                    sc = shown.column();
                }
                const bool inside = sr >= 0 && sc >= 0 && sr < int(selection->rows()) &&
                                    sc < int(selection->columns());
                factor = inside ? double(selection->weight(sr, sc)) : 1.0;
                if (factor == 0.0)
                    continue;
            }
            const std::optional<double> target = targetAt(r, c);
            if (!target)
                continue;
            site.target = *target;
            double error = site.target - site.value;
            if (settings_.errorAsPercent)
                error = site.target != 0.0 ? error / site.target : 0.0;
            double correction = error * settings_.multiplier * factor;
            if (settings_.adjustByPercent)
                correction *= site.base;
            if (!std::isfinite(correction))
                continue;
            site.error = error;
            site.correction = correction;
            site.corrected = site.base + correction;
            site.applies = true;
        }
    return sites;
}

bool LogMapCorrector::apply(const SiteSelection& selection)
{
    if (!valid_)
        return false;
    const std::vector<Site> sites = compute(&selection);
    RetainScope hold(ecu_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const Site& site = sites[std::size_t(r) * std::size_t(columns_) + std::size_t(c)];
            if (!site.applies)
                continue;
            baseModel_->setScaled(vellora::Var::ofDouble(site.corrected),
                                  baseModel_->makeIndex(r, c), ValueState::Calculated);
            if (settings_.resetAppliedSites)
                ecu_->setLogMapCell(*logMap_, c, r, 0.0f, 0, ValueState::Pasted);
        }
    return true;
}

bool LogMapCorrector::preview(const SiteSelection& selection)
{
    if (!valid_)
        return false;
    const std::vector<Site> sites = compute(&selection);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const Site& site = sites[std::size_t(r) * std::size_t(columns_) + std::size_t(c)];
            baseModel_->setPreviewValue(vellora::Var::ofDouble(site.corrected),
                                        baseModel_->makeIndex(r, c));
        }
    return true;
}

LogMapCorrectionStats::LogMapCorrectionStats(IMetaObjectModel* model)
{
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    vellora::LogMap* logMap = object ? object->logMap(ecu) : nullptr;
    ISession* session = model ? model->getSession() : nullptr;
    ModelManager* manager = session ? session->modelManager() : nullptr;
    if (!logMap || !manager)
        return;
    // The settings of the log map's own model.
    IMetaObjectModel* logMapModel = object == logMap ? model : manager->modelFor(logMap);
    CorrectionSettings settings;
    if (logMapModel)
        settings = logMapModel->getLogMapCorrections();
    settings.selectedOnly = false;
    settings.interpolateMissing = false;
    vellora::Map* base = logMap->baseMap();
    LogMapCorrector corrector(settings, logMap, ecu, base ? manager->modelFor(base) : nullptr,
                              manager->modelFor(&logMap->target()));
    const std::vector<LogMapCorrector::Site> sites = corrector.compute(nullptr);
    if (sites.empty())
        return;
    rows_ = corrector.rows();
    columns_ = corrector.columns();
    entries_.resize(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const LogMapCorrector::Site& s = sites[i];
        if (!s.applies)
            continue;
        Entry& e = entries_[i];
        e.present = true;
        e.targetError = s.value - s.target;
        e.absolute = s.correction;
        e.relative = s.base != 0.0 ? s.correction / s.base : 0.0;
    }
}

const LogMapCorrectionStats::Entry* LogMapCorrectionStats::at(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_)
        return nullptr;
    const Entry& e = entries_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)];
    return e.present ? &e : nullptr;
}

std::optional<double> LogMapCorrectionStats::targetError(int row, int column) const
{
    const Entry* e = at(row, column);
    return e ? std::optional<double>(e->targetError) : std::nullopt;
}

std::optional<double> LogMapCorrectionStats::relativeCorrection(int row, int column) const
{
    const Entry* e = at(row, column);
    return e ? std::optional<double>(e->relative) : std::nullopt;
}

std::optional<double> LogMapCorrectionStats::absoluteCorrection(int row, int column) const
{
    const Entry* e = at(row, column);
    return e ? std::optional<double>(e->absolute) : std::nullopt;
}

} // namespace korr
