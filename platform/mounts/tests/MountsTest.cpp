#include "platform/mounts/Mounts.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace korr::platform;

TEST(MountTable, ParsesFieldsAndDecodesEscapes)
{
    const auto table = parseMountTable("/dev/sda1 / ext4 rw,relatime 0 0\n"
                                       "/dev/sdb1 /media/u/My\\040Disk vfat rw 0 0\n"
                                       "server:/x /mnt/back\\134slash\\011tab nfs4 ro 0 0\n"
                                       "//nas/share /mnt/nas cifs rw");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].device, "/dev/sda1");
    EXPECT_EQ(table[0].mountPoint, "/");
    EXPECT_EQ(table[0].type, "ext4");
    EXPECT_EQ(table[0].options, "rw,relatime");
    EXPECT_EQ(table[1].mountPoint, "/media/u/My Disk");
    EXPECT_EQ(table[2].mountPoint, "/mnt/back\\slash\ttab");
    // The last line has no line feed and no dump fields.
    EXPECT_EQ(table[3].mountPoint, "/mnt/nas");
    EXPECT_EQ(table[3].type, "cifs");
}

TEST(MountTable, SkipsLinesItCannotUse)
{
    struct Case
    {
        const char* text;
        std::size_t entries;
    };
    const Case cases[] = {
        {"", 0},
        {"\n\n", 0},
        {"only two", 0},
        {"dev relative/point ext4 rw 0 0", 0},
        {"dev \\0401 ext4", 0}, // decodes to " 1": not absolute
        {"dev /a\\8 ext4", 1},  // not an octal escape: kept as it is
        {"dev /ok ext4\nbroken\ndev /ok2 ext4", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMountTable(c.text).size(), c.entries) << c.text;
    EXPECT_EQ(parseMountTable("dev /a\\8 ext4")[0].mountPoint, "/a\\8");
    // A NUL escape would cut the path short when handed to the system.
    EXPECT_EQ(parseMountTable("dev /a\\000b ext4")[0].mountPoint, "/a\\000b");
}

TEST(MountTable, UserVolumesLeaveOutSystemMountsAndFiles)
{
    korr::testing::TempDir dir;
    const std::string usb = (dir / "usb").string();
    const std::string nas = (dir / "nas").string();
    const std::string file = (dir / "hosts").string();
    std::filesystem::create_directory(usb);
    std::filesystem::create_directory(nas);
    std::ofstream(file) << "x";
    const std::string text = "/dev/vda / ext4 rw 0 0\n"
                             "proc /proc proc rw 0 0\n"
                             "tmpfs /run tmpfs rw 0 0\n"
                             "/dev/x /sys/kernel/foo ext4 rw 0 0\n"
                             "/dev/sdb1 " +
                             usb +
                             " vfat rw 0 0\n"
                             "/dev/vda " +
                             file +
                             " ext4 rw 0 0\n"
                             "/dev/sdc1 " +
                             nas +
                             " ext4 rw 0 0\n"
                             "//nas/share " +
                             nas +
                             " cifs rw 0 0\n"
                             "/dev/sdd1 " +
                             (dir / "gone").string() +
                             " ext4 rw 0 0\n"
                             "/dev/loop3 " +
                             usb + " squashfs ro 0 0\n";
    const auto volumes = userVolumes(parseMountTable(text));
    // The squashfs image mounted last over the USB folder hides it.
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].mountPoint, nas);
    EXPECT_EQ(volumes[0].type, "cifs");
}
