/*
 * Turns time-stamped axis samples into a row-major array of fading trail values. addSampleX() and
 * addSampleY() hold the latest value of their axis and run addSample(), which first decays the
 * array by the time since the previous call and then raises the sites at the held position.
 * skipNext_ marks that lastUpdate_ is not yet a usable start for that time. Setters go through
 * settingChanged(), which refreshes an open dialog before telling the listeners.
 */
#include "app/object_views/TrailHandler.h"

#include "app/object_views/TrailConfigDialog.h"
#include "app/settings/UserSettings.h"
#include "ecu/objects/EcuObject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korr {

namespace {

// The smallest decay a sample brings: one step of a float's mantissa.
constexpr double kMinimumDecay = 1.0 / 8388608.0;

// 2.5 seconds give 2500000; a fraction of a microsecond is cut off.
std::uint64_t microsecondsOf(double seconds)
{
    // Written as a negated comparison so that NaN, which compares false, ends at 0 as well.
    const double us = seconds * 1000000.0;
    if (!(us > 0.0))
        return 0;
    // As a double this limit is 2^64, and converting a value that large to the integer type would
    // be undefined, so it saturates first.
    if (us >= 18446744073709551615.0)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(us);
}

} // namespace

TrailHandler::TrailHandler() = default;

TrailHandler::~TrailHandler()
{
    // The weak reference turns null when the window is destroyed elsewhere, so a dialog already
    // gone is not deleted twice. An open one must go now, since it holds a reference to this
    // handler.
    if (wxWindow* dialog = dialog_.get())
        delete dialog;
}

void TrailHandler::setSize(int columns, int rows)
{
    // Just the dimensions change here; addSample() reallocates the array once its length no longer
    // matches.
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
}

void TrailHandler::setAxisLookups(IMetaObjectModel* model)
{
    xLookup_ = AxisLookup(model, 0);
    yLookup_ = AxisLookup(model, 1);
}

void TrailHandler::resetLookups()
{
    xLookup_.reset();
    yLookup_.reset();
}

bool TrailHandler::addSampleX(const vellora::EcuRaw& raw, std::uint64_t time)
{
    vellora::EcuObject* channel = xLookup_.inputChannel();
    if (!channel)
        return false;
    return addSampleX(channel->decodeRaw(raw), time);
}

bool TrailHandler::addSampleY(const vellora::EcuRaw& raw, std::uint64_t time)
{
    vellora::EcuObject* channel = yLookup_.inputChannel();
    if (!channel)
        return false;
    return addSampleY(channel->decodeRaw(raw), time);
}

bool TrailHandler::addSampleX(const vellora::Var& raw, std::uint64_t time)
{
    if (!xLookup_.inputChannel())
        return false;
    // The value stays held, so a following Y sample is placed with this X without waiting for a
    // new one.
    xSample_ = raw;
    xTime_ = time;
    xReceived_ = true;
    return addSample(time);
}

bool TrailHandler::addSampleY(const vellora::Var& raw, std::uint64_t time)
{
    if (!yLookup_.inputChannel())
        return false;
    ySample_ = raw;
    yTime_ = time;
    yReceived_ = true;
    return addSample(time);
}

bool TrailHandler::axisReady(const AxisLookup& lookup, bool received) const
{
    return !lookup.inputChannel() || received;
}

