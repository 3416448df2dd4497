#pragma once
// The tree of an STF log (".stf") inside its zephrin5 store: the item kinds,
// the logger root and its values, the ECU information, the notes, the header,
// the embedded ECU definition and the markers. The same tree is the in-memory
// form of a logger setup.
//
// The store's root holds the logger root (its type id is the logger type
// code: the first of 1 to 32, 9 skipped, that the root has), and beside it the
// notes (138, with the notes document in its own child 138), the embedded ECU
// definition (146), the header (227) and the access-control list (254). Items
// of type ids that nothing here names are kept as they are.
//
// Values are read at their exact width: a fixed-width value counts as
// present only when the store delivers exactly its width, otherwise the
// reader's default applies. Integers and doubles are the little-endian bytes
// of the native types; texts are UTF-16 unless the reader says narrow or
// UTF-8. A detached item counts as absent everywhere.
//
// The embedded definition and the store password are obfuscated with texts
// fixed by this format (stfDefinitionKey, stfStorePassword): they keep files
// from being read by accident, they are no protection against anyone who has
// the program. Nothing here writes them to a log or a message.
//
// Nothing here throws for bad store contents. One thread at a time, like the
// session the items belong to.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Rational.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/definition/EcuIdentity.h"
#include "platform/zephrin5/Zephrin5Item.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vellora {
class Vdf;
}

