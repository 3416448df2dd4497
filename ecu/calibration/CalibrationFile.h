#pragma once
// vellora::CalibrationFile: recognises a calibration file (a zephrin5
// container, whose first nine bytes are "ZEPHRIN v", or an XML text, whose
// first '<' starts "<?xml"), and gives the identities it stores and the
// file kind of a container ("cal" or "aspect"). A container's groups are
// the children of one type id under an item; an item holds values by key.
//
// open() throws BadCalibration (a korr::Exception) for a file that does not open, is shorter
// than nine bytes or holds a container that does not read. Main thread only.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ZP5_Item;
struct ZP5_Session;

namespace vellora {

// The item and value ids of the container form.
namespace calfile {
constexpr std::uint16_t TID_ASPECT = 113;
constexpr std::uint16_t TID_DATA = 135;
constexpr std::uint16_t TID_NOTES = 138;
constexpr std::uint16_t TID_REGION = 146;
constexpr std::uint16_t TID_STATE = 167;
constexpr std::uint16_t TID_STATE_FULL = 123;
constexpr std::uint16_t TID_IDENTITY = 170;
constexpr std::uint16_t TID_IDENTITY_ALT = 174;
constexpr std::uint16_t TID_ASPECT_TEXT = 139;
constexpr std::uint16_t TID_DESCRIPTION = 148;
constexpr std::uint16_t TID_LOGMAP = 168;
constexpr std::uint16_t TID_LOGMAP_TARGET = 169;
constexpr std::uint16_t TID_SYSTEM_CONSTANT = 171;
constexpr std::uint16_t TID_FILE_SETTING = 187;
constexpr std::uint16_t TID_TARGET_ENTRY = 194;
constexpr std::uint16_t VID_VALUE = 1007;
constexpr std::uint16_t VID_CONSTANT_NAME = 1064;
constexpr std::uint16_t VID_PROGRAM_VERSION = 2008;
constexpr std::uint16_t VID_CONSTANT_TYPE = 2009;
constexpr std::uint16_t VID_VENDOR = 2020;
constexpr std::uint16_t VID_PRODUCT = 2021;
constexpr std::uint16_t VID_TARGET_TYPE = 6050;
constexpr std::uint16_t VID_NAME = 1002;
constexpr std::uint16_t VID_VERSION = 1003;
constexpr std::uint16_t VID_DATA = 1063;
constexpr std::uint16_t VID_DATA_SIZE = 1066;
constexpr std::uint16_t VID_TEXT = 1135;
constexpr std::uint16_t VID_FILE_KIND = 2014;
constexpr std::uint16_t VID_NOTES_UTF8 = 6053;
constexpr std::uint16_t VID_ADDRESS = 10043;
constexpr std::uint16_t VID_ADDRESS_EXT = 10053;
constexpr std::uint16_t VID_SIZE = 10070;
} // namespace calfile

// The calibration file family: a file that cannot be read as a calibration,
// and one that belongs to another ECU definition.
class CalibrationException : public korr::Exception
{
public:
    explicit CalibrationException(const korr::String& message) : korr::Exception(message) {}
};
class BadCalibration : public CalibrationException
{
public:
    explicit BadCalibration(const korr::String& message) : CalibrationException(message) {}
};
class IncorrectCalibration : public CalibrationException
{
public:
    explicit IncorrectCalibration(const korr::String& message) : CalibrationException(message) {}
};

class CalibrationFile;
// The recognition of one calibration source.
using CalibrationFileReader = CalibrationFile;

class CalibrationFile
{
public:
    CalibrationFile();
    ~CalibrationFile();
    CalibrationFile(const CalibrationFile&) = delete;
    CalibrationFile& operator=(const CalibrationFile&) = delete;

    void open(const korr::String& path);
    void openBuffer(const std::uint8_t* data, std::size_t size);

    const korr::String& path() const { return path_; }
    bool isXml() const { return xml_; }
    bool isContainer() const { return root_ != nullptr; }
    const EcuIdentityList& identities() const { return identities_; }
    // The container's file kind: "cal", "aspect" or empty.
    const korr::String& kind() const { return kind_; }

    // ---- Container access (null items when absent) ----
    ZP5_Item* root() const { return root_; }
    static std::uint32_t itemCount(ZP5_Item* parent, std::uint16_t group);
    static ZP5_Item* itemAt(ZP5_Item* parent, std::uint16_t group, std::uint32_t index);
    static korr::String utf16Value(ZP5_Item* item, std::uint16_t key);
    static std::string utf8Value(ZP5_Item* item, std::uint16_t key);
    static std::vector<std::uint8_t> bytesValue(ZP5_Item* item, std::uint16_t key);
    // A 32-bit value, or `fallback` when absent.
    static std::uint32_t uint32Value(ZP5_Item* item, std::uint16_t key, std::uint32_t fallback);
    // The data block of an item (VID_DATA, bounded by VID_DATA_SIZE).
    static std::vector<std::uint8_t> dataBlock(ZP5_Item* item);
    // The data block of an item only when its declared length (VID_DATA_SIZE)
    // equals the stored bytes; false, with `bytes` empty, otherwise.
    static bool checkedDataBlock(ZP5_Item* item, std::vector<std::uint8_t>& bytes);
    // The declared length of an item's data block (4 or 8 bytes), or -1.
    static std::int64_t declaredDataSize(ZP5_Item* item);
    static bool isValid(ZP5_Item* item);

private:
    void recognise(const std::uint8_t* header, std::size_t size);
    void readContainer();

    korr::String path_;
    bool xml_ = false;
    EcuIdentityList identities_;
    korr::String kind_;
    ZP5_Session* session_ = nullptr;
    ZP5_Item* root_ = nullptr;
};

} // namespace vellora
