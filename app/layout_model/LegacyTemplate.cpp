/*
 * Reads a stored template tree into a LegacyTemplate and scales the edges of its views to pixels.
 * Both loaders open a session, hand the root item to readLegacyTemplate and answer false when
 * opening fails or the library throws. readLegacyTemplate walks the views in order and fills
 * further fields by kind through the small value readers. Those readers give defaults for absent
 * or malformed values, so a damaged view loses single fields and not the whole template. The
 * result owns its strings and lists and does not need the session afterwards.
 */
#include "app/layout_model/LegacyTemplate.h"

#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace txcore {

namespace {

constexpr std::uint16_t kViewItem = 139;
constexpr std::uint16_t kListItem = 110;
constexpr std::uint16_t kNotesItem = 138;
constexpr std::uint16_t kNotesText = 135;
constexpr std::uint16_t kName = 1002;
constexpr std::uint16_t kKind = 1156;
constexpr std::uint16_t kTag = 1157;
constexpr std::uint16_t kLeft = 1158;
constexpr std::uint16_t kRight = 1159;
constexpr std::uint16_t kTop = 1160;
constexpr std::uint16_t kBottom = 1161;
constexpr std::uint16_t kOptionIndex = 1163;
constexpr std::uint16_t kFlag = 1164;
constexpr std::uint16_t kIndex = 1029;
constexpr std::uint16_t kText = 1165;
constexpr std::uint16_t kMinimum = 1088;
constexpr std::uint16_t kMaximum = 1087;
constexpr std::uint16_t kDataSize = 1066;
constexpr std::uint16_t kData = 1063;
constexpr std::uint16_t kDataIsUtf8 = 6053;

// Up to `limit` bytes of a value; empty when absent.
std::string valueBytes(const Zephrin5::Item& item, std::uint16_t vid, std::size_t limit)
{
    const std::uint64_t size = ZP5_getValueSize(item.handle(), vid);
    if (size == 0)
        return std::string();
    // The limit applies before the allocation, so a huge stated size cannot make the buffer huge.
    // A 5-byte value with limit 1 gives a 1-byte string.
    std::string bytes(std::size_t(std::min<std::uint64_t>(size, limit)), '\0');
    const std::uint64_t whole = ZP5_getValue(item.handle(), vid, bytes.data(), bytes.size());
    // Only a return below the buffer's length shortens the string; a value cut at the limit stays
    // as it is.
    if (whole < bytes.size())
        bytes.resize(std::size_t(whole));
    return bytes;
}

// A narrow text up to its first NUL.
std::string narrowText(const Zephrin5::Item& item, std::uint16_t vid)
{
    std::string text = valueBytes(item, vid, kMaxLegacyText);
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
    return text;
}

// Widens each byte to the character of the same code: 0xE9 becomes U+00E9. The loop goes through
// unsigned char because a signed char would turn bytes from 0x80 up into wrong wide values.
korr::String latin1(const std::string& bytes)
{
    std::wstring wide;
    wide.reserve(bytes.size());
    for (unsigned char c : bytes)
        wide.push_back(wchar_t(c));
    return korr::String(wide);
}

// Gives 0 unless the call reports exactly eight bytes. NaN and infinities become 0 as well, which
// keeps the edges finite for the arithmetic in legacyViewRect.
double floatValue(const Zephrin5::Item& item, std::uint16_t vid)
{
    double value = 0;
    if (ZP5_getValue(item.handle(), vid, &value, sizeof value) != sizeof value)
        return 0;
    return std::isfinite(value) ? value : 0;
}

// A 4-byte integer or an 8-byte float as a number.
double numberValue(const Zephrin5::Item& item, std::uint16_t vid, bool& present)
{
    const std::uint64_t size = ZP5_getValueSize(item.handle(), vid);
    // The stored size alone decides presence. An 8-byte value that is not finite therefore counts
    // as present and reads as 0.
    present = size == 4 || size == 8;
    if (size == 8)
        return floatValue(item, vid);
    // The cast restores the sign: stored 0xFFFFFFFF reads as -1, not as 4294967295.
    if (size == 4)
        return double(std::int32_t(item.valueUInt32(vid, 0)));
    return 0;
}

// The fallback passes through unsigned and back unchanged, so -1 can mark an absent index.
std::int32_t intValue(const Zephrin5::Item& item, std::uint16_t vid, std::int32_t fallback)
{
    return std::int32_t(item.valueUInt32(vid, std::uint32_t(fallback)));
}

korr::String notesText(const Zephrin5::Item& view)
{
    Zephrin5::Item notes = view.child(kNotesItem, 0);
    if (!notes.handle())
        return korr::String();
    // When a nested text item exists, the bytes, the length and the encoding flag are all taken
    // from it instead of the notes item.
    if (Zephrin5::Item text = notes.child(kNotesText, 0); text.handle())
        notes = text;
    std::string bytes = valueBytes(notes, kData, kMaxLegacyText);
    // The stated length, when the bytes hold it; a longer one takes the
    // bytes there are.
    const std::uint32_t stated = notes.valueUInt32(kDataSize, std::uint32_t(bytes.size()));
    // With 8 bytes held, a stated length of 5 keeps 5 and one of 20 keeps all 8.
    if (stated < bytes.size())
        bytes.resize(stated);
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);
    // Starts at 0, so the bytes are taken as Latin-1 unless the call writes a nonzero flag.
    std::uint8_t utf8 = 0;
    ZP5_getValue(notes.handle(), kDataIsUtf8, &utf8, 1);
    return utf8 ? korr::String::fromUtf8(bytes) : latin1(bytes);
}