namespace lumo::stf {

// ---- Type ids --------------------------------------------------------------

// Logger roots: the logger type codes 1 to 32, 9 excepted.
inline constexpr std::uint16_t kFirstLoggerType = 1;
inline constexpr std::uint16_t kLastLoggerType = 32;
inline constexpr std::uint16_t TID_INPUT_GROUP = 9;
inline constexpr std::uint16_t TID_SOURCE = 100;
inline constexpr std::uint16_t TID_SOURCE_NO_RATE = 251;
inline constexpr std::uint16_t TID_MULTIPLEX = 233;
inline constexpr std::uint16_t TID_DISPLAY_SOURCE_1 = 161;
inline constexpr std::uint16_t TID_DISPLAY_SOURCE_2 = 205;
inline constexpr std::uint16_t TID_DISPLAY_SOURCE_3 = 235;
inline constexpr std::uint16_t TID_DISPLAY_SOURCE_4 = 239;
inline constexpr std::uint16_t TID_OUTPUT = 107;
inline constexpr std::uint16_t TID_MATH_VARIABLE = 112;
inline constexpr std::uint16_t TID_MATH_CHANNEL = 130;
inline constexpr std::uint16_t TID_CHANNEL_PROPERTIES = 133;
inline constexpr std::uint16_t TID_DATA = 135;
inline constexpr std::uint16_t TID_TIME_BASE = 250;
inline constexpr std::uint16_t TID_SOURCE_RATE = 240;
inline constexpr std::uint16_t TID_SOURCE_SUBRATE = 259;
inline constexpr std::uint16_t TID_MARKER = 137;
inline constexpr std::uint16_t TID_ECU_INFO = 176;
inline constexpr std::uint16_t TID_TRIGGER_SET = 142;
inline constexpr std::uint16_t TID_TRIGGER = 110;
inline constexpr std::uint16_t TID_CONDITION = 248;
inline constexpr std::uint16_t TID_CAN_TX = 243;
inline constexpr std::uint16_t TID_CAN_TX_CHANNEL = 244;
inline constexpr std::uint16_t TID_NOTES = 138;
inline constexpr std::uint16_t TID_ECU_DEFINITION = 146;
inline constexpr std::uint16_t TID_HEADER = 227;
inline constexpr std::uint16_t TID_ACCESS_LIST = 254;

// The sensor kinds under the logger root, in the order they are loaded.
inline constexpr std::array<std::uint16_t, 10> kSensorKinds = {101, 288, 102, 132, 126,
                                                               144, 166, 120, 125, 130};
// The display sources of the display loggers (types 23 and 26).
inline constexpr std::array<std::uint16_t, 4> kDisplaySourceKinds = {
    TID_DISPLAY_SOURCE_1, TID_DISPLAY_SOURCE_2, TID_DISPLAY_SOURCE_3, TID_DISPLAY_SOURCE_4};

// ---- Value ids ---------------------------------------------------------------

inline constexpr std::uint16_t VID_NAME = 1002;        // UTF-16
inline constexpr std::uint16_t VID_VERSION = 1003;     // 5 bytes narrow
inline constexpr std::uint16_t VID_RUN_TIME = 1018;    // uint32 milliseconds
inline constexpr std::uint16_t VID_DATA = 1063;        // a data block
inline constexpr std::uint16_t VID_DATA_SIZE = 1066;   // uint32 bytes of VID_DATA
inline constexpr std::uint16_t VID_TEXT = 1135;        // a long text
inline constexpr std::uint16_t VID_BYTE_LENGTH = 6105; // uint8
inline constexpr std::uint16_t VID_BYTE_MASK = 10035;  // uint32

// On the logger root.
inline constexpr std::uint16_t VID_LOGGER_TEXT = 1064;            // UTF-16, kept as read
inline constexpr std::uint16_t VID_LAP_MARKER_KIND = 1117;        // uint8, 0 = not set
inline constexpr std::uint16_t VID_ECU_LOG = 6048;                // present: made by an ECU
inline constexpr std::uint16_t VID_IMPORTED_DATA = 6068;          // present: imported data
inline constexpr std::uint16_t VID_BRAND = 2020;                  // narrow
inline constexpr std::uint16_t VID_TIME_UNIT_NUMERATOR = 13513;   // uint64, default 1
inline constexpr std::uint16_t VID_TIME_UNIT_DENOMINATOR = 13514; // uint64, default 1000

// The identity text of the header and of channel items (narrow).
inline constexpr std::uint16_t VID_IDENTITY = 2005;

// On marker items.
inline constexpr std::uint16_t VID_MARKER_MILLISECONDS = 1067;  // uint16
inline constexpr std::uint16_t VID_MARKER_SECOND = 1068;        // uint8
inline constexpr std::uint16_t VID_MARKER_MINUTE = 1069;        // uint8
inline constexpr std::uint16_t VID_MARKER_HOUR = 1070;          // uint8
inline constexpr std::uint16_t VID_MARKER_DAY = 1071;           // uint8
inline constexpr std::uint16_t VID_MARKER_MONTH = 1072;         // uint8, 1 to 12
inline constexpr std::uint16_t VID_MARKER_YEAR = 1073;          // uint16
inline constexpr std::uint16_t VID_MARKER_KIND = 1074;          // uint8
inline constexpr std::uint16_t VID_MARKER_KIND_OVERRIDE = 6047; // uint8
inline constexpr std::uint16_t VID_MARKER_FLAG_1 = 1097;        // uint8
inline constexpr std::uint16_t VID_MARKER_FLAG_2 = 1104;        // uint8
inline constexpr std::uint16_t VID_MARKER_FLAG_3 = 6017;        // uint8

// ---- Format settings -----------------------------------------------------------

// The Blowfish key of the embedded ECU definition: a text in the form of a
// braced GUID, its 38 characters taken as the key bytes.
const std::string& stfDefinitionKey();
// The two texts the store password is derived from (braced GUIDs).
const std::string& stfPasswordTextA();
const std::string& stfPasswordTextB();
// The store password: the 40 upper-case hexadecimal digits of the SHA-1
// digest of the two texts, one after the other.
std::string stfStorePassword();

// The most an embedded ECU definition inflates to; a larger one is ignored,
// so a small file cannot make the reader allocate gigabytes.
inline constexpr std::size_t kMaxEmbeddedDefinitionSize = 64u * 1024 * 1024;

// ---- Values ------------------------------------------------------------------

// A child that exists and is not detached, else no item.
Zephrin5::Item attachedChild(const Zephrin5::Item& parent, std::uint16_t tid,
                             std::uint32_t index = 0);
// The child of that type id at index, appended (with any missing before it)
// when there is none; no item when the library refuses.
Zephrin5::Item childOrAppend(const Zephrin5::Item& parent, std::uint16_t tid,
                             std::uint32_t index = 0);

// The value at its exact width into `out`; false, leaving `out`, when the
// value is absent, of another width, or the item is detached.
template <class T>
bool readExact(const Zephrin5::Item& item, std::uint16_t vid, T& out)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (item.isDetached() || ZP5_getValue(item.handle(), vid, &value, sizeof value) != sizeof value)
        return false;
    out = value;
    return true;
}

