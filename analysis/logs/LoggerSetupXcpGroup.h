#pragma once
// The XCP and CCP groups of a logger setup: per CAN bus and protocol, the
// inputs that the logger requests itself, grouped by the CAN message that
// delivers them. XCP inputs group by CAN identifier and XCP event, CCP
// inputs by CAN identifier alone. All inputs of one list share one master
// CAN identifier: a second one is refused with korr::Exception "XCP:
// Multiple master CAN IDs not supported" before anything changes. Every
// change of a group's channels or of the groups emits the list's `changed`.
// Main thread only, like the setup that owns the lists.
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LoggerSetupLists.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <cstdint>

namespace korr {
class ISettings;
}

namespace lumo {

class XcpGroupList;

// The CAN identifier text of the setups: "0x" and bits 0 to 28 in upper-case
// hexadecimal (at least 8 digits for an extended identifier, 3 otherwise)
// when the CAN-id preference (korr::hexCanIdsPreference) is on (its default;
// no settings: on), else bits 0 to 28 in decimal.
korr::String setupCanIdText(std::uint32_t canId, const korr::ISettings* settings);

class LoggerSetupXcpGroup : public korr::RCObject
{
public:
    LoggerSetupXcpGroup(XcpGroupList& list, const LogChannelInfoPtr& channel);
    ~LoggerSetupXcpGroup() override = default;

    // An XCP input with another event never; otherwise whether its source id
    // is this group's CAN identifier.
    bool matches(const LogChannelInfo& channel) const;
    // Appends the channel unless that very channel is in the group; whether
    // it did.
    bool add(const LogChannelInfoPtr& channel);
    // "ID %0 (%1)" for XCP, "DTO %0" for CCP.
    korr::String name() const;

    XcpGroupList& list() const { return *list_; }
    std::uint32_t canId() const { return canId_; }
    std::uint16_t event() const { return event_; }
    LogChannelList& channels() { return channels_; }
    const LogChannelList& channels() const { return channels_; }

private:
    XcpGroupList* list_;
    std::uint32_t canId_;
    std::uint16_t event_;
    LogChannelList channels_;
};

using LoggerSetupXcpGroupPtr = korr::RCPtr<LoggerSetupXcpGroup>;

class LoggerSetupXcpGroupTraits : public korr::FieldTraits<LoggerSetupXcpGroupPtr>
{
public:
    LoggerSetupXcpGroupTraits();
};

using LoggerSetupXcpGroupModel =
    korr::DequeModel<LoggerSetupXcpGroupPtr, LoggerSetupXcpGroupTraits>;

class XcpGroupList
{
public:
    static constexpr int kXcp = 1;
    static constexpr int kCcp = 2;

    // `settings` gives the identifier texts' form; it may be null and must
    // outlive the list.
    XcpGroupList(const korr::ISettings* settings, int protocol, int busIndex);
    XcpGroupList(const XcpGroupList&) = delete;
    XcpGroupList& operator=(const XcpGroupList&) = delete;

    // korr::Exception "XCP: Multiple master CAN IDs not supported" when the
    // list has groups and the channel's master CAN identifier is another.
    void checkMaster(const LogChannelInfo& channel) const;
    // checkMaster first (nothing changes when it throws); the first list
    // takes the channel's master identifier; the channel joins the first
    // group it matches, or a new group.
    void addChannel(const LogChannelInfoPtr& channel);
    // Out of every group; a group left empty stays.
    void removeChannel(const LogChannelInfo* channel);

    int protocol() const { return protocol_; }
    int busIndex() const { return busIndex_; }
    std::uint32_t masterCanId() const { return masterCanId_; }
    const korr::ISettings* settings() const { return settings_; }
    LoggerSetupXcpGroupModel& groups() { return groups_; }
    const LoggerSetupXcpGroupModel& groups() const { return groups_; }

    // After every change of the groups or of a group's channels.
    korr::Signal<> changed;

private:
    const korr::ISettings* settings_;
    int protocol_;
    int busIndex_;
    std::uint32_t masterCanId_ = 0;
    LoggerSetupXcpGroupModel groups_;
};

} // namespace lumo
