#include "app/ports/windows/PortListModels.h"

#include <gtest/gtest.h>

namespace {

TEST(CanPortIDModel, FindMatchesKindAndIdentifierNotName)
{
    korr::CanPortIDModel model;
    model.items() = {{L"PCAN_USBBUS1", korr::PortPCAN, 0x51},
                     {L"Kvaser 0", korr::PortKvaserCAN, 0},
                     {L"PCAN_USBBUS1 again", korr::PortPCAN, 0x51},
                     {L"CAN over UDP", korr::PortZCanUdp, 0}};
    const struct {
        korr::CanPortID entry;
        int row;
    } cases[] = {{{L"renamed", korr::PortPCAN, 0x51}, 0},
                 {{L"", korr::PortKvaserCAN, 0}, 1},
                 {{L"CAN over UDP", korr::PortZCanUdp, 0}, 3},
                 {{L"Kvaser 0", korr::PortKvaserCAN, 1}, -1},
                 {{L"PCAN_USBBUS1", korr::PortKvaserCAN, 0x51}, -1},
                 {{}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(model.find(c.entry), c.row) << c.entry.name.toStdString();
    EXPECT_EQ(korr::CanPortIDModel().find({L"x", korr::PortPCAN, 0x51}), -1);

    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.columnTitle(0), korr::String(L"CAN Port"));
    EXPECT_EQ(model.text(korr::ModelIndex(1, 0), korr::DisplayRole), korr::String(L"Kvaser 0"));
    EXPECT_TRUE(model.text(korr::ModelIndex(9, 0), korr::DisplayRole).empty());
}

} // namespace