template <class T>
T valueOr(const Zephrin5::Item& item, std::uint16_t vid, T fallback)
{
    readExact(item, vid, fallback);
    return fallback;
}

template <class T>
std::optional<T> optionalValue(const Zephrin5::Item& item, std::uint16_t vid)
{
    T value{};
    if (!readExact(item, vid, value))
        return std::nullopt;
    return value;
}

// Stores the value's bytes at its width; false when the library refuses.
template <class T>
bool writeExact(const Zephrin5::Item& item, std::uint16_t vid, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return ZP5_setValue(item.handle(), vid, &value, sizeof value) == ZP5_OK;
}

// Whether the attached item holds the value, of any size.
bool hasValue(const Zephrin5::Item& item, std::uint16_t vid);
// Deletes the value from the attached item; nothing for a detached one.
void eraseValue(const Zephrin5::Item& item, std::uint16_t vid);

// The UTF-16 text, up to its first NUL; none when the value is absent.
std::optional<korr::String> readUtf16(const Zephrin5::Item& item, std::uint16_t vid);
korr::String utf16Or(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& fallback);
// Writes the text as UTF-16; an empty text deletes the value.
bool writeUtf16(const Zephrin5::Item& item, std::uint16_t vid, const korr::String& text);
// The UTF-8 text, up to its first NUL; none when the value is absent.
std::optional<std::string> readUtf8(const Zephrin5::Item& item, std::uint16_t vid);
// The value's bytes up to the first NUL byte, at most `limit` of them; none
// when the value is absent.
std::optional<std::string> readNarrow(const Zephrin5::Item& item, std::uint16_t vid,
                                      std::size_t limit = std::size_t(-1));
// The identity text (value 2005) of a storage item: with a value of n > 0
// bytes its bytes up to the first NUL, true; otherwise an empty text, and
// whether the item has the value at all.
bool readStoreString(const Zephrin5::Item& item, std::string& text);
// Writes the bytes as they are (no terminator); an empty text deletes the
// value.
bool writeNarrow(const Zephrin5::Item& item, std::uint16_t vid, const std::string& text);
// The whole value; none when it is absent.
std::optional<std::vector<std::uint8_t>> readBytes(const Zephrin5::Item& item, std::uint16_t vid);

// ---- The logger root -------------------------------------------------------------

// The first child of the root with a type id of 1 to 32 (9 skipped), in that
// order; no item when there is none.
Zephrin5::Item findLoggerRoot(const Zephrin5::Item& root);

// The values of the logger root that the file keeps (recording settings are
// read elsewhere).
struct LoggerRootValues
{
    std::uint16_t loggerType = 0;
    std::uint32_t runTime = 0; // milliseconds, 0 = unknown
    korr::String text;         // value 1064
    std::uint8_t lapMarkerKind = 0;
    bool ecuLog = false;
    bool importedData = false;
    korr::RationalU64 timeUnit{1, 1000}; // seconds per tick
};
LoggerRootValues readLoggerRoot(const Zephrin5::Item& loggerRoot);

