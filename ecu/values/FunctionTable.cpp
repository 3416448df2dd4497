#include "ecu/values/FunctionTable.h"

#include "core/foundation/archive/Archive.h"
#include "ecu/values/ByteWriter.h"
#include "ecu/values/TypedNumberArchive.h"

#include <algorithm>
#include <cmath>

namespace vellora {
namespace {

struct FunctionTablePointRecord
{
    Var raw = Var::ofInt32(0);
    Var real = Var::ofDouble(0.0);
    void serialize(korr::Archive& archive) { serializeTablePoint(archive, raw, real); }
};

} // namespace

void FunctionTable::serialize(korr::Archive& archive)
{
    korr::transferAttribute(archive, L"interpolate", interpolate_);
    // Readers of other programs take the extremes; here they follow the points.
    Var lowRaw = lowRaw_, highRaw = highRaw_, lowReal = lowReal_, highReal = highReal_;
    archiveTypedNumber(archive, L"lowraw", lowRaw);
    archiveTypedNumber(archive, L"highraw", highRaw);
    archiveTypedNumber(archive, L"lowreal", lowReal);
    archiveTypedNumber(archive, L"highreal", highReal);
    std::vector<FunctionTablePointRecord> points;
    if (!archive.loading()) {
        points.reserve(entries_.size());
        for (const Entry& e : entries_)
            points.push_back({e.raw, e.real});
    }
    korr::transferSequence(archive, points);
    if (archive.loading()) {
        clear();
        for (const FunctionTablePointRecord& p : points)
            append(p.raw, p.real);
        sort();
    }
}

bool archiveFunctionTable(korr::Archive& archive, FunctionTablePtr& table)
{
    if (archive.binary()) {
        bool present = table != nullptr;
        korr::transfer(archive, present);
        if (archive.loading())
            table = present ? std::make_shared<FunctionTable>() : nullptr;
        if (table)
            table->serialize(archive);
        return table != nullptr;
    }
    if (!archive.loading()) {
        if (table) {
            korr::ArchiveElement element(L"function_table", archive);
            if (element)
                table->serialize(archive);
        }
        return table != nullptr;
    }
    korr::ArchiveElement element(L"function_table", archive);
    if (!element) {
        table.reset();
        return false;
    }
    auto read = std::make_shared<FunctionTable>();
    read->serialize(archive);
    table = std::move(read);
    return true;
}

void FunctionTable::setRaw(std::size_t index, const Var& raw)
{
    if (index >= entries_.size())
        return;
    entries_[index].raw = raw;
    recomputeExtremes();
}

void FunctionTable::setReal(std::size_t index, const Var& real)
{
    if (index >= entries_.size())
        return;
    entries_[index].real = real;
    recomputeExtremes();
}

void FunctionTable::append(const Var& raw, const Var& real)
{
    entries_.push_back(Entry{raw, real});
    if (entries_.size() == 1) {
        lowRaw_ = highRaw_ = raw;
        lowReal_ = highReal_ = real;
        return;
    }
    if (raw < lowRaw_)
        lowRaw_ = raw;
    if (raw > highRaw_)
        highRaw_ = raw;
    if (real < lowReal_)
        lowReal_ = real;
    if (real > highReal_)
        highReal_ = real;
}

void FunctionTable::clear()
{
    entries_.clear();
    lowRaw_ = highRaw_ = lowReal_ = highReal_ = Var();
}

void FunctionTable::sort()
{
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.raw < b.raw; });
}

void FunctionTable::sortAndDropDuplicates()
{
    sort();
    const auto same = [](const Entry& a, const Entry& b) {
        return a.raw == b.raw && a.real == b.real;
    };
    entries_.erase(std::unique(entries_.begin(), entries_.end(), same), entries_.end());
}

void FunctionTable::recomputeExtremes()
{
    std::vector<Entry> copy;
    copy.swap(entries_);
    clear();
    for (const Entry& e : copy)
        append(e.raw, e.real);
}