bool TrailHandler::addSample(std::uint64_t time)
{
    const std::size_t count = std::size_t(columns_) * std::size_t(rows_);
    // A new array starts at 0, and this call then does no more than record its time.
    if (values_.size() != count) {
        values_.assign(count, 0.0f);
        lastUpdate_ = 0;
        skipNext_ = true;
    }
    bool changedValues = false;
    if (!skipNext_ && !values_.empty()) {
        // A clock that steps back counts as no time passed; the unsigned
        // difference would wrap and wipe every trail.
        const std::uint64_t elapsed = time >= lastUpdate_ ? time - lastUpdate_ : 0;
        // With a trail time of 2 s and 0.5 s elapsed the decay is 0.25, so a value of 1 drops to
        // 0.75 and is gone after 2 s. The lower bound keeps trails fading even when two samples
        // carry the same time.
        if (!infinite_) {
            // A trail time of 0 (a negative time was held there) clears
            // every trail at once.
            const double decay =
                trailTime_ == 0 ? 1.0
                                : std::max(double(elapsed) / double(trailTime_), kMinimumDecay);
            for (float& v : values_) {
                if (v > 0.0f) {
                    v = float(double(v) - decay);
                    if (v < 0.0f)
                        v = 0.0f;
                }
            }
        }
        if (axisReady(xLookup_, xReceived_) && axisReady(yLookup_, yReceived_)) {
            // An axis without a channel stands at its first site; one whose
            // lookup finds no position leaves the trail as it is.
            int xi = 0, yi = 0;
            double xf = 0.0, yf = 0.0;
            const auto locate = [](AxisLookup& lookup, const vellora::Var& sample, int& index,
                                   double& fraction) {
                if (!lookup.inputChannel())
                    return;
                // Set to -1 beforehand and again on failure, so a failed lookup cannot leave a
                // usable index behind and the range check below rejects it.
                index = -1;
                if (!lookup.positionFromRaw(sample, &index, &fraction))
                    index = -1;
            };
            locate(xLookup_, xSample_, xi, xf);
            locate(yLookup_, ySample_, yi, yf);
            // A NaN fraction would spread into the weights and stay in the array; the invalid
            // index stops the deposit.
            if (std::isnan(xf) || std::isnan(yf))
                xi = -1;
            const std::int64_t i = std::int64_t(columns_) * yi + xi;
            // Moves a value the share w of its remaining way to 1, so it cannot pass 1 for weights
            // in 0..1: 0.5 raised with w = 0.5 becomes 0.75, and w = 1 gives 1 from any start.
            const auto raise = [&](std::int64_t element, double w) {
                if (element < 0 || std::uint64_t(element) >= values_.size())
                    return;
                float& v = values_[std::size_t(element)];
                v = float(w * (1.0 - v) + v);
            };
            if (xi >= 0 && yi >= 0 && xi < columns_ && yi < rows_) {
                if (depositMode_ == 1) {
                    // The sign of the fraction picks the neighbour: negative the previous column,
                    // otherwise the next. At the edge there is no neighbour, the step and its
                    // weight stay 0, and the site itself takes the whole share of that axis.
                    std::int64_t xStep = 0;
                    double gx = 0.0;
                    if (xf < 0.0 && xi > 0)
                        xStep = -1;
                    else if (xf >= 0.0 && xi < columns_ - 1)
                        xStep = 1;
                    if (xStep)
                        gx = std::fabs(xf);
                    std::int64_t yStep = 0;
                    double gy = 0.0;
                    if (yf < 0.0 && yi > 0)
                        yStep = -columns_;
                    else if (yf >= 0.0 && yi < rows_ - 1)
                        yStep = columns_;
                    if (yStep)
                        gy = std::fabs(yf);
                    // With 4 columns, site (1,1), xf = 0.25 and yf = -0.5, i is 5 and the steps
                    // are 1 and -4. Elements 5, 6, 1 and 2 get the weights 0.375, 0.125, 0.375 and
                    // 0.125, which add up to 1.
                    const std::int64_t xn = i + xStep;
                    const std::int64_t yn = i + yStep;
                    const std::int64_t diagonal = yn + xStep;
                    raise(i, (1.0 - gx) * (1.0 - gy));
                    if (xStep)
                        raise(xn, gx * (1.0 - gy));
                    if (yStep)
                        raise(yn, gy * (1.0 - gx));
                    if (xStep && yStep)
                        raise(diagonal, gx * gy);
                } else {
                    raise(i, 1.0);
                }
            }
        }
        changedValues = true;
    }
    // Recorded by every call, so X and Y samples arriving in turn each decay just the time since
    // the other.
    lastUpdate_ = time;
    skipNext_ = false;
    return changedValues;
}

void TrailHandler::settingChanged()
{
    if (auto* dialog = this->dialog())
        dialog->load();
    changed.emit();
}

void TrailHandler::setTrailMode(TrailMode mode)
{
    // A mode from outside the three (a layout's number) is the default.
    trailMode_ = int(mode) >= 0 && int(mode) <= 2 ? mode : TrailMode::Default;
    settingChanged();
}

bool TrailHandler::trailsEnabled() const
{
    switch (trailMode_) {
    case TrailMode::Enabled:
        return true;
    case TrailMode::Disabled:
        return false;
    default:
        // Read at each call, so a changed preference counts without the handler being told.
        return UserSettings::instance().options().enableGridTrails;
    }
}

void TrailHandler::setTrailTime(double seconds)
{
    trailTime_ = microsecondsOf(seconds);
    settingChanged();
}

void TrailHandler::setInfinite(bool infinite)
{
    infinite_ = infinite;
    settingChanged();
}

void TrailHandler::reset()
{
    std::fill(values_.begin(), values_.end(), 0.0f);
    // The time that passed before the reset must not decay what is drawn after it.
    skipNext_ = true;
    changed.emit();
}

double TrailHandler::trailValue(int column, int row) const
{
    if (column < 0 || row < 0)
        return 0.0;
    const std::uint64_t element =
        std::uint64_t(column) + std::uint64_t(row) * std::uint64_t(columns_);
    // The column needs its own test: in a 4-column grid, column 4 of row 0 would otherwise read
    // element 4, the first site of row 1. The size test covers the rows, and also an array that
    // addSample() has not yet resized.
    if (column >= columns_ || element >= values_.size())
        return 0.0;
    return values_[std::size_t(element)];
}

TrailConfigDialog* TrailHandler::dialog() const
{
    // The cast holds because showConfigDialog() stores nothing but a TrailConfigDialog in dialog_.
    return static_cast<TrailConfigDialog*>(dialog_.get());
}

void TrailHandler::showConfigDialog(txcore::AppView* view)
{
    // A dialog that still exists, even hidden, is shown again and raised instead of being built
    // anew.
    if (!dialog_.get())
        dialog_ = new TrailConfigDialog(view, *this);
    dialog_->Show();
    dialog_->Raise();
}

void TrailHandler::showDialogWithView(bool show)
{
    if (wxWindow* dialog = dialog_.get())
        dialog->Show(show);
}

} // namespace korr
