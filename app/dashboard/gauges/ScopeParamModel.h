#pragma once
// ScopeParamModel: the parameter rows of a scope view, one per channel with
// a parameter, in channel order (the view rebuilds the rows whenever its
// channels change and keeps which channel each row stands for). Each live
// value that reaches a
// row is converted from raw to scaled units and handed to the sink with the
// row and the time it arrived, in microseconds of the monotonic clock (the
// clock can be replaced for tests). Live values flow while the rows are
// active (the view shows them) and the session's ECU is on line. Main thread
// only.
#include "app/item_lists/ParameterGridModel.h"
#include "ecu/values/Var.h"

#include <cstdint>
#include <functional>

namespace txcore {

class ScopeParamModel : public ParameterGridModel
{
public:
    using Sink = std::function<void(int row, std::uint64_t micros, const vellora::Var& value)>;
    using Clock = std::function<std::uint64_t()>;

    explicit ScopeParamModel(Sink sink);
    ~ScopeParamModel() override;

    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Microseconds of the monotonic clock.
    static std::uint64_t monotonicMicros();

    // ParameterGridModel
    void onUpdated(int row, vellora::MetaObject* object, double raw) override;

private:
    Sink sink_;
    Clock clock_;
};

} // namespace txcore