// Appends the list items of one kind to the record. An item without a kind is accepted; one with a
// different kind is skipped and does not count towards the limit.
void readEntries(const Zephrin5::Item& view, LegacyTemplateRecord& record, char entryKind)
{
    const std::uint32_t count = view.childCount(kListItem);
    for (std::uint32_t i = 0; i < count && record.entries.size() < kMaxLegacyEntries; ++i) {
        const Zephrin5::Item entry = view.child(kListItem, i);
        if (!entry.handle())
            continue;
        const std::string kind = valueBytes(entry, kKind, 1);
        if (!kind.empty() && kind[0] != entryKind)
            continue;
        LegacyTemplateEntry out;
        out.name = narrowText(entry, kName);
        if (entryKind == 'E') {
            bool hasMin = false;
            bool hasMax = false;
            out.minimum = numberValue(entry, kMinimum, hasMin);
            out.maximum = numberValue(entry, kMaximum, hasMax);
            // Limits count only as a pair. With just one stored, its value is kept but hasLimits
            // stays false.
            out.hasLimits = hasMin && hasMax;
        }
        record.entries.push_back(std::move(out));
    }
}

} // namespace

bool isLegacyRecordKind(char kind)
{
    // strchr also finds the terminating NUL, so kind 0 needs its own test to be refused.
    return std::strchr("CDGIMLOPTXYVabn", kind) != nullptr && kind != 0;
}

