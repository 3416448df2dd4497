#include "app/dashboard/gauges/ScopeChannelInfo.h"

#include "ecu/objects/Parameter.h"

namespace txcore {

ScopeChannelInfo::ScopeChannelInfo()
    : colour(korr::String("Named/DodgerBlue")), channelId(korr::Uuid::CreateNew)
{}

korr::String ScopeChannelInfo::displayName() const
{
    if (vellora::Parameter* object = param.object())
        return object->displayName();
    return param.name();
}

bool ScopeChannelInfo::ownRange(vellora::Parameter* parameter, vellora::Var& low,
                                vellora::Var& high)
{
    low = high = vellora::Var();
    if (!parameter)
        return false;
    parameter->viewRange(low, high);
    if (low == high)
        parameter->realRange(low, high, 0);
    return true;
}

korr::String ScopeChannelInfo::limitText(const vellora::Var& limit)
{
    return limit.isUndefined() ? korr::String() : limit.toString();
}

} // namespace txcore
