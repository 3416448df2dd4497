/*
 * Connects the axes of a shown object to live ECU data and moves a site selection to match.
 * Attaching builds the axis records and registers a listener for each axis that has an input
 * channel. An arriving sample is only decoded, stored in its record and passed to the delegate;
 * the search for its place on the axis waits until applyFollow, so a burst of samples costs one
 * search per axis. The axis number travels as the listener's serial, which leads a sample back to
 * its record.
 */
#include "app/object_views/FollowEcuHandler.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/SiteSelection.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>
#include <cmath>

namespace korr {

FollowEcuHandler::~FollowEcuHandler()
{
    // The listeners' callbacks point to this object, so they must be gone before it is.
    unsubscribe();
}

void FollowEcuHandler::attach(IMetaObjectModel* model, IFollowEcuDelegate* delegate)
{
    // Has to come first: it needs the old ECU and the old records, both replaced below.
    unsubscribe();
    model_ = model;
    delegate_ = delegate;
    axes_.clear();
    if (!model) {
        ecu_ = nullptr;
        return;
    }
    ecu_ = model->getEcu();
    if (!model->getObject())
        return;
    const int count = std::min(model->getDimensionCount(), 2);
    axes_.reserve(std::size_t(std::max(count, 0)));
    for (int axis = 0; axis < count; ++axis)
        axes_.emplace_back(model, axis);
    subscribe();
}

void FollowEcuHandler::subscribe()
{
    vellora::Ecu* ecu = ecu_.get();
    if (!ecu)
        return;
    for (AxisRecord& record : axes_) {
        vellora::EcuObject* channel = record.lookup.inputChannel();
        // Records already subscribed are skipped, so a repeated call only tries the missing ones.
        if (!channel || record.listener.callback.isSet())
            continue;
        const vellora::EcuDataRef ref = channel->address(-1, ecu);
        vellora::DataListener listener;
        listener.callback =
            vellora::DataListenerCallback::of<FollowEcuHandler, &FollowEcuHandler::onData>(this);
        listener.address = ref.address;
        listener.size = ref.size;
        listener.page = ref.page;
        listener.serial = std::uint32_t(record.axis);
        record.updated = false;
        // Stored only on success, so a set callback in the record means a registered listener, and
        // a refused one can be tried again.
        if (ecu->addDataListener(listener))
            record.listener = listener;
    }
}

void FollowEcuHandler::unsubscribe()
{
    vellora::Ecu* ecu = ecu_.get();
    for (AxisRecord& record : axes_) {
        if (!record.listener.callback.isSet())
            continue;
        if (ecu)
            ecu->removeDataListener(record.listener);
        // Cleared even when the ECU is gone, so the record counts as unsubscribed either way.
        record.listener = vellora::DataListener();
    }
}

bool FollowEcuHandler::isSubscribed(int axis) const
{
    return axis >= 0 && axis < int(axes_.size()) &&
           axes_[std::size_t(axis)].listener.callback.isSet();
}

bool FollowEcuHandler::setFollowMode(FollowMode mode)
{
    // A mode from outside the three (a layout's number) is off.
    if (int(mode) < 0 || int(mode) > 2)
        mode = FollowMode::Off;
    if (mode == mode_)
        return false;
    mode_ = mode;
    return true;
}

std::pair<int, double> FollowEcuHandler::position(int axis) const
{
    if (axis < 0 || axis >= int(axes_.size()))
        return {0, 0.0};
    const AxisRecord& record = axes_[std::size_t(axis)];
    return {record.index, record.fraction};
}

void FollowEcuHandler::onData(const vellora::DataListenerRecord& data, std::uint32_t timeLow,
                              std::uint32_t timeHigh)
{
    const auto found = std::find_if(axes_.begin(), axes_.end(), [&](const AxisRecord& record) {
        return std::uint32_t(record.axis) == data.serial;
    });
    if (found == axes_.end() || !data.data)
        return;
    FollowSample sample;
    // At most 8 bytes are taken, however large the listener's data is.
    sample.raw = vellora::EcuRaw(data.data, std::min<std::size_t>(data.size, 8));
    // Joins the two halves: high 1 and low 5 give 4294967301.
    sample.time = (std::uint64_t(timeHigh) << 32) | timeLow;
    sample.kind = found->axis;
    if (vellora::EcuObject* channel = found->lookup.inputChannel())
        found->value = channel->decodeRaw(sample.raw);
    found->time = sample.time;
    found->updated = true;
    // Called last, so a delegate that applies the follow at once already works with the new value.
    if (delegate_)
        delegate_->onFollowSample(sample);
}

void FollowEcuHandler::refresh(AxisRecord& record)
{
    record.updated = false;
    if (!record.lookup.inputChannel() || record.value.isUndefined())
        return;
    int index = -1;
    double fraction = 0.0;
    // A failed search, a negative index or a NaN fraction keeps the last good position, so the
    // selection does not jump to the origin.
    if (record.lookup.positionFromRaw(record.value, &index, &fraction) && index >= 0 &&
        !std::isnan(fraction)) {
        record.index = index;
        record.fraction = fraction;
    }
}

bool FollowEcuHandler::applyFollow(SiteSelection& selection, FollowMode mode)
{
    // Done even when the mode is off, so position() stays current.
    for (AxisRecord& record : axes_)
        refresh(record);
    if (mode == FollowMode::Off)
        return false;
    // An axis without a record gives (0, 0), so an object with only an X axis is followed along
    // row 0.
    const auto [xi, xf] = position(0);
    const auto [yi, yf] = position(1);
    return applyFollowMode(selection, mode, xi, xf, yi, yf);
}

bool FollowEcuHandler::applyFollowMode(SiteSelection& selection, FollowMode mode, int xi, double xf,
                                       int yi, double yf)
{
    const ModelIndex site(yi, xi);
    // For a selection that is already right: moves the cursor only if it is elsewhere or invalid,
    // and returns false when nothing changed, which lets the caller skip its update.
    const auto cursorOnly = [&] {
        if (selection.cursor().row() == yi && selection.cursor().column() == xi &&
            selection.cursor().isValid())
            return false;
        selection.setCursor(site);
        return true;
    };
    if (mode == FollowMode::Hard) {
        if (selection.count() == 1 && selection.at(0).row() == yi && selection.at(0).column() == xi)
            return cursorOnly();
        selection.clear();
        selection.select(site);
        selection.updateWeights();
        selection.setCursor(site);
        return true;
    }
    if (mode == FollowMode::Soft) {
        // Index 3 with fraction 0.25 gives 3.25, a quarter of the way from site 3 to site 4.
        const double x = xi + xf;
        const double y = yi + yf;
        // An exact comparison: even the smallest change of the fraction sets the weights anew.
        if (x == selection.liveX() && y == selection.liveY())
            return cursorOnly();
        selection.clear();
        selection.setLivePosition(x, y);
        // Must follow the new live position, as the weights are spread around it.
        selection.updateWeights();
        selection.setCursor(site);
        return true;
    }
    return false;
}

} // namespace korr
