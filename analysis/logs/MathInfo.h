#pragma once
// The math information of a log: what the math compiler and the math
// editors resolve names against. It holds the channel descriptions with
// their names and quantities, the named symbols (looked up in order by
// exact name before the built-in constants), copies of the library's own
// functions, the function model the compiler looks calls up in (the
// built-in functions, then those copies) and the unit preferences every
// unit lookup goes through.
//
// Made on the main thread by the owner of a log, then shared read-only
// (reference counted) with the threads that compile.
#include "analysis/logs/MathFunctionModel.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/logs/MathValue.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <memory>
#include <vector>

namespace korr::units {
class UnitsModel;
}

namespace lumo {

class LogChannelInfo;
struct MathHooks;

// A channel the math text may name.
struct MathInfoChannel
{
    std::shared_ptr<LogChannelInfo> description;
    korr::String name;
    korr::String quantityId; // empty when the channel has no quantity
};

class MathInfo : public korr::RCObject
{
public:
    // No channels, library functions or units; the symbol list receives the
    // built-in symbols of `math` and the function model its built-in
    // functions (none without `math`).
    explicit MathInfo(const MathHooks* math = nullptr);
    // The units, the channels in order (the outputs of a file, then the
    // math channels of its library) and copies of the library's functions;
    // the symbol list receives the built-in symbols of `math`, and the
    // function model its built-in functions followed by copies of the
    // library's.
    MathInfo(std::shared_ptr<const korr::units::UnitsModel> units,
             std::vector<MathInfoChannel> channels, const MathLibrary* library = nullptr,
             const MathHooks* math = nullptr);

    const std::shared_ptr<const korr::units::UnitsModel>& units() const { return units_; }

    const std::vector<MathInfoChannel>& channels() const { return channels_; }
    void addChannel(MathInfoChannel channel) { channels_.push_back(std::move(channel)); }
    // The entry of a description: its name and the quantity of the unit its
    // values are in (none for a channel without units).
    static MathInfoChannel channelOf(const std::shared_ptr<LogChannelInfo>& description);
    void addChannel(const std::shared_ptr<LogChannelInfo>& description)
    {
        if (description)
            channels_.push_back(channelOf(description));
    }
    // The first channel of exactly that name, or null.
    const MathInfoChannel* findChannel(const korr::String& name) const;
    std::vector<korr::String> channelNames() const;

    std::vector<MathConstant>& symbols() { return symbols_; }
    const std::vector<MathConstant>& symbols() const { return symbols_; }
    // The first symbol of exactly that name (case included), or null.
    const MathConstant* findSymbol(const korr::String& name) const;

    const std::vector<MathFunction>& functions() const { return functions_; }
    const ConstMathFunctionModel& functionModel() const { return *functionModel_; }
    // Looks calls up in another (shared, read-only) model instead, such as an
    // editor's fixed function table; null keeps the current one.
    void setFunctionModel(korr::RCPtr<const ConstMathFunctionModel> model)
    {
        if (model)
            functionModel_ = std::move(model);
    }

private:
    std::shared_ptr<const korr::units::UnitsModel> units_;
    std::vector<MathInfoChannel> channels_;
    std::vector<MathConstant> symbols_;
    std::vector<MathFunction> functions_;
    korr::RCPtr<const ConstMathFunctionModel> functionModel_;
};

using MathInfoPtr = korr::RCPtr<const MathInfo>;

} // namespace lumo
