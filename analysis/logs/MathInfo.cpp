#include "analysis/logs/MathInfo.h"

#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/MathHooks.h"

namespace lumo {

MathInfo::MathInfo(const MathHooks* math)
{
    appendBuiltinSymbols(math, symbols_);
    korr::RCPtr<ConstMathFunctionModel> model(new ConstMathFunctionModel);
    appendBuiltinFunctions(math, *model);
    functionModel_ = model;
}

MathInfo::MathInfo(std::shared_ptr<const korr::units::UnitsModel> units,
                   std::vector<MathInfoChannel> channels, const MathLibrary* library,
                   const MathHooks* math)
    : units_(std::move(units)), channels_(std::move(channels))
{
    appendBuiltinSymbols(math, symbols_);
    korr::RCPtr<ConstMathFunctionModel> model(new ConstMathFunctionModel);
    appendBuiltinFunctions(math, *model);
    if (library) {
        functions_ = library->functions();
        library->appendFunctionsTo(*model);
    }
    functionModel_ = model;
}

MathInfoChannel MathInfo::channelOf(const std::shared_ptr<LogChannelInfo>& description)
{
    MathInfoChannel channel;
    channel.description = description;
    if (!description)
        return channel;
    channel.name = description->name;
    const korr::units::UnitRef& unit = description->unitForValues();
    if (unit.quantity != "unitless")
        channel.quantityId = unit.quantity;
    return channel;
}

const MathInfoChannel* MathInfo::findChannel(const korr::String& name) const
{
    for (const MathInfoChannel& channel : channels_)
        if (channel.name == name)
            return &channel;
    return nullptr;
}

std::vector<korr::String> MathInfo::channelNames() const
{
    std::vector<korr::String> names;
    names.reserve(channels_.size());
    for (const MathInfoChannel& channel : channels_)
        names.push_back(channel.name);
    return names;
}

const MathConstant* MathInfo::findSymbol(const korr::String& name) const
{
    for (const MathConstant& symbol : symbols_)
        if (symbol.name == name)
            return &symbol;
    return nullptr;
}

} // namespace lumo
