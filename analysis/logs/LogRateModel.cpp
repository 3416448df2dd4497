#include "analysis/logs/LogRateModel.h"

#include <array>

namespace lumo {

LogRate LogRateItem::rate() const
{
    if (kind != LogRate::Fixed)
        return LogRate(kind, korr::RationalS64{1, 1});
    korr::RationalS64 p = period;
    if (multiplier != 0)
        p.numerator =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(p.numerator) * multiplier);
    if (p.numerator == 0)
        return LogRate(LogRate::Off, korr::RationalS64{1, 1});
    return LogRate(LogRate::Fixed, p);
}

LogRateItem LogRateItem::offItem()
{
    LogRateItem item;
    item.kind = LogRate::Off;
    item.rename();
    return item;
}

LogRateItem LogRateItem::defaultItem()
{
    LogRateItem item;
    item.kind = LogRate::Fixed;
    item.rename();
    return item;
}

LogRateModelTraits::LogRateModelTraits()
{
    addField(korr::translate("Rate")).displayTextFunction = [](const LogRateItem& item) {
        return item.name;
    };
}

void LogRateModel::setItems(std::deque<LogRateItem> items)
{
    items_ = std::move(items);
    if (!items_.empty())
        emitRowsInserted(korr::ModelIndex::root(), 0, count() - 1);
}

void LogRateModel::copyFrom(const LogRateModel& other)
{
    traits().basePeriod = other.traits().basePeriod;
    items_ = other.items();
    emitReset();
}

void LogRateModel::setBaseRate(const korr::RationalS64& base)
{
    // 2/200 s is the same base as 1/100 s: compare the values, not the terms.
    const korr::RationalS64 current = traits().basePeriod;
    if (static_cast<__int128>(base.numerator) * current.denominator ==
        static_cast<__int128>(current.numerator) * base.denominator)
        return;
    traits().basePeriod = base;
    for (LogRateItem& item : items_) {
        if (item.multiplier != 0)
            item.period = base;
        item.rename();
    }
    emitReset();
}

LogRateItem LogRateModel::itemForRate(const LogRate& rate) const
{
    for (const LogRateItem& item : items())
        if (item.rate() == rate)
            return item;
    return LogRateItem::defaultItem();
}

LogRate LogRateModel::nearestRate(const LogRate& rate) const
{
    LogRate candidate(LogRate::Undefined, korr::RationalS64{1, 1});
    for (const LogRateItem& item : items()) {
        const LogRate offered = item.rate();
        if (offered == rate)
            return offered;
        if (offered.kind == LogRate::Off)
            continue;
        if (rate.fasterThan(offered))
            return candidate.kind == LogRate::Fixed ? candidate : offered;
        candidate = offered;
    }
    return candidate;
}

bool LogRateModel::acceptsPeriod(
    const std::pair<std::uint64_t, std::uint64_t>& ticksAndNanoseconds) const
{
    if (ticksAndNanoseconds.first == 0)
        return false;
    const LogRate rate = rateForTicks(ticksAndNanoseconds.first);
    const std::int64_t limit = rate.period.toNanoseconds();
    return limit >= 0 && ticksAndNanoseconds.second <= static_cast<std::uint64_t>(limit);
}

korr::ModelIndex LogRateModel::indexOfRate(const LogRate& rate) const
{
    for (int row = 0; row < count(); ++row)
        if (at(row).rate() == rate)
            return korr::ModelIndex(row, 0);
    return korr::ModelIndex();
}

LogRateItem LogRateModel::itemByName(const korr::String& name) const
{
    for (const LogRateItem& item : items())
        if (item.name == name)
            return item;
    return LogRateItem::defaultItem();
}

// ---- ZR80 -------------------------------------------------------------------------------

LogRateModelZR80::LogRateModelZR80()
{
    static constexpr std::array<std::uint64_t, 16> kMultipliers = {
        1, 2, 4, 5, 8, 10, 20, 25, 40, 50, 100, 125, 200, 250, 500, 1000};
    std::deque<LogRateItem> items{LogRateItem::offItem()};
    for (const std::uint64_t multiplier : kMultipliers) {
        LogRateItem item;
        item.kind = LogRate::Fixed;
        item.multiplier = multiplier;
        item.period = traits().basePeriod;
        item.rename();
        items.push_back(item);
    }
    setItems(std::move(items));
}

LogRate LogRateModelZR80::rateForTicks(std::uint64_t) const
{
    return items().empty() ? LogRateItem::defaultItem().rate() : items().back().rate();
}

std::unique_ptr<LogRateModel> LogRateModelZR80::clone() const
{
    auto copy = std::make_unique<LogRateModelZR80>();
    copy->copyFrom(*this);
    return copy;
}

// ---- RQ1 --------------------------------------------------------------------------------

LogRateModelRQ1::LogRateModelRQ1()
{
    static constexpr std::array<std::int64_t, 17> kMicroseconds = {
        1'000,      2'000,      5'000,      10'000,      20'000,     50'000,
        100'000,    200'000,    500'000,    1'000'000,   2'000'000,  5'000'000,
        10'000'000, 30'000'000, 60'000'000, 120'000'000, 300'000'000};
    std::deque<LogRateItem> items{LogRateItem::offItem()};
    for (const std::int64_t us : kMicroseconds) {
        LogRateItem item;
        item.kind = LogRate::Fixed;
        item.period = korr::RationalS64{us, 1'000'000};
        item.rename();
        items.push_back(item);
    }
    setItems(std::move(items));
}

LogRate LogRateModelRQ1::rateForTicks(std::uint64_t ticks) const
{
    // 100 ns ticks: ticks / 10^7 s.
    return nearestRate(
        LogRate(LogRate::Fixed, korr::RationalS64{static_cast<std::int64_t>(ticks), 10'000'000}));
}

std::unique_ptr<LogRateModel> LogRateModelRQ1::clone() const
{
    auto copy = std::make_unique<LogRateModelRQ1>();
    copy->copyFrom(*this);
    return copy;
}

} // namespace lumo
