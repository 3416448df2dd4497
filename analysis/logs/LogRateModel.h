#pragma once
// The log rates a logger setup offers for its logged channels, as a list
// model (one column, "Rate"). LogRateModelRQ1 offers absolute periods from
// 1 ms to 300 s; LogRateModelZR80 (the ECU logger) offers whole multiples
// of the ECU's base logging period, which setBaseRate changes. Both start
// with the off item. The model also answers which offered rate matches, or
// comes nearest to, a given rate. Main thread only, like the setup that owns
// it; nothing here throws except the rate type's own errors for a fixed
// period that is not positive.
#include "analysis/logs/LogRate.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/ModelIndex.h"
#include "core/models/model/RandomAccessModel.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace lumo {

// One offered rate: off, an absolute period (multiplier 0), or `period`
// times `multiplier`.
struct LogRateItem
{
    std::uint8_t kind = LogRate::Off;
    std::uint64_t multiplier = 0;
    korr::RationalS64 period{1, 1000};
    korr::String name;

    // Off for a kind other than 1 (with period 1/1) and for a fixed period
    // whose numerator is 0.
    LogRate rate() const;
    // The name the rate's text gives.
    void rename() { name = rate().rateText(); }

    static LogRateItem offItem();
    // A fixed 1 ms rate.
    static LogRateItem defaultItem();
};

class LogRateModelTraits : public korr::FieldTraits<LogRateItem>
{
public:
    LogRateModelTraits();

    korr::RationalS64 basePeriod{1, 1000};
};

class LogRateModel : public korr::DequeModel<LogRateItem, LogRateModelTraits>
{
public:
    ~LogRateModel() override = default;

    // The offered rate for a sample period of `ticks` x 100 ns.
    virtual LogRate rateForTicks(std::uint64_t ticks) const = 0;
    // A model of the same class with a copy of the items and the base period.
    virtual std::unique_ptr<LogRateModel> clone() const = 0;

    // Nothing when `base` is the current base period; otherwise every
    // multiplied item takes `base` as its period, every item is renamed and
    // the model resets.
    void setBaseRate(const korr::RationalS64& base);
    const korr::RationalS64& baseRate() const { return traits().basePeriod; }

    // A copy of the first item with this rate, else the default item.
    LogRateItem itemForRate(const LogRate& rate) const;
    // The slowest offered rate that is not slower than `rate`, or the
    // fastest when every offered rate is slower.
    LogRate nearestRate(const LogRate& rate) const;
    // False when `ticks` is 0; otherwise whether `nanoseconds` does not
    // exceed the period of rateForTicks(ticks).
    bool acceptsPeriod(const std::pair<std::uint64_t, std::uint64_t>& ticksAndNanoseconds) const;
    // The index of the first item with this rate, else the invalid index.
    korr::ModelIndex indexOfRate(const LogRate& rate) const;
    // A copy of the first item so named, else the default item.
    LogRateItem itemByName(const korr::String& name) const;

protected:
    LogRateModel() = default;
    // Sets the items at once, with one insertion of all rows.
    void setItems(std::deque<LogRateItem> items);
    void copyFrom(const LogRateModel& other);
};

// The ECU logger's rates: off, then the base period times 1, 2, 4, 5, 8,
// 10, 20, 25, 40, 50, 100, 125, 200, 250, 500 and 1000.
class LogRateModelZR80 : public LogRateModel
{
public:
    LogRateModelZR80();
    // The rate of the last (slowest) item, whatever `ticks` is.
    LogRate rateForTicks(std::uint64_t ticks) const override;
    std::unique_ptr<LogRateModel> clone() const override;
};

// Every other logger's rates: off, then 1, 2, 5, 10, 20, 50, 100, 200 and
// 500 ms, 1, 2, 5, 10, 30, 60, 120 and 300 s.
class LogRateModelRQ1 : public LogRateModel
{
public:
    LogRateModelRQ1();
    // nearestRate of a fixed period of `ticks` x 100 ns.
    LogRate rateForTicks(std::uint64_t ticks) const override;
    std::unique_ptr<LogRateModel> clone() const override;
};

} // namespace lumo
