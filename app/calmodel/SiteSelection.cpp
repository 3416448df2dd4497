#include "app/calmodel/SiteSelection.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace korr {

namespace {

constexpr double kGaussFactor = 0.3989422804014327;
// Larger than any squared distance within a grid of kMaxSites sites per
// side, small enough that differences of it stay exact.
constexpr double kFar = 1e30;

// The squared distance of each position to the nearest low value of f, f
// holding 0 at the seeds (or a squared distance already found) and kFar
// elsewhere: the lower envelope of the parabolas (q - p)^2 + f(p).
void distanceTransform(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v,
                       std::vector<double>& z)
{
    const int n = int(f.size());
    if (n == 0)
        return;
    d.resize(std::size_t(n));
    v.resize(std::size_t(n));
    z.resize(std::size_t(n) + 1);
    int k = 0;
    v[0] = 0;
    z[0] = -HUGE_VAL;
    z[1] = HUGE_VAL;
    auto meet = [&](int q, int p) {
        return ((f[std::size_t(q)] + double(q) * q) - (f[std::size_t(p)] + double(p) * p)) /
               (2.0 * (q - p));
    };
    for (int q = 1; q < n; ++q) {
        // z[0] is -inf, so the walk back ends at k = 0 at the latest.
        double s = meet(q, v[std::size_t(k)]);
        while (s <= z[std::size_t(k)]) {
            --k;
            s = meet(q, v[std::size_t(k)]);
        }
        ++k;
        v[std::size_t(k)] = q;
        z[std::size_t(k)] = s;
        z[std::size_t(k) + 1] = HUGE_VAL;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[std::size_t(k) + 1] < q)
            ++k;
        const int p = v[std::size_t(k)];
        d[std::size_t(q)] = double(q - p) * (q - p) + f[std::size_t(p)];
    }
}

float heldWeight(float w)
{
    return std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
}

} // namespace

SiteSelection::SiteSelection() : softNorm_(1.0 / (kGaussFactor * 4503599627370496.0)) {}

float SiteSelection::weight(int row, int column) const
{
    if (row < 0 || column < 0 || std::uint32_t(row) >= rows_ || std::uint32_t(column) >= columns_)
        return 0.0f;
    return weights_[std::size_t(row) * columns_ + std::size_t(column)];
}

ModelIndex SiteSelection::clamped(const ModelIndex& index) const
{
    if (!index.isValid())
        return index;
    const int maxRow = int(std::min<std::uint32_t>(rows_, INT_MAX)) - 1;
    const int maxColumn = int(std::min<std::uint32_t>(columns_, INT_MAX)) - 1;
    return ModelIndex(std::min(index.row(), maxRow), std::min(index.column(), maxColumn));
}

void SiteSelection::resize(std::uint32_t columns, std::uint32_t rows)
{
    columns_ = columns;
    rows_ = rows;
    weights_.assign(std::size_t(columns) * rows, 0.0f);
    ModelSelection::clear();
    cursor_ = clamped(cursor_);
    hoverSite_ = clamped(hoverSite_);
    dragAnchor_ = clamped(dragAnchor_);
    updateWeights();
}

void SiteSelection::clear()
{
    ModelSelection::clear();
    std::fill(weights_.begin(), weights_.end(), 0.0f);
    cursor_ = ModelIndex();
    liveX_ = -1.0;
    liveY_ = -1.0;
}

void SiteSelection::assign(const ModelSelection& selection)
{
    clear();
    ModelSelection::operator=(selection);
    updateWeights();
}

void SiteSelection::setSoftRange(double sigma)
{
    if (sigma == softRange())
        return;
    if (!(sigma > 0.0) || !std::isfinite(sigma))
        sigma = kNoSoftRange;
    softRange_ = sigma;
    inverseSoftRange_ = 1.0 / sigma;
    softNorm_ = 1.0 / (std::exp(0.0) * kGaussFactor * inverseSoftRange_);
    updateWeights();
}

double SiteSelection::softRange() const
{
    return softRange_ <= kNoSoftRange ? 0.0 : softRange_;
}

void SiteSelection::setLivePosition(double x, double y)
{
    liveX_ = x;
    liveY_ = y;
    updateWeights();
}

