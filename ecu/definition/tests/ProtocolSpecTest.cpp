#include "ecu/definition/ProtocolSpec.h"

#include "core/foundation/archive/Archive.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace vellora;

TEST(ProtocolSpecTest, BuiltInRecordsByKind)
{
    for (ProtocolKind kind : {ProtocolKind::Invalid, ProtocolKind::Korr13Bit,
                              ProtocolKind::KorrExtended, ProtocolKind::Xcp})
        EXPECT_EQ(protocolKind(protocolSpecForKind(kind)), kind);
    EXPECT_EQ(protocolSpecForKind(ProtocolKind::Invalid).readLength, 0u);
    EXPECT_EQ(protocolSpecForKind(ProtocolKind::KorrExtended).readLength, 2u);
    for (int kind : {3, -2, 100}) {
        try {
            protocolSpecForKind(ProtocolKind(kind));
            FAIL() << kind;
        } catch (const InvalidProtocolException& e) {
            EXPECT_EQ(e.message(), "Invalid KorrComms Protocol");
        }
    }
    EXPECT_EQ(protocolKind(ProtocolSpec{ProtocolKind(7), 1, 1, 1}), ProtocolKind::Invalid);
}

TEST(ProtocolSpecTest, ArchiveFormKeepsKindAndLengths)
{
    ProtocolSpec protocolRecord = protocolSpecForKind(ProtocolKind::KorrExtended);
    protocolRecord.readLength = 64;
    protocolRecord.writeLength = 16;
    std::ostringstream out;
    {
        korr::Archive archive(out, korr::ArchiveWrite);
        transferProtocolSpec(archive, protocolRecord);
    }
    EXPECT_EQ(out.str(), std::string("\x01\0\0\0\x40\0\0\0\x10\0\0\0", 12));
    std::istringstream in(out.str());
    korr::Archive reader(in, korr::ArchiveRead);
    ProtocolSpec back;
    transferProtocolSpec(reader, back);
    EXPECT_EQ(back, protocolRecord);

    std::istringstream bad(std::string("\x03\0\0\0\x40\0\0\0\x10\0\0\0", 12));
    korr::Archive badReader(bad, korr::ArchiveRead);
    try {
        transferProtocolSpec(badReader, back);
        ADD_FAILURE();
    } catch (const InvalidProtocolException& e) {
        EXPECT_EQ(e.message(), "Invalid KorrComms Protocol");
    }
}

} // namespace
