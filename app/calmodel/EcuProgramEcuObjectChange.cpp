/*
 * Changes the one site of a map or table that the ECU is currently working at. The transaction is
 * a chain of steps: run() starts readChannel(0), which goes on to axis 1, then readObject(),
 * programSite() and changeSite(). A step that needs ECU memory queues a read and continues from
 * its completion callback; otherwise the next step is called at once. The channel values wait in
 * channels_ and channelRaw_ until programSite() turns them into a site. The object may vanish
 * between steps, so each step fetches it again. Refusals and success both end in complete().
 */
#include "app/calmodel/EcuProgramEcuObjectChange.h"

#include "app/calmodel/AxisLookup.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ExceptionReporter.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/IEcuMediator.h"
#include "ecu/values/EcuRaw.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace korr {

namespace {

// The farthest an operating point may lie from a site to be programmed,
// in site intervals.
constexpr double kSiteTolerance = 0.25;

const char* const kNotCloseX =
    "The current x-axis position of the map/table is not close enough to a site to program";
const char* const kNotCloseY =
    "The current y-axis position of the map/table is not close enough to a site to program";
const char* const kSiteLocked = "The current site is locked - cannot program it.";

struct AxisPoint
{
    int index = 0;
    double fraction = 0.0;
};

// The operating point on axis `axis` of the object for the channel's raw
// value: none when the object has the axis but no position can be found
// (no breakpoints, no channel value, a negative index); site 0 when the
// object has no such axis. With the session's model of the object the
// views' axis lookup answers (inverse lookups included); without one the
// axis's own breakpoints.
std::optional<AxisPoint> pointOnAxis(vellora::MetaObject& object, IMetaObjectModel* model, int axis,
                                     vellora::MetaObject* channel, const vellora::Var& raw,
                                     vellora::ICalibration* calibration)
{
    // Tested before the channel, because a missing axis needs none: the point returned has
    // fraction 0 and so passes the tolerance test in programSite().
    if (axis >= object.axisCount(calibration))
        return AxisPoint{};
    if (model) {
        AxisLookup lookup(model, axis);
        int index = -1;
        double fraction = 0.0;
        // NaN has to be refused here: the later comparison with kSiteTolerance is false for NaN
        // and would let it through.
        if (!channel || !lookup.positionFromRaw(raw, &index, &fraction) || index < 0 ||
            std::isnan(fraction))
            return std::nullopt;
        return AxisPoint{index, fraction};
    }
    vellora::MetaObject* axisObject = object.axis(axis, calibration);
    vellora::Axis* breakpoints = axisObject ? axisObject->asAxis() : nullptr;
    if (!breakpoints || !channel)
        return std::nullopt;
    const vellora::Var value = channel->realFromRaw(raw, calibration);
    const std::optional<vellora::Axis::Position> position =
        breakpoints->positionOf(value, calibration);
    if (!position || position->index < 0 || std::isnan(position->fraction))
        return std::nullopt;
    return AxisPoint{position->index, position->fraction};
}

} // namespace

EcuProgramEcuObjectChange::EcuProgramEcuObjectChange(vellora::MetaObject* object,
                                                     IMetaObjectModel* model, bool steps,
                                                     double delta)
    : vellora::EcuTransaction(translate("Programming Site Change")), object_(object),
      model_(model), texts_{kNotCloseX, kNotCloseY, kSiteLocked, 0}, delta_(delta), steps_(steps)
{}

EcuProgramEcuObjectChange::EcuProgramEcuObjectChange(const String& title, const Texts& texts,
                                                     vellora::MetaObject* object,
                                                     IMetaObjectModel* model)
    : vellora::EcuTransaction(title), object_(object), model_(model), texts_(texts)
{}

EcuProgramEcuObjectChange::~EcuProgramEcuObjectChange() = default;

bool EcuProgramEcuObjectChange::imageHolds(const vellora::MetaObject& object) const
{
    // The image held for the ECU carries the calibration regions; any other
    // memory (live values) is only known by reading it.
    return object.isInRegionA();
}

bool EcuProgramEcuObjectChange::run()
{
    vellora::Ecu* e = ecu();
    // Without an object, a host or a ready link the transaction completes at once, before anything
    // is read, and false tells the caller that it did not start.
    if (!object_ || !host() || !e || !e->commsApi().isReady()) {
        complete(kNotOnline);
        return false;
    }
    readChannel(0);
    return true;
}

// Queues a read of the object's memory and calls done with the bytes once it has succeeded. On an
// error code the transaction completes with that code and done is not called.
template <class Done>
bool EcuProgramEcuObjectChange::readFromEcu(vellora::EcuObject& object, Done&& done)
{
    // The bytes and the completion arrive through two signals, so both callbacks share this
    // buffer, which lives as long as either of them.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    // Connected before the request is queued, so that a quick answer cannot be missed.
    connectRequestSignals();
    connectGuarded(*requestSignals().memoryResult, [bytes](const vellora::MemoryResult& result) {
        bytes->assign(result.command.data.begin(), result.command.data.end());
    });
    connectGuarded(*requestSignals().completed,
                   [this, bytes, done = std::forward<Done>(done)](vellora::EcuError code) {
                       if (code != 0) {
                           complete(code);
                           return;
                       }
                       done(*bytes);
                   });
    vellora::Ecu* e = ecu();
    return requestQueued(e ? e->readObject(object) : 0);
}