void SiteSelection::updateWeights()
{
    std::fill(weights_.begin(), weights_.end(), 0.0f);
    const std::size_t columns = columns_;
    const std::size_t rows = rows_;
    bool any = false;
    auto mark = [&](std::size_t r, std::size_t c) {
        weights_[r * columns + c] = 1.0f;
        any = true;
    };
    for (const ModelIndex& index : indexes()) {
        const int r = index.row();
        const int c = index.column();
        if (r >= 0 && std::size_t(r) < rows && c >= 0 && std::size_t(c) < columns) {
            mark(std::size_t(r), std::size_t(c));
        } else if (r >= 0 && std::size_t(r) < rows && c == -1) {
            for (std::size_t k = 0; k < columns; ++k)
                mark(std::size_t(r), k);
        } else if (r < 0 && c >= 0 && std::size_t(c) < columns && index.isValid()) {
            for (std::size_t j = 0; j < rows; ++j)
                mark(j, std::size_t(c));
        }
    }

    if (any && softRange() != 0.0) {
        // The weight of a site is that of its nearest selected site,
        // exp(-d^2 / 2σ^2): the squared distance to the nearest one comes
        // from a distance transform, down the columns and then along the
        // rows, so the cost does not grow with the number selected.
        std::vector<double> d2(weights_.size());
        std::vector<double> f, d, z;
        std::vector<int> v;
        f.resize(rows);
        for (std::size_t c = 0; c < columns; ++c) {
            for (std::size_t r = 0; r < rows; ++r)
                f[r] = weights_[r * columns + c] == 1.0f ? 0.0 : kFar;
            distanceTransform(f, d, v, z);
            for (std::size_t r = 0; r < rows; ++r)
                d2[r * columns + c] = d[r];
        }
        f.resize(columns);
        for (std::size_t r = 0; r < rows; ++r) {
            std::copy_n(d2.begin() + std::ptrdiff_t(r * columns), columns, f.begin());
            distanceTransform(f, d, v, z);
            std::copy_n(d.begin(), columns, d2.begin() + std::ptrdiff_t(r * columns));
        }
        const double scale = kGaussFactor * inverseSoftRange_ * softNorm_;
        for (std::size_t i = 0; i < weights_.size(); ++i) {
            if (weights_[i] == 1.0f || d2[i] >= kFar)
                continue;
            const double e = -0.5 * d2[i] * inverseSoftRange_ * inverseSoftRange_;
            const double w = std::exp(e) * scale * scale;
            weights_[i] = float(std::clamp(w, 0.0, 1.0));
        }
    }

    if (liveX_ >= 0.0 && liveY_ >= 0.0) {
        const double fx0 = std::floor(liveX_);
        const double fy0 = std::floor(liveY_);
        if (fx0 < double(columns) && fy0 < double(rows)) {
            const std::size_t x0 = std::size_t(fx0);
            const std::size_t y0 = std::size_t(fy0);
            const double fx = liveX_ - fx0;
            const double fy = liveY_ - fy0;
            weights_[y0 * columns + x0] = float((1 - fy) * (1 - fx));
            if (x0 + 1 < columns) {
                weights_[y0 * columns + x0 + 1] = float((1 - fy) * fx);
                if (y0 + 1 < rows)
                    weights_[(y0 + 1) * columns + x0 + 1] = float(fy * fx);
            }
            if (y0 + 1 < rows)
                weights_[(y0 + 1) * columns + x0] = float((1 - fx) * fy);
        }
    }
}

bool SiteSelection::moved(const ModelIndex& index, int dx, int dy, ModelIndex& out) const
{
    const long long row = index.row() < 0 ? index.row() : (long long)index.row() + dy;
    const long long column = index.column() < 0 ? index.column() : (long long)index.column() + dx;
    if (row < 0 || column < 0 || column >= (long long)columns_ || row >= (long long)rows_)
        return false;
    out = ModelIndex(int(row), int(column));
    return true;
}

bool SiteSelection::moveBy(int dx, int dy)
{
    ModelSelection result;
    for (const ModelIndex& index : indexes()) {
        ModelIndex to;
        if (!moved(index, dx, dy, to))
            return false;
        result.add(to);
    }
    ModelIndex anchor = this->anchor();
    ModelIndex current = this->current();
    moved(anchor, dx, dy, anchor);
    moved(current, dx, dy, current);
    result.setAnchorAndCurrent(anchor, current);
    ModelSelection::operator=(result);
    updateWeights();
    if (cursor_.isValid()) {
        const int row = std::max(0, cursor_.row() + dy);
        const int column = std::max(0, cursor_.column() + dx);
        cursor_ = clamped(ModelIndex(row, column));
    }
    return true;
}

