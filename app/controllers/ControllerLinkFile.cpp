/*
 * Reads and writes the device and link records of a link file, and chooses the file that fits a
 * definition's version. The record functions work inside the element the archive stands at, so the
 * caller opens the elements around the devices first. Text from the file is checked on the way in:
 * what does not read falls back to a default, and what exceeds a bound is dropped. No state is
 * kept between calls.
 */
#include "app/controllers/ControllerLinkFile.h"

#include "core/foundation/archive/Archive.h"
#include "ecu/objects/VdfObjectId.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

namespace txcore {

namespace {

// Takes the ASCII digits alone, whatever the locale, so that subtracting L'0' in readDigits gives
// the digit's value.
bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Digits into a number held at a bound, so that no text overflows it.
std::uint64_t readDigits(const std::wstring& text, std::size_t& at)
{
    // The value is held at 2147483648 after each digit, so the next step stays near 21 thousand
    // million, far inside 64 bits. Digits past the bound are still consumed, and `at` ends behind
    // the last one, which the callers test.
    std::uint64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(text[at] - L'0'), 1u << 31);
    return value;
}

// A file name without its extensions: the last dot and what follows it go
// while a dot is left.
korr::String stem(const korr::String& file)
{
    std::wstring name = file.toStdWString();
    // Cuts from the right until no dot is left: "1_2.bak.xml" becomes "1_2.bak" and then "1_2".
    for (std::size_t dot = name.rfind(L'.'); dot != std::wstring::npos; dot = name.rfind(L'.'))
        name.erase(dot);
    return korr::String(name.c_str());
}

// Invalid versions first, by name; valid ones by major, minor, separator.
bool versionLess(const ControllerFileVersion& a, const korr::String& aName,
                 const ControllerFileVersion& b, const korr::String& bName)
{
    // The order serves both the sort and the search in findBestControllerFile, so it must stay a
    // strict one: equal versions are not less than each other. Numbers are compared, not text, so
    // 1_5 comes before 1_10.
    if (a.valid != b.valid)
        return !a.valid;
    if (!a.valid)
        return aName < bName;
    return std::tie(a.major, a.minor, a.separator) < std::tie(b.major, b.minor, b.separator);
}

// An unsigned attribute no greater than `limit`; none when it does not read.
std::optional<std::uint32_t> readUnsigned(korr::Archive& archive, const wchar_t* name,
                                          std::uint32_t limit)
{
    korr::String text;
    if (!korr::transferAttribute(archive, name, text))
        return std::nullopt;
    const std::wstring digits = text.trimmed().toStdWString();
    // Ten digits are enough for every 32-bit number. A longer text is refused here, even if it has
    // only leading zeros.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::size_t at = 0;
    const std::uint64_t value = readDigits(digits, at);
    // A sign, a letter or a space inside stops readDigits early, so "-1" and "7a" give none. A
    // number held at the bound is above the limits used here and is refused, not cut down to the
    // limit.
    if (at != digits.size() || value > limit)
        return std::nullopt;
    return std::uint32_t(value);
}

// Changes just the attributes that are present and readable. This lets a second call for a nested
// element refine what the first one read.
void readScale(korr::Archive& archive, ControllerScale& scale)
{
    korr::String multiplier;
    if (korr::transferAttribute(archive, L"multiplier", multiplier)) {
        double value = 0.0;
        // Infinity and NaN are refused, as the multiplier goes into the product of each event and
        // would spoil it.
        if (multiplier.trimmed().ToCDouble(&value) && std::isfinite(value))
            scale.multiplier = value;
    }
    korr::String zeroCenter;
    // Only "1" switches it on; another text, such as "true", switches it off, and a missing
    // attribute leaves it as it was.
    if (korr::transferAttribute(archive, L"zero_center", zeroCenter))
        scale.zeroCenter = zeroCenter.trimmed() == korr::String("1");
}

// 17 significant digits identify a double exactly, so 0.1 is written as 0.10000000000000001 and
// reads back as the same value. The longest such text is well below 40 characters.
korr::String numberText(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return korr::String(text);
}

} // namespace

