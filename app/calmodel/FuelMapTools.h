#pragma once
// korr::FuelMapTools: the tools of fuel maps whose sites are raw values times
// a scale factor (the definition's "mspb" option, injection microseconds per
// bit), with an optional load compression "LD0MPC" (the factor of the
// minimum load line in 1/256; 255, or 0, is none).
//
// - isFuelMap: whether a model shows a fuel map (its object is a definition
//   item marked "fuel", or named "fuel" or "fuel throttle").
// - rescaleFuelMap: a new scale factor that brings the largest site close to
//   240 raw units (never above 245), and every site rescaled so that site x
//   factor stays.
// - optimiseFuelMap: a load compression from the map's shape (the average
//   column's minimum load line brought up to its maximum load line), every
//   site recomputed for it and a new scale factor.
// - unoptimiseFuelMap: the load compression taken out, then a quiet rescale.
//
// Sites are cells of the model: a column is one first-axis breakpoint, a row
// one load line (row 0 the minimum load line). Each operation checks
// everything before it writes (a refusal writes nothing), writes raw values
// with the state "optimised" (the compression itself "changed") and holds the
// calibration in use as one undo step. Warnings and information go to the
// caller's `notify`; an operation without a model, object, ECU object or ECU
// does nothing. The results answer whether anything was written.
// Main thread only.
#include "app/calmodel/IMetaObjectModel.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/VdfItem.h"

#include <functional>

namespace korr {

class FuelMapTools
{
public:
    enum class MessageKind
    {
        Warning,
        Information,
    };
    using Notify = std::function<void(MessageKind kind, const String& text)>;

    // The site value the rescale aims at, and the most it leaves.
    static constexpr double kRescaleTarget = 240.0;
    static constexpr double kRescaleLimit = 245.0;

    static bool isFuelMap(const IMetaObjectModel* model)
    {
        vellora::MetaObject* object = model ? model->getObject() : nullptr;
        vellora::VdfItem* item = object ? object->asVdfItem() : nullptr;
        return item && item->isFuelMap();
    }

    // `quiet` leaves out the two information messages, not the warnings.
    static bool rescaleFuelMap(IMetaObjectModel* model, bool quiet, const Notify& notify);
    static bool optimiseFuelMap(IMetaObjectModel* model, const Notify& notify);
    static bool unoptimiseFuelMap(IMetaObjectModel* model, const Notify& notify);

    // The compression factor of load line `line` of `lines` for the
    // compression c: c/256 on the minimum load line rising linearly to 1 on
    // the maximum. Needs at least two lines.
    static double compressionFactor(int line, int lines, int compression);
};

} // namespace korr
