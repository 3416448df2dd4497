#include "analysis/logs/MathLibrary.h"

#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/MathFunctionModel.h"
#include "analysis/logs/MathHooks.h"

#include <algorithm>

namespace lumo {

MathFunction::MathFunction(const korr::String& name, const korr::String& signature, Handler handler,
                           std::int32_t arity, const korr::String& help, std::uint32_t flags)
    : implementation(handler), arity(arity), name(name), id(korr::Uuid::CreateNew),
      signature(signature), help(help), flags(flags)
{}

MathFunction::MathFunction(const korr::String& name, const korr::String& signature,
                           std::int32_t arity, const korr::String& help)
    : MathFunction(name, signature, nullptr, arity, help, 0)
{}

MathLibrary::MathLibrary() : id_(korr::Uuid::CreateNew) {}

MathLibrary::~MathLibrary() = default;

void MathLibrary::assign(const MathLibrary& other)
{
    if (&other == this)
        return;
    name_ = other.name_;
    channels_ = other.channels_;
    functions_ = other.functions_;
}

void MathLibrary::cloneFrom(const MathLibrary& other)
{
    name_ = other.name_;
    if (&other == this) {
        const std::vector<Channel> own = channels_;
        for (const Channel& channel : own)
            channels_.push_back(channel ? channel->cloneDeep() : nullptr);
        return;
    }
    other.copyChannelsTo(channels_);
    functions_ = other.functions_;
}

MathLibrary::Channel MathLibrary::findChannel(const korr::Uuid& identity) const
{
    for (const Channel& channel : channels_)
        if (channel && channel->identity() == identity)
            return channel;
    return nullptr;
}

bool MathLibrary::updateChannel(const LogChannelInfo& definition)
{
    const Channel stored = findChannel(definition.identity());
    if (!stored)
        return false;
    stored->assignContents(definition);
    return true;
}

void MathLibrary::copyChannelsTo(std::vector<Channel>& list) const
{
    list.reserve(list.size() + channels_.size());
    for (const Channel& channel : channels_)
        list.push_back(channel ? channel->cloneDeep() : nullptr);
}

bool MathLibrary::addChannel(const Channel& channel)
{
    if (hasChannel(channel))
        return false;
    channels_.push_back(channel);
    return true;
}

bool MathLibrary::hasChannel(const Channel& channel, std::size_t* index) const
{
    const auto found = std::find(channels_.begin(), channels_.end(), channel);
    if (found == channels_.end())
        return false;
    if (index)
        *index = std::size_t(found - channels_.begin());
    return true;
}

void MathLibrary::removeChannel(const Channel& channel)
{
    channels_.erase(std::remove(channels_.begin(), channels_.end(), channel), channels_.end());
}

void MathLibrary::appendFunctionsTo(ConstMathFunctionModel& model) const
{
    for (const MathFunction& function : functions_)
        model.appendCopy(function);
}

bool MathLibrary::compileFormula(const MathHooks* math, const Channel& output,
                                 const korr::String& text) const
{
    return math && math->compileFormula && output && math->compileFormula(output, text, *this);
}

} // namespace lumo