void FunctionTable::simplify(double tolerance)
{
    sort();
    std::vector<Entry> unique;
    for (const Entry& e : entries_)
        if (unique.empty() || !(e.raw == unique.back().raw))
            unique.push_back(e);
    std::size_t i = 1;
    while (unique.size() >= 3 && i + 1 < unique.size()) {
        const double in0 = unique[i - 1].raw.toDouble();
        const double in1 = unique[i].raw.toDouble();
        const double in2 = unique[i + 1].raw.toDouble();
        const double out0 = unique[i - 1].real.toDouble();
        const double out1 = unique[i].real.toDouble();
        const double out2 = unique[i + 1].real.toDouble();
        const double span = std::fabs(out2 - out0);
        bool drop = false;
        if (span > 0 && in2 != in0) {
            const double onLine = (in1 - in0) / (in2 - in0) * (out2 - out0) + out0;
            drop = std::fabs(onLine - out1) / span < tolerance;
        }
        if (drop)
            unique.erase(unique.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    entries_.swap(unique);
    recomputeExtremes();
}

Var FunctionTable::realFromRaw(const Var& raw) const
{
    if (entries_.empty())
        return Var::ofInt32(0);
    const Entry& first = entries_.front();
    if (entries_.size() == 1 || raw == first.raw)
        return first.real;
    const double x = raw.toDouble();
    std::size_t lo = 0;
    std::size_t hi = entries_.size() - 1;
    double t = 0.0;
    bool found = false;
    for (std::size_t i = 0; i + 1 < entries_.size(); ++i) {
        if (raw == entries_[i + 1].raw)
            continue;
        const double x0 = entries_[i].raw.toDouble();
        const double x1 = entries_[i + 1].raw.toDouble();
        if (!(x1 != x0))
            continue; // equal raw values: no slope between them
        const double f = (x - x0) / (x1 - x0);
        if (f >= 0.0 && f <= 1.0) {
            lo = i;
            hi = i + 1;
            t = f;
            found = true;
            break;
        }
    }
    if (!found) {
        const double x0 = first.raw.toDouble();
        const double x1 = entries_.back().raw.toDouble();
        t = x1 != x0 ? (x - x0) / (x1 - x0) : 0.0;
        t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
    }
    if (!interpolate_)
        t = t > 0.5 ? 1.0 : 0.0;
    const Var& r0 = entries_[lo].real;
    return r0 + Var::ofDouble(t) * (entries_[hi].real - r0);
}

namespace ftbytes {

template <class Better>
Var extremeRaw(const FunctionTable& table, Better better)
{
    Var best;
    auto consider = [&](const Var& v) {
        if (!v.isUndefined() && (best.isUndefined() || better(v, best)))
            best = v;
    };
    consider(table.lowRaw());
    consider(table.highRaw());
    for (const FunctionTable::Entry& e : table.entries())
        consider(e.raw);
    return best;
}

void putLe(ByteWriter& writer, std::uint32_t value, std::size_t bytes)
{
    std::uint8_t b[4];
    for (std::size_t i = 0; i < bytes; ++i)
        b[i] = std::uint8_t(value >> (8 * i));
    writer.write(b, bytes);
}

void putReal(ByteWriter& writer, const Var& real)
{
    std::int32_t value = 0;
    if (real.isDouble())
        value = truncateToInt32(real.asDouble());
    else if (real.isFloat())
        value = truncateToInt32(real.asFloat());
    else
        value = std::int32_t(std::uint32_t(real.payload()));
    putLe(writer, std::uint32_t(value), 4);
}

void putRaw(ByteWriter& writer, const Var& raw)
{
    putLe(writer, std::uint32_t(raw.convertedTo(VarType::Float).payload()), 4);
}

} // namespace ftbytes

Var FunctionTable::rawMinimum() const
{
    return ftbytes::extremeRaw(*this, [](const Var& a, const Var& b) { return a < b; });
}

Var FunctionTable::rawMaximum() const
{
    return ftbytes::extremeRaw(*this, [](const Var& a, const Var& b) { return a > b; });
}

void FunctionTable::writeBinary(ByteWriter& writer) const
{
    ftbytes::putLe(writer, std::uint32_t(entries_.size()), 2);
    ftbytes::putReal(writer, lowReal_);
    ftbytes::putReal(writer, highReal_);
    for (const Entry& e : entries_)
        ftbytes::putReal(writer, e.real);
    ftbytes::putRaw(writer, lowRaw_);
    ftbytes::putRaw(writer, highRaw_);
    for (const Entry& e : entries_)
        ftbytes::putRaw(writer, e.raw);
}

Var FunctionTable::inverse(const Var& real) const
{
    if (entries_.empty())
        return Var::ofInt32(0);
    if (entries_.size() == 1)
        return entries_.front().raw;
    const double y = real.toDouble();
    auto between = [](const Entry& a, const Entry& b, double fraction) {
        const double x0 = a.raw.toDouble();
        return Var::ofDouble(x0 + fraction * (b.raw.toDouble() - x0));
    };
    for (std::size_t i = 0; i + 1 < entries_.size(); ++i) {
        const double y0 = entries_[i].real.toDouble();
        const double y1 = entries_[i + 1].real.toDouble();
        if (y0 == y1)
            continue;
        if (std::min(y0, y1) <= y && y <= std::max(y0, y1))
            return between(entries_[i], entries_[i + 1], (y - y0) / (y1 - y0));
    }
    const Entry& first = entries_.front();
    const Entry& last = entries_.back();
    const double y0 = first.real.toDouble();
    const double y1 = last.real.toDouble();
    double fraction = 0.0;
    if (y1 != y0 && !std::isnan(y))
        fraction = std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
    return between(first, last, fraction);
}

} // namespace vellora