ModelIndex SiteSelection::inGrid(const ModelIndex& index) const
{
    const int maxRow = int(std::min<std::uint32_t>(rows_, INT_MAX)) - 1;
    const int maxColumn = int(std::min<std::uint32_t>(columns_, INT_MAX)) - 1;
    return ModelIndex(std::clamp(index.row(), 0, std::max(maxRow, 0)),
                      std::clamp(index.column(), 0, std::max(maxColumn, 0)));
}

void SiteSelection::reselect(ModelIndex anchor, ModelIndex end)
{
    // Copies: the range ends of this selection go with the clear. The
    // anchor may come from a file: held in the grid, so that the rectangle
    // is too.
    ModelSelection::clear();
    selectRange(inGrid(anchor.isValid() ? anchor : end), end);
    updateWeights();
    cursor_ = end;
}

bool SiteSelection::extendBy(int dx, int dy)
{
    const ModelIndex end = current();
    if (end.column() == -1 || end.row() < 0 || rows_ == 0 || columns_ == 0)
        return false;
    const int maxRow = int(std::min<std::uint32_t>(rows_, INT_MAX)) - 1;
    const int maxColumn = int(std::min<std::uint32_t>(columns_, INT_MAX)) - 1;
    const ModelIndex to(int(std::clamp<long long>((long long)end.row() + dy, 0, maxRow)),
                        int(std::clamp<long long>((long long)end.column() + dx, 0, maxColumn)));
    if (to == end)
        return false;
    reselect(anchor(), to);
    return true;
}

ModelIndex SiteSelection::edgeFrom(const ModelIndex& from, int dx, int dy) const
{
    const int maxRow = int(std::min<std::uint32_t>(rows_, INT_MAX)) - 1;
    const int maxColumn = int(std::min<std::uint32_t>(columns_, INT_MAX)) - 1;
    const int column = dx < 0 ? 0 : dx > 0 ? maxColumn : std::clamp(from.column(), 0, maxColumn);
    const int row = dy < 0 ? 0 : dy > 0 ? maxRow : std::clamp(from.row(), 0, maxRow);
    return ModelIndex(row, column);
}

bool SiteSelection::jumpToEdge(int dx, int dy)
{
    if (rows_ == 0 || columns_ == 0)
        return true;
    const ModelIndex site = edgeFrom(anchor(), dx, dy);
    ModelSelection::operator=(ModelSelection(site));
    updateWeights();
    cursor_ = site;
    return true;
}

bool SiteSelection::extendToEdge(int dx, int dy)
{
    if (rows_ == 0 || columns_ == 0)
        return true;
    reselect(anchor(), edgeFrom(current(), dx, dy));
    return true;
}

void SiteSelection::selectAll()
{
    ModelSelection::clear();
    if (rows_ > 0 && columns_ > 0)
        selectRange(ModelIndex(0, 0),
                    ModelIndex(int(std::min<std::uint32_t>(rows_, INT_MAX)) - 1,
                               int(std::min<std::uint32_t>(columns_, INT_MAX)) - 1));
    dragAnchor_ = ModelIndex();
    updateWeights();
}

void SiteSelection::selectColumns()
{
    ModelSelection::clear();
    if (cursor_.isValid() && rows_ > 0 && columns_ > 0) {
        const int last = int(std::min<std::uint32_t>(rows_, INT_MAX)) - 1;
        const int column = inGrid(cursor_).column();
        selectRange(ModelIndex(0, column), ModelIndex(last, column));
    }
    updateWeights();
}

void SiteSelection::selectRows()
{
    ModelSelection::clear();
    if (cursor_.isValid() && columns_ > 0 && rows_ > 0) {
        const int last = int(std::min<std::uint32_t>(columns_, INT_MAX)) - 1;
        const int row = inGrid(cursor_).row();
        selectRange(ModelIndex(row, 0), ModelIndex(row, last));
    }
    updateWeights();
}

void SiteSelection::collapseToCursor()
{
    const ModelIndex site = cursor_.isValid() ? cursor_ : current();
    clear();
    if (!site.isValid())
        return;
    select(site);
    cursor_ = clamped(site);
    updateWeights();
}