// The time unit of 13513 / 13514 seconds, 1/1000 s by default. A unit with a
// zero term scales nothing sensibly and also reads as the default.
korr::RationalU64 readTimeUnit(const Zephrin5::Item& loggerRoot);
// Writes both terms when both are non-zero; false otherwise or when the
// library refuses.
bool writeTimeUnit(const Zephrin5::Item& loggerRoot, const korr::RationalU64& unit);

// ---- ECU information -----------------------------------------------------------------

// Reads item 176 of the logger root into `identities` (appended): the
// identity text 1135 (UTF-8) through EcuIdentity::parseList; when that gives
// none, one identity from the name 1002 and the version 1003 (five bytes,
// zero-terminated), when either is not empty. False when the item is absent.
bool readEcuInfo(const Zephrin5::Item& loggerRoot, vellora::EcuIdentityList& identities);

// ---- Notes -------------------------------------------------------------------------------

struct NotesTexts
{
    korr::String user;     // the user's free notes: 1135 of root item 138
    korr::String document; // the notes document (XML): 1135 of its child 138
};
NotesTexts readNotes(const Zephrin5::Item& root);
// Creates the two items when missing; an empty text deletes its value.
bool writeNotes(const Zephrin5::Item& root, const NotesTexts& notes);

// ---- Header ------------------------------------------------------------------------------

// Value 2005 of root item 227 up to its first NUL; none without one.
std::optional<std::string> readHeaderText(const Zephrin5::Item& root);
// Creates item 227 when missing and stores the text.
bool writeHeaderText(const Zephrin5::Item& root, const std::string& text);

// ---- Embedded ECU definition ---------------------------------------------------------------

// Deciphers a packed definition in place and inflates it into `image`; false
// when the length is not a non-zero multiple of 8, when the bytes do not
// inflate, or when they would inflate beyond kMaxEmbeddedDefinitionSize.
bool unpackEmbeddedDefinition(std::vector<std::uint8_t>& packed, std::vector<std::uint8_t>& image);
// The deciphered and inflated bytes of root item 146 (value 1063): the
// embedded ECU definition of a logger's log, or the calibration copy that a
// processed ECU log carries there. None when there is no item, or its bytes
// do not decipher and inflate (within kMaxEmbeddedDefinitionSize).
std::optional<std::vector<std::uint8_t>> readEmbeddedImage(const Zephrin5::Item& root);
// The definition of root item 146 (value 1063); null when there is none or it
// does not decipher, inflate or load.
std::unique_ptr<vellora::Vdf> loadEmbeddedDefinition(const Zephrin5::Item& root);

// ---- Markers -------------------------------------------------------------------------------

struct MarkerRecord
{
    // Wall-clock time and date.
    std::uint16_t milliseconds = 0;
    std::uint8_t second = 0;
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0; // 1 to 12; anything else: no date
    std::uint16_t year = 0; // the full year
    std::uint8_t kind = 0;  // raw
    std::int16_t kindOverride = -1;
    std::uint32_t timeSinceStart = 0; // milliseconds
    std::uint8_t flag1 = 1;
    std::uint8_t flag2 = 1;
    std::uint8_t flag3 = 0;
    korr::String name;
    korr::String description;
    // Not stored: the item's bookmark (-1 = none), and an identifier made new
    // with every record that pairs it with a data source's marker.
    std::int32_t bookmark = -1;
    korr::Uuid identifier{korr::Uuid::CreateNew};

    bool hasDate() const { return month >= 1 && month <= 12; }
};

// The name the file object's marker list is known by.
using LogMarkerRecord = MarkerRecord;

// A stored year: 0 to 79 are 2000 to 2079, 80 to 99 are 1980 to 1999, the
// rest are taken as they are.
std::uint16_t markerYear(std::uint16_t stored);

// The record of a marker item, with a bookmark of the item.
MarkerRecord readMarker(const Zephrin5::Item& item);
// Writes every stored field of the record; the kind override only when set.
bool writeMarker(const Zephrin5::Item& item, const MarkerRecord& record);

} // namespace lumo::stf