// "v1_20" skips the "v" and gives major 1, separator "_" and minor 20. A text without digits, or
// one that ends after the major such as "12", returns early and stays invalid, though the major
// may be filled.
ControllerFileVersion parseControllerFileVersion(const korr::String& text)
{
    const std::wstring chars = text.toStdWString();
    ControllerFileVersion version;
    std::size_t at = 0;
    while (at < chars.size() && !isDigit(chars[at]))
        ++at;
    if (at == chars.size())
        return version;
    version.major = readDigits(chars, at);
    if (at == chars.size())
        return version;
    version.separator = chars[at++];
    const std::size_t minorStart = at;
    version.minor = readDigits(chars, at);
    // The first test asks for at least one minor digit, the second for nothing behind it: "1_"
    // fails the one and "1_2b" the other.
    version.valid = at > minorStart && at == chars.size();
    return version;
}

korr::String controllerPathComponent(const korr::String& text)
{
    std::wstring part = text.trimmed().toStdWString();
    // A null character is replaced too, since the string built from c_str() below would end at it.
    for (wchar_t& c : part)
        if (c == L'/' || c == L'\\' || c == L'\0')
            c = L'_';
    if (part == L"." || part == L"..")
        part.clear();
    return korr::String(part.c_str());
}

// The version is made into a path component first, so "1/2" gives "1_2.xml", and ".." becomes
// empty and gives "controllers.xml".
korr::String controllerFileName(const korr::String& version)
{
    const korr::String name = controllerPathComponent(version);
    return (name.empty() ? korr::String("controllers") : name) + korr::String(".xml");
}

// With files 1_0, 1_5 and 2_0, version 1_3 takes 1_5 and version 3_0 takes 2_0. A version that
// does not parse is less than or equal to every candidate, so the first of the sorted list is
// taken.
std::optional<korr::String> findBestControllerFile(const std::vector<korr::String>& files,
                                                   const korr::String& version)
{
    if (files.empty())
        return std::nullopt;
    struct Candidate
    {
        korr::String file;
        korr::String name;
        ControllerFileVersion version;
    };
    std::vector<Candidate> candidates;
    for (const korr::String& file : files) {
        const korr::String name = stem(file);
        candidates.push_back({file, name, parseControllerFileVersion(name)});
    }
    // Names such as "a1_2" and "b1_2" parse to equal versions; the stable sort keeps them in the
    // order of the list handed in.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         return versionLess(a.version, a.name, b.version, b.name);
                     });
    const ControllerFileVersion wanted = parseControllerFileVersion(version);
    for (const Candidate& candidate : candidates)
        if (!versionLess(candidate.version, candidate.name, wanted, korr::String()))
            return candidate.file;
    // Every candidate is below the wanted version, so the last one is the highest. The list is not
    // empty, as an empty one returned at the top.
    return candidates.back().file;
}

