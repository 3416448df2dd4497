/*
 * Checks how an XcpGroupList sorts channels into groups, guards its single master identifier and
 * names its groups. The first channel added fixes the master identifier, and a later channel with
 * another one is refused by an exception before anything changes. XCP groups are keyed by
 * identifier and event, CCP groups by identifier alone. Group names depend on the protocol and on
 * the settings passed to the list, and can be read from the group or through the list model.
 */
#include "analysis/logs/LoggerSetupXcpGroup.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

using Fields = LogChannelInfoFields;

// The default master identifier is the same for each channel, so tests about grouping or naming
// never run into the refusal of a second one.
LogChannelInfoPtr channel(std::uint32_t flags, std::uint32_t canId, std::uint16_t event,
                          std::uint32_t master = 0x7E0)
{
    LogChannelInfoPtr c = LogChannelInfo::create();
    c->flags |= flags;
    c->sourceId = canId;
    c->event = event;
    c->masterCanId = master;
    return c;
}

TEST(XcpGroupList, XcpGroupsByIdentifierAndEventCcpByIdentifierOnly)
{
    XcpGroupList xcp(nullptr, XcpGroupList::kXcp, 0);
    XcpGroupList ccp(nullptr, XcpGroupList::kCcp, 0);
    for (std::uint16_t event : {1, 2}) {
        xcp.addChannel(channel(Fields::kXcpInput, 0x123, event));
        ccp.addChannel(channel(Fields::kCcpInput, 0x123, event));
    }
    EXPECT_EQ(xcp.groups().count(), 2);
    EXPECT_EQ(ccp.groups().count(), 1);
    EXPECT_EQ(ccp.groups().at(0)->channels().count(), 2);

    // Another identifier, another group.
    ccp.addChannel(channel(Fields::kCcpInput, 0x124, 1));
    EXPECT_EQ(ccp.groups().count(), 2);
}

TEST(XcpGroupList, ASecondMasterIdentifierIsRefusedAndChangesNothing)
{
    XcpGroupList list(nullptr, XcpGroupList::kXcp, 1);
    int changes = 0;
    list.changed.connect([&] { ++changes; });
    const LogChannelInfoPtr first = channel(Fields::kXcpInput, 0x100, 1, 0x600);
    list.addChannel(first);
    EXPECT_EQ(changes, 1);
    list.addChannel(first); // the same channel once, and no change told
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.masterCanId(), 0x600u);
    ASSERT_EQ(list.groups().count(), 1);
    EXPECT_EQ(list.groups().at(0)->channels().count(), 1);
    const int before = changes;

    // Identifier and event match the existing group, so the master identifier is the only ground
    // for refusing this channel.
    const LogChannelInfoPtr other = channel(Fields::kXcpInput, 0x100, 1, 0x601);
    try {
        list.addChannel(other);
        FAIL() << "a second master identifier was taken";
    } catch (const korr::Exception& e) {
        EXPECT_STREQ(e.what(), "XCP: Multiple master CAN IDs not supported");
    }
    EXPECT_EQ(changes, before);
    EXPECT_EQ(list.groups().at(0)->channels().count(), 1);

    // Emptied groups stay, and so does the master identifier.
    list.removeChannel(first.get());
    EXPECT_EQ(list.groups().count(), 1);
    EXPECT_EQ(list.groups().at(0)->channels().count(), 0);
    EXPECT_EQ(list.masterCanId(), 0x600u);
    // Still refused although no channel is left: removal does not free the list for another master
    // identifier.
    EXPECT_THROW(list.addChannel(other), korr::Exception);
}

// Without settings the names are hexadecimal. Bit 29 marks an extended identifier and is taken off
// first: 0x20000100 becomes 0x100, shown as 0x00000100 or 256. Standard identifiers are padded to
// three digits, so 0x0A gives 0x00A. XCP names add the event in brackets, here 7; CCP names leave
// it out.
TEST(XcpGroupList, NamesFollowTheHexadecimalSetting)
{
    korr::Settings decimal;
    decimal.setValue(korr::String("Preferences/Can/HexIDs"), korr::Variant(false));
    korr::Settings hex;
    hex.setValue(korr::String("Preferences/Can/HexIDs"), korr::Variant(true));
    // The older key alone still decides.
    korr::Settings oldDecimal;
    oldDecimal.setValue(korr::String("app/hex_can_ids"), korr::Variant(false));
    const struct
    {
        const korr::ISettings* settings;
        int protocol;
        std::uint32_t canId;
        const char* name;
    } cases[] = {
        {nullptr, XcpGroupList::kXcp, 0x123, "ID 0x123 (7)"},
        {&hex, XcpGroupList::kXcp, 0x20000100, "ID 0x00000100 (7)"},
        {&hex, XcpGroupList::kCcp, 0x0A, "DTO 0x00A"},
        // Without the extended flag the identifier bits above eleven still show.
        {&hex, XcpGroupList::kCcp, 0x1234, "DTO 0x1234"},
        {&decimal, XcpGroupList::kCcp, 0x1234, "DTO 4660"},
        {&decimal, XcpGroupList::kXcp, 0x123, "ID 291 (7)"},
        {&decimal, XcpGroupList::kCcp, 0x20000100, "DTO 256"},
        {&oldDecimal, XcpGroupList::kXcp, 0x123, "ID 291 (7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XcpGroupList list(c.settings, c.protocol, 0);
        list.addChannel(channel(
            c.protocol == XcpGroupList::kXcp ? Fields::kXcpInput : Fields::kCcpInput, c.canId, 7));
        EXPECT_EQ(list.groups().at(0)->name(), korr::String(c.name));
        EXPECT_EQ(list.groups().text(korr::ModelIndex(0, 0), korr::DisplayRole),
                  korr::String(c.name));
    }
}

} // namespace
} // namespace lumo