LegacyTemplate readLegacyTemplate(const Zephrin5::Item& root)
{
    LegacyTemplate out;
    // An invalid root gives an empty template, and the loaders still answer true for it.
    if (!Zephrin5::isValidItem(root.handle()))
        return out;
    out.title = latin1(narrowText(root, kName)).trimmed();
    const std::uint32_t count = root.childCount(kViewItem);
    // The limit counts kept records, so views skipped below do not use it up.
    for (std::uint32_t i = 0; i < count && out.records.size() < kMaxLegacyRecords; ++i) {
        const Zephrin5::Item view = root.child(kViewItem, i);
        if (!view.handle())
            continue;
        const std::string kind = valueBytes(view, kKind, 1);
        if (kind.empty() || !isLegacyRecordKind(kind[0]))
            continue;
        LegacyTemplateRecord record;
        record.kind = kind[0];
        record.tag = intValue(view, kTag, 0);
        record.left = floatValue(view, kLeft);
        record.right = floatValue(view, kRight);
        record.top = floatValue(view, kTop);
        record.bottom = floatValue(view, kBottom);
        switch (record.kind) {
        case 'C':
        case 'D':
        case 'G':
        case 'I':
        case 'M':
        case 'X':
        case 'Y':
            record.name = narrowText(view, kName);
            break;
        case 'T':
            record.name = narrowText(view, kName);
            record.flag = std::uint8_t(
                valueBytes(view, kFlag, 1).empty() ? 0 : valueBytes(view, kFlag, 1)[0]);
            break;
        case 'L':
            // Lists of kind L take the entries marked R; those of kind P take the ones marked E,
            // which also carry limits.
            readEntries(view, record, 'R');
            break;
        case 'P':
            readEntries(view, record, 'E');
            break;
        case 'O':
            record.optionIndex = intValue(view, kOptionIndex, -1);
            break;
        case 'a':
            record.index = intValue(view, kIndex, -1);
            break;
        case 'b':
            record.text = latin1(narrowText(view, kText));
            break;
        case 'n':
            record.text = notesText(view);
            break;
        // Of the accepted kinds only V ends here; its record holds just the tag and the edges.
        default:
            break;
        }
        out.records.push_back(std::move(record));
    }
    return out;
}

bool loadLegacyTemplateImage(const void* bytes, std::size_t size, LegacyTemplate& out)
{
    try {
        Zephrin5::Session session;
        if (session.open(Zephrin5::Location::memory(bytes, size)) != ZP5_OK)
            return false;
        // The assignment comes after the whole tree is read, so an exception during reading leaves
        // out as it was.
        out = readLegacyTemplate(Zephrin5::Item(ZP5_getRoot(session.handle())));
        return true;
    } catch (const Zephrin5::Exception&) {
        return false;
    }
}

bool loadLegacyTemplate(const korr::String& path, LegacyTemplate& out)
{
    try {
        Zephrin5::Session session;
        if (session.open(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
            return false;
        out = readLegacyTemplate(Zephrin5::Item(ZP5_getRoot(session.handle())));
        return true;
    } catch (const Zephrin5::Exception&) {
        return false;
    }
}

korr::String legacyTemplateTabTitle(const LegacyTemplate& legacy, const korr::String& path)
{
    // Reading trims the title, so one made of blanks also falls through to the file name.
    if (!legacy.title.empty())
        return legacy.title;
    const std::string name = std::filesystem::path(path.toUtf8()).filename().string();
    // "Fuel.M1.qtp" gives "Fuel". Without a dot, find returns npos and the whole name is kept.
    return korr::String::fromUtf8(name.substr(0, name.find('.')));
}

// Rounds each edge on its own and counts both end pixels. At width 800, edges 0 and 0.5 give x 0
// and width 401; a neighbour starting at 0.5 gets x 400, so the two share one pixel column.
LegacyViewRect legacyViewRect(const LegacyTemplateRecord& record, int width, int height)
{
    const auto rnd = [](double v) {
        const double r = std::floor(v + 0.5);
        // Half the int range keeps the widths from overflowing: the extreme edges give 1073741823
        // + 1073741823 + 1 = 2147483647, which still fits a 32-bit int.
        constexpr double top = double(std::numeric_limits<int>::max() / 2);
        return int(std::max(-top, std::min(top, r)));
    };
    LegacyViewRect r;
    r.x = rnd(width * record.left);
    r.width = rnd(width * record.right) - r.x + 1;
    r.y = rnd(height * record.top);
    r.height = rnd(height * record.bottom) - r.y + 1;
    // Clamped after the sizes are computed, so a view reaching past the left edge is moved, not
    // cut. At width 100, edges -0.1 and 0.5 give x -10 and width 61, then x 0 with the width still
    // 61.
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    return r;
}

} // namespace txcore