// Handles axis 0, then 1, and passes on to readObject() at 2. The next axis starts only after this
// one is dealt with, so the chain has at most one read under way.
void EcuProgramEcuObjectChange::readChannel(int axis)
{
    if (axis > 1) {
        readObject();
        return;
    }
    vellora::MetaObject* object = object_.get();
    if (!object) {
        complete(kNotOnline);
        return;
    }
    vellora::Ecu* e = ecu();
    vellora::MetaObject* channel = object->axisChannel(axis, e);
    // Stored even when null: programSite() then takes site 0 if the object lacks the axis, and
    // refuses with kNotOnSite if it has one.
    channels_[std::size_t(axis)] = channel;
    if (!channel) {
        readChannel(axis + 1);
        return;
    }
    vellora::EcuObject* memory = channel->asEcuObject();
    if (imageHolds(*channel) || !memory) {
        channelRaw_[std::size_t(axis)] = channel->readRaw(vellora::SiteIndex());
        readChannel(axis + 1);
        return;
    }
    readFromEcu(*memory, [this, axis](const std::vector<std::uint8_t>& bytes) {
        // Looked up again, since the channel may be gone when the answer arrives. Its raw value
        // then stays as it was, and pointOnAxis() refuses an existing axis without a channel.
        vellora::MetaObject* read = channels_[std::size_t(axis)].get();
        vellora::EcuObject* memory = read ? read->asEcuObject() : nullptr;
        if (memory) {
            // A value is at most eight bytes; a longer answer keeps its first.
            const std::size_t count = std::min<std::size_t>(bytes.size(), 8);
            channelRaw_[std::size_t(axis)] =
                memory->decodeRaw(vellora::EcuRaw(bytes.data(), count));
        }
        readChannel(axis + 1);
    });
}

void EcuProgramEcuObjectChange::readObject()
{
    vellora::MetaObject* object = object_.get();
    if (!object) {
        complete(kNotOnline);
        return;
    }
    vellora::EcuObject* memory = object->asEcuObject();
    if (imageHolds(*object) || !memory) {
        programSite();
        return;
    }
    // The object's memory is not in the image: read it first, so that the
    // change starts from what the ECU holds. The bytes read reach the
    // image through the comms engine.
    readFromEcu(*memory, [this](const std::vector<std::uint8_t>&) { programSite(); });
}

void EcuProgramEcuObjectChange::programSite()
{
    vellora::MetaObject* object = object_.get();
    if (!object) {
        complete(kNotOnline);
        return;
    }
    vellora::Ecu* e = ecu();
    std::array<std::optional<AxisPoint>, 2> points;
    for (int axis = 0; axis < 2; ++axis)
        points[std::size_t(axis)] =
            pointOnAxis(*object, model_.get(), axis, channels_[std::size_t(axis)].get(),
                        channelRaw_[std::size_t(axis)], e);
    for (int axis = 0; axis < 2; ++axis) {
        const std::optional<AxisPoint>& point = points[std::size_t(axis)];
        // A fraction of exactly 0.25 still passes. Index 3 with fraction 0.2 programs site 3; with
        // 0.3 the change is refused. Axis 0 is tested first, so when both are off only the x
        // message is logged.
        if (!point || std::fabs(point->fraction) > kSiteTolerance) {
            log(translate(axis == 0 ? texts_.notCloseX : texts_.notCloseY), vellora::CommsMsgError);
            complete(kNotOnSite);
            return;
        }
    }
    vellora::SiteIndex site;
    // An object with one axis gets count 1 and one without axes count 0; the unused indexes are 0
    // from pointOnAxis(). Both points hold a value here, as the loop above returned otherwise.
    site.count = std::min(object->axisCount(e), 2);
    site.index[0] = std::uint32_t(points[0]->index);
    site.index[1] = std::uint32_t(points[1]->index);
    std::uint8_t status = 0;
    const vellora::Var current = object->readRaw(site, e, &status);
    if (status & vellora::ICalibration::kStateLocked) {
        log(translate(texts_.locked), vellora::CommsMsgError);
        complete(texts_.lockedCode);
        return;
    }
    complete(changeSite(*object, site, current, e));
}

vellora::EcuError EcuProgramEcuObjectChange::changeSite(vellora::MetaObject& object,
                                                        const vellora::SiteIndex& site,
                                                        const vellora::Var& current,
                                                        vellora::ICalibration* holder)
{
    // Write option 2: the site's state becomes "changed".
    constexpr std::uint8_t kChanged = 2;
    // Step mode moves the raw value by whole steps, with the fraction cut toward zero: a delta of
    // 2.7 gives 2 and -2.7 gives -2. Otherwise the delta is added in scaled units, so 14.5 with a
    // delta of 0.5 becomes 15.0 before writeScaled() gets it.
    if (steps_) {
        const double steps = std::trunc(delta_);
        object.writeRaw(object.adjustRaw(current, steps), site, kChanged, holder);
    } else {
        const vellora::Var value = object.readScaled(site, holder) + vellora::Var::ofDouble(delta_);
        object.writeScaled(value, site, kChanged, holder);
    }
    return 0;
}

bool programSiteChange(vellora::IEcuMediator* mediator, ISession* session,
                       vellora::MetaObject* object, bool steps, double delta)
{
    if (!mediator) {
        ui::reportException(Exception(translate("Invalid ECU.")));
        return false;
    }
    if (!session) {
        ui::reportException(Exception(translate("Invalid Session")));
        return false;
    }
    ModelManager* manager = session->modelManager();
    // Null is accepted: without a model pointOnAxis() works from the axis's own breakpoints, and
    // without an object run() completes with kNotOnline.
    IMetaObjectModel* model = manager && object ? manager->modelFor(object) : nullptr;
    vellora::EcuTransactionPtr transaction(
        new EcuProgramEcuObjectChange(object, model, steps, delta));
    mediator->runImmediately(transaction.get(), vellora::TransactionSignals());
    // True says that the transaction was handed to the mediator; its own result goes through
    // complete().
    return true;
}

} // namespace korr
