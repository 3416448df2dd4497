/*
 * Sorts the request inputs of one bus and protocol into groups and renders each group's label. A
 * channel enters through the list, which checks its master identifier, then offers it to the
 * existing groups in order and opens a new group when none matches. Each group keeps a plain
 * pointer back to its list for protocol and settings, so the list must outlive its groups.
 */
#include "analysis/logs/LoggerSetupXcpGroup.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/values/Variant.h"
#include "core/ports/CanIdPreference.h"
#include "core/ports/CanPort.h"
#include "core/runtime/settings/Settings.h"

namespace lumo {

// For identifier 0x7F the result is "0x07F", with the extended flag set "0x0000007F", and in
// decimal form "127" either way.
korr::String setupCanIdText(std::uint32_t canId, const korr::ISettings* settings)
{
    // All 29 identifier bits in either form: a stored source id without the
    // extended flag may still carry bits above the standard eleven.
    const unsigned id = unsigned(canId & korr::CanId::kExtendedMask);
    // The program's one CAN-id preference, read as every identifier text reads it.
    if (!settings || korr::hexCanIdsPreference(*settings))
        return korr::String(wxT("0x")) +
               korr::String::Format(
                   (canId & korr::CanId::kExtendedFlag) ? wxT("%08X") : wxT("%03X"), id);
    return korr::String::Format(wxT("%u"), id);
}

// The first channel, which must not be null, fixes the group's identifier and event for good.
LoggerSetupXcpGroup::LoggerSetupXcpGroup(XcpGroupList& list, const LogChannelInfoPtr& channel)
    : list_(&list), canId_(channel->sourceId), event_(channel->event)
{
    channels_.append(channel);
}

bool LoggerSetupXcpGroup::matches(const LogChannelInfo& channel) const
{
    if ((channel.flags & LogChannelInfoFields::kXcpInput) && channel.event != event_)
        return false;
    // The whole value is compared, extended flag included, so equal numbers in standard and
    // extended form make separate groups.
    return channel.sourceId == canId_;
}

bool LoggerSetupXcpGroup::add(const LogChannelInfoPtr& channel)
{
    if (listHolds(channels_, channel.get()))
        return false;
    channels_.append(channel);
    return true;
}

korr::String LoggerSetupXcpGroup::name() const
{
    const korr::String id = setupCanIdText(canId_, list_->settings());
    if (list_->protocol() == XcpGroupList::kXcp)
        return korr::String(wxT("ID %0 (%1)"))
            .arg(id)
            .arg(korr::String::Format(wxT("%u"), unsigned(event_)));
    return korr::String(wxT("DTO %0")).arg(id);
}

LoggerSetupXcpGroupTraits::LoggerSetupXcpGroupTraits()
{
    addField(korr::translate("Name")).displayTextFunction =
        [](const LoggerSetupXcpGroupPtr& group) { return group ? group->name() : korr::String(); };
}

XcpGroupList::XcpGroupList(const korr::ISettings* settings, int protocol, int busIndex)
    : settings_(settings), protocol_(protocol), busIndex_(busIndex)
{}

void XcpGroupList::checkMaster(const LogChannelInfo& channel) const
{
    // Groups emptied by removeChannel still count here, so the old master identifier stays
    // binding.
    if (groups_.count() > 0 && channel.masterCanId != masterCanId_)
        throw korr::Exception(korr::String("XCP: Multiple master CAN IDs not supported"));
}

void XcpGroupList::addChannel(const LogChannelInfoPtr& channel)
{
    if (!channel)
        return;
    checkMaster(*channel);
    if (groups_.count() == 0)
        masterCanId_ = channel->masterCanId;
    for (const LoggerSetupXcpGroupPtr& group : groups_.items())
        if (group->matches(*channel)) {
            // A channel already present is dropped without a signal.
            if (group->add(channel))
                changed.emit();
            return;
        }
    groups_.append(LoggerSetupXcpGroupPtr(new LoggerSetupXcpGroup(*this, channel)));
    changed.emit();
}

void XcpGroupList::removeChannel(const LogChannelInfo* channel)
{
    bool removed = false;
    // The removal stands left of || so that it runs for every group, even after an earlier hit.
    for (const LoggerSetupXcpGroupPtr& group : groups_.items())
        removed = removeFromList(group->channels(), channel) || removed;
    if (removed)
        changed.emit();
}

} // namespace lumo