void SiteSelection::selectDragRange()
{
    if (!dragAnchor_.isValid() || !cursor_.isValid() || rows_ == 0 || columns_ == 0)
        return;
    selectRange(inGrid(dragAnchor_), inGrid(cursor_));
    updateWeights();
}

void SiteSelection::bounds(int& minColumn, int& maxColumn, int& minRow, int& maxRow) const
{
    minColumn = INT_MAX;
    maxColumn = 0;
    minRow = INT_MAX;
    maxRow = 0;
    for (const ModelIndex& index : indexes()) {
        minColumn = std::min(minColumn, index.column());
        maxColumn = std::max(maxColumn, index.column());
        minRow = std::min(minRow, index.row());
        maxRow = std::max(maxRow, index.row());
    }
}

bool SiteSelection::isInside(const ModelIndex& index) const
{
    return index.row() >= 0 && std::uint32_t(index.row()) < rows_ && index.column() >= 0 &&
           std::uint32_t(index.column()) < columns_;
}

void SiteSelection::setCursor(const ModelIndex& index)
{
    cursor_ = clamped(index);
}

void SiteSelection::setHoverSite(const ModelIndex& index)
{
    hoverSite_ = clamped(index);
}

bool SiteSelection::add(const ModelIndex& index)
{
    const bool added = ModelSelection::add(index);
    updateWeights();
    return added;
}

void SiteSelection::serializeIndexes(Archive& archive)
{
    // The selection's own archive form, with a cap on the count read.
    auto transferIndex = [&archive](ModelIndex& index) {
        std::int32_t row = index.row();
        std::int32_t column = index.column();
        transfer(archive, row);
        transfer(archive, column);
        if (archive.loading())
            index = ModelIndex(row, column);
    };
    std::int32_t n = count();
    transfer(archive, n);
    if (!archive.loading()) {
        for (ModelIndex index : indexes())
            transferIndex(index);
        ModelIndex anchor = this->anchor();
        ModelIndex current = this->current();
        transferIndex(anchor);
        transferIndex(current);
        return;
    }
    if (n < 0 || std::uint64_t(n) > kMaxSites)
        throw ArchiveCorruptedException("Site selection: too many selected sites");
    ModelSelection read;
    for (std::int32_t i = 0; i < n; ++i) {
        ModelIndex index;
        transferIndex(index);
        read.add(index);
    }
    ModelIndex anchor, current;
    transferIndex(anchor);
    transferIndex(current);
    read.setAnchorAndCurrent(anchor, current);
    ModelSelection::operator=(read);
}

void SiteSelection::serialize(Archive& archive)
{
    std::int32_t columns = std::int32_t(std::min<std::uint32_t>(columns_, INT_MAX));
    std::int32_t rows = std::int32_t(std::min<std::uint32_t>(rows_, INT_MAX));
    double soft = softRange_;
    std::vector<float> weights;
    if (!archive.loading()) {
        transfer(archive, columns);
        transfer(archive, rows);
        transfer(archive, soft);
        weights = weights_;
        transferContent(archive, weights);
        serializeIndexes(archive);
        return;
    }
    transfer(archive, columns);
    transfer(archive, rows);
    if (columns < 0 || rows < 0 || std::uint64_t(columns) * std::uint64_t(rows) > kMaxSites)
        throw ArchiveCorruptedException("Site selection: the site grid is too large");
    transfer(archive, soft);
    transferContent(archive, weights);
    if (weights.size() != std::size_t(columns) * std::size_t(rows))
        throw ArchiveCorruptedException("Site selection: the weights do not match the grid");
    SiteSelection read;
    read.resize(std::uint32_t(columns), std::uint32_t(rows));
    read.setSoftRange(soft);
    read.serializeIndexes(archive);
    // The weights as written, held to 0..1.
    for (float& w : weights)
        w = heldWeight(w);
    read.weights_ = std::move(weights);
    read.cursor_ = cursor_;
    read.hoverSite_ = hoverSite_;
    read.dragAnchor_ = dragAnchor_;
    read.liveX_ = liveX_;
    read.liveY_ = liveY_;
    *this = std::move(read);
    cursor_ = clamped(cursor_);
    hoverSite_ = clamped(hoverSite_);
    dragAnchor_ = clamped(dragAnchor_);
}

} // namespace korr
