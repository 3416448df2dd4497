#pragma once
// The versions of ECU definition files. A version is an integer id: 0 is
// V2.00, 1 to 14 are V3.00 to V3.13, 16 to 35 are V3.15 to V3.34 (the minor
// number plus one; there is no V3.14) and 65536 is V4.00, the current form
// that in-memory definition images use. Ids order the versions: every version
// test compares ids.
//
// The header of a file names its version in 19 characters ("KORR INI File
// V3.34"). identifyVersion finds the id of a header; V4.00 is not among the
// ids it tries, so no file is read as V4.00.
//
// Pure functions and exception types; any thread.
#include "core/foundation/archive/ArchiveException.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vellora {

namespace vdfversion {
constexpr std::int32_t kV200 = 0;
constexpr std::int32_t kV300 = 1;
// The id of V3.nn (there is no V3.14).
constexpr std::int32_t v3(std::int32_t minor)
{
    return minor + 1;
}
constexpr std::int32_t kLatest = 35; // V3.34
constexpr std::int32_t kCurrent = 0x10000;
// Signed files carry their keyed digest from V3.31.
constexpr std::int32_t kFirstSigned = 32;
// Texts are UTF-8 byte strings from V3.23.
constexpr std::int32_t kFirstUtf8 = 24;
} // namespace vdfversion

// The header text of a version id, or none (15 and unknown ids).
std::optional<std::string> vdfHeaderText(std::int32_t id);
// -2 for a header beginning with "ZEPHRIN"; else the first id, in the order
// of nextVdfVersionId from 0, whose text equals the header's first 19
// characters; else -1.
std::int32_t identifyVdfVersion(const char* header, std::size_t length);
// The order identifyVdfVersion walks: 0 to 13 step by one, 14 and 15 go to
// 16, 16 to 34 step by one, 35 ends (-1); ids from 65536 step by one. Any
// other id gives -1.
std::int32_t nextVdfVersionId(std::int32_t id);
// "3.22" for id 23, "2.00" for 0, "4.00" for 65536; empty for ids without a
// header.
std::string vdfVersionNumber(std::int32_t id);
// The text of header bytes, one character per byte: bytes below 0x80 as
// they are, higher ones as the characters of the definition files' narrow
// code page (Latin-1, whatever the locale). Messages quote headers in it.
korr::String vdfHeaderString(const std::uint8_t* bytes, std::size_t length);

// A header with the storage signature of the old calibration container.
class VdfArchiveZephrinNotSupportedException : public korr::ArchiveException
{
public:
    VdfArchiveZephrinNotSupportedException();
    VdfArchiveZephrinNotSupportedException(const VdfArchiveZephrinNotSupportedException&) = default;
};

// A header that names no known version; the message holds the text found.
class VdfArchiveVersionNotSupportedException : public korr::ArchiveException
{
public:
    explicit VdfArchiveVersionNotSupportedException(const korr::String& found);
    VdfArchiveVersionNotSupportedException(const VdfArchiveVersionNotSupportedException&) = default;
};

// The keyed digest of a signed file does not match its contents.
class VdfArchiveSignatureException : public korr::ArchiveException
{
public:
    VdfArchiveSignatureException();
    VdfArchiveSignatureException(const VdfArchiveSignatureException&) = default;
};

// A count or length that the bytes of the file cannot hold.
class VdfArchiveCorruptedException : public korr::ArchiveException
{
public:
    VdfArchiveCorruptedException();
    VdfArchiveCorruptedException(const VdfArchiveCorruptedException&) = default;
};

} // namespace vellora
