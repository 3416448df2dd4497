/*
 * Checks that a CAN port entry survives writing and reading through serializeCanPortID, which
 * serves both directions depending on the archive's mode. The binary and the XML archive are
 * covered, the latter with a damaged type name too.
 */
#include "app/ports/CanPortIDArchive.h"

#include "core/foundation/archivexml/ArchiveXml.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

void expectSame(const korr::CanPortID& a, const korr::CanPortID& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.id, b.id);
}

} // namespace

TEST(CanPortIDArchive, BinaryRoundTrip)
{
    korr::CanPortID entry{L"Kvaser Leaf", korr::PortKvaserCAN, 3};
    std::ostringstream written;
    {
        korr::Archive out(written, korr::ArchiveWrite | korr::ArchiveNoByteOrderMark);
        txcore::serializeCanPortID(out, entry);
    }
    korr::CanPortID loaded;
    std::istringstream data(written.str());
    // The byte-order-mark flag has to match the writer's, or the two sides would disagree on how
    // the data starts.
    korr::Archive in(data, korr::ArchiveRead | korr::ArchiveNoByteOrderMark);
    txcore::serializeCanPortID(in, loaded);
    expectSame(loaded, entry);
}

TEST(CanPortIDArchive, XmlKeepsTheTypeByName)
{
    korr::CanPortID entry{L"CAN over UDP", korr::PortZCanUdp, 0};
    korr::String xml;
    {
        korr::ArchiveXml out(korr::ArchiveWrite | korr::ArchiveText);
        txcore::serializeCanPortID(out, entry);
        out.writeToString(xml, false);
    }
    // Looks at the text itself, because a round trip alone would also pass if the type were stored
    // as a number.
    EXPECT_NE(xml.ToStdString().find("zCAN_UDP"), std::string::npos) << xml.ToStdString();
    korr::CanPortID loaded;
    korr::ArchiveXml in(korr::ArchiveRead | korr::ArchiveText);
    in.readFromString(xml);
    txcore::serializeCanPortID(in, loaded);
    expectSame(loaded, entry);

    // A type that names no port type reads as none.
    korr::String bad = xml;
    bad.Replace("zCAN_UDP", "pcan");
    korr::ArchiveXml badIn(korr::ArchiveRead | korr::ArchiveText);
    badIn.readFromString(bad);
    // The target still holds the UDP type from the read above, so PortNone shows that an unknown
    // name resets the type rather than leaving it alone.
    txcore::serializeCanPortID(badIn, loaded);
    EXPECT_EQ(loaded.type, korr::PortNone);
}
