/*
 * Supplies a channel's defaults, its texts and its parameter's range, and moves a channel list to
 * or from an archive. Loading and saving run through the same transfer functions, so the keys and
 * their order stay identical both ways; only the steps that rebuild a value from what was read
 * depend on archive.loading().
 */
#include "app/dashboard/gauges/ScopeChannelInfo.h"

#include "core/foundation/archive/Archive.h"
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
    // Resets both outputs first, so a null parameter cannot leave the caller's old limits in
    // place.
    low = high = vellora::Var();
    if (!parameter)
        return false;
    parameter->viewRange(low, high);
    // Equal bounds count as an empty display range. The result true only says that there was a
    // parameter; the range may still be empty.
    if (low == high)
        parameter->realRange(low, high, 0);
    return true;
}

korr::String ScopeChannelInfo::limitText(const vellora::Var& limit)
{
    return limit.isUndefined() ? korr::String() : limit.toString();
}

namespace {

// A limit of the saved form: the value's payload and its type code.
void transferLimit(korr::Archive& archive, const wchar_t* valueKey, const wchar_t* typeKey,
                   vellora::Var& limit)
{
    // The locals start from the current limit, and the limit is rebuilt only once both payload and
    // type are there, since neither means anything alone.
    std::uint64_t payload = limit.payload();
    std::uint32_t type = limit.type();
    korr::transferElement(archive, valueKey, payload);
    korr::transferElement(archive, typeKey, type);
    if (archive.loading())
        limit = vellora::Var(payload, type);
}

void transferChannel(korr::Archive& archive, ScopeChannelInfo& channel)
{
    korr::String name = channel.param.name();
    korr::transferElement(archive, L"param", name);
    bool hasId = false;
    {
        // The inner block ends the "id" element before the limits are transferred, so that they
        // belong to the channel and not to its reference.
        korr::ArchiveElement id(L"id", archive);
        if (id) {
            channel.param.serialize(archive);
            hasId = true;
        }
    }
    if (archive.loading() && !hasId) {
        channel.param = korr::TMetaObjectID<vellora::Parameter>();
        channel.param.setName(name);
    }
    transferLimit(archive, L"min", L"min_t", channel.min);
    transferLimit(archive, L"max", L"max_t", channel.max);
    korr::transferElement(archive, L"percent_mul", channel.percentMul);
    korr::transferElement(archive, L"percent_offset", channel.percentOffset);
    korr::transferElement(archive, L"draw_axis", channel.drawAxis);
    korr::transferElement(archive, L"axis_column", channel.axisColumn);
    korr::ArchiveElement colour(L"colour", archive);
    if (colour)
        channel.colour.serialize(archive);
}

} // namespace

bool serializeScopeChannels(korr::Archive& archive, std::vector<ScopeChannelInfo>& channels,
                            std::size_t maxCount)
{
    if (archive.loading()) {
        // Without the element the caller's list stays as it was; once it is found, the list is
        // replaced, even by an empty one.
        if (!archive.hasElement(L"channels"))
            return false;
        channels.clear();
        korr::ArchiveElement element(L"channels", archive);
        if (!element)
            return true;
        for (korr::ArchiveElementIterator it(L"channel", archive); it.next();) {
            // With maxCount 8 and 10 saved channels, the last two are stepped over. Saving applies
            // no such limit.
            if (channels.size() >= maxCount)
                continue;
            channels.emplace_back();
            transferChannel(archive, channels.back());
        }
        return true;
    }
    korr::ArchiveElement element(L"channels", archive);
    if (!element)
        return false;
    for (ScopeChannelInfo& channel : channels) {
        korr::ArchiveElement one(L"channel", archive);
        if (one)
            transferChannel(archive, channel);
    }
    return true;
}

} // namespace txcore