std::vector<ControllerDeviceRecord> readControllerDevices(korr::Archive& archive)
{
    std::vector<ControllerDeviceRecord> devices;
    bool devicesDropped = false;
    for (korr::ArchiveElementIterator device(L"device", archive); device.next();) {
        korr::String type, id, name;
        korr::transferAttribute(archive, L"type", type);
        korr::transferAttribute(archive, L"dev", id);
        korr::transferAttribute(archive, L"name", name);
        ControllerDeviceRecord record;
        record.name.type = controllerDeviceTypeFromName(type);
        record.name.uniqueId = id;
        record.name.name = name.empty() ? id : name;
        // This test comes before the count, so devices of unknown kind use up none of the 256
        // places. The same order holds for links below.
        if (record.name.type == ControllerDeviceType::Unknown)
            continue;
        // The loop runs on past the limit and just sets a flag, so the message comes once and not
        // for each dropped device.
        if (devices.size() == kMaxLinkFileDevices) {
            devicesDropped = true;
            continue;
        }
        bool linksDropped = false;
        for (korr::ArchiveElementIterator link(L"link", archive); link.next();) {
            korr::String signalType;
            korr::transferAttribute(archive, L"type", signalType);
            const auto index = readUnsigned(archive, L"index", 0xFFFF);
            const auto channel = readUnsigned(archive, L"channel", 0xFF);
            ControllerLinkRecord entry;
            entry.id.type = controllerSignalTypeFromName(signalType);
            // An index or channel that is missing or out of range, such as index 70000, counts as
            // 0 and the link is kept.
            entry.id.index = std::uint16_t(index.value_or(0));
            entry.id.channel = std::uint8_t(channel.value_or(0));
            if (entry.id.type == ControllerSignalType::Unknown)
                continue;
            if (record.links.size() == kMaxLinkFileLinks) {
                linksDropped = true;
                continue;
            }
            {
                // The block ends the object element before the scale is looked for, since both are
                // children of the link.
                korr::ArchiveElement object(L"object", archive);
                if (object) {
                    korr::String objectName, kindName;
                    korr::transferAttribute(archive, L"name", objectName);
                    korr::transferAttribute(archive, L"type", kindName);
                    entry.hasTarget = true;
                    entry.target =
                        ControllerTarget(objectName, vellora::objectKindFromName(kindName));
                }
            }
            {
                korr::ArchiveElement scale(L"scale", archive);
                if (scale) {
                    entry.hasScale = true;
                    readScale(archive, entry.scale);
                    // A scale element may hold another one. Its attributes are read second and win
                    // over the outer ones where they are present.
                    korr::ArchiveElement inner(L"scale", archive);
                    if (inner)
                        readScale(archive, entry.scale);
                }
            }
            record.links.push_back(std::move(entry));
        }
        if (linksDropped)
            archive.report(korr::String("Too many links of controller \"%0\": the rest are "
                                        "dropped")
                               .arg(record.name.name));
        devices.push_back(std::move(record));
    }
    if (devicesDropped)
        archive.report(korr::String("Too many controllers: the rest are dropped"));
    return devices;
}

void writeControllerDevices(korr::Archive& archive,
                            const std::vector<ControllerDeviceRecord>& devices)
{
    for (const ControllerDeviceRecord& record : devices) {
        korr::ArchiveElement device(L"device", archive);
        if (!device)
            continue;
        korr::String type = controllerDeviceTypeName(record.name.type);
        korr::String id = record.name.uniqueId;
        korr::transferAttribute(archive, L"type", type);
        korr::transferAttribute(archive, L"dev", id);
        // The reader puts the id in place of a missing name, so leaving out an equal name loses
        // nothing.
        if (record.name.name != record.name.uniqueId) {
            korr::String name = record.name.name;
            korr::transferAttribute(archive, L"name", name);
        }
        for (const ControllerLinkRecord& entry : record.links) {
            korr::ArchiveElement link(L"link", archive);
            if (!link)
                continue;
            korr::String signalType = controllerSignalTypeName(entry.id.type);
            korr::String index = korr::String(std::to_string(entry.id.index));
            korr::String channel = korr::String(std::to_string(entry.id.channel));
            korr::transferAttribute(archive, L"type", signalType);
            korr::transferAttribute(archive, L"index", index);
            korr::transferAttribute(archive, L"channel", channel);
            {
                // The block closes the object here; otherwise the scale would be written inside
                // it, where the reader does not look.
                korr::ArchiveElement object(L"object", archive);
                korr::String name = entry.target.name;
                korr::String kind = vellora::objectKindName(entry.target.kind);
                korr::transferAttribute(archive, L"name", name);
                korr::transferAttribute(archive, L"type", kind);
            }
            korr::ArchiveElement scale(L"scale", archive);
            korr::String multiplier = numberText(entry.scale.multiplier);
            korr::String zeroCenter(entry.scale.zeroCenter ? "1" : "0");
            korr::transferAttribute(archive, L"multiplier", multiplier);
            korr::transferAttribute(archive, L"zero_center", zeroCenter);
        }
    }
}

std::optional<korr::String> readLinkFileText(const korr::String& path)
{
    const std::filesystem::path file(path.toStdWString());
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // Refuses a large file before any memory is taken for it. A missing file sets the error and
    // gives none as well.
    if (error || size > kMaxLinkFileBytes)
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string bytes;
    // One byte more than allowed is asked for, so a file that grew after the size was taken shows
    // itself: 4194305 bytes read means too large.
    bytes.resize(kMaxLinkFileBytes + 1);
    stream.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(stream.gcount()));
    if (bytes.size() > kMaxLinkFileBytes)
        return std::nullopt;
    return korr::String::fromUtf8(bytes);
}

} // namespace txcore
