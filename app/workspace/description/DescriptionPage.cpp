/*
 * Builds the HTML description of one object as a single wide string, section after section:
 * heading, description, limits, aliases, old names, references in both directions and technical
 * details. Object names are escaped on the way in, while the description is taken as markup in
 * which LinkRewriter turns object elements into links. One table of kinds and schemes serves both
 * sources of links, so links made from objects and links made from description elements use the
 * same scheme names. The sections share nothing but the growing string and the object's
 * definition.
 */
#include "app/workspace/description/DescriptionPage.h"

#include "core/foundation/paths/Paths.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/VdfItem.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace txcore {

namespace {

using vellora::MetaObject;

constexpr const wchar_t* kGrey = L"#777777";
constexpr const wchar_t* kBreaks = L"<br /><br />";

// Pairs the number an item's objectId gives with a name that is both the scheme of links to such
// objects and the element name looked for in descriptions.
struct SchemeRow
{
    int kind;
    const char* scheme;
};

constexpr SchemeRow kSchemes[] = {
    {7, "zoption"},      {8, "zparam"},   {9, "ztable"},         {10, "zmap"},
    {15, "zparamtable"}, {17, "zlogmap"}, {19, "zlogmaptarget"},
};

std::wstring wide(const korr::String& text)
{
    return text.toStdWString();
}

std::wstring escaped(const korr::String& text)
{
    return escapeMarkup(text).toStdWString();
}

// Upper-case digits without a prefix, padded with zeros to at least `digits`. A longer value is
// not cut: 0x1234 with two digits gives "1234". A 64-bit value needs 16 characters at most, which
// the buffer holds.
std::wstring hex(std::uint64_t value, int digits)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

// An object that is no VdfItem gets -1, which no row of kSchemes has, so it is written without a
// link.
int kindCodeOf(const MetaObject& object)
{
    const vellora::VdfItem* item = object.asVdfItem();
    return item ? int(item->objectId()) : -1;
}

korr::String kindName(const MetaObject& object)
{
    return object.text(MetaObject::TextKind::TypeName);
}

// getDependency throws for indices a class rules out: no dependency there.
MetaObject* dependencyOf(const MetaObject& object, int index)
{
    try {
        return object.getDependency(index, nullptr);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

void appendObjectLink(std::wstring& page, MetaObject& object)
{
    const std::wstring name = escaped(object.name());
    const std::wstring text = name + L" " + escaped(kindName(object));
    const char* scheme = objectLinkScheme(kindCodeOf(object));
    if (!scheme) {
        page += text;
        return;
    }
    page += L"<a href=\"";
    page += wide(korr::String(scheme));
    page += L"://";
    page += name;
    page += L"\">";
    page += text;
    page += L"</a>";
}

// The objects the object refers to, a user scalar's own references nested
// below it. A chain of user scalars that comes back to one already listed
// stops there.
std::wstring referenceList(const MetaObject& object, std::set<const MetaObject*>& open)
{
    std::wstring items;
    const int count = object.dependencyCount();
    for (int i = 0; i < count; ++i) {
        MetaObject* dependency = dependencyOf(object, i);
        if (!dependency)
            continue;
        items += L"<li>";
        appendObjectLink(items, *dependency);
        // `open` holds the objects on the path from the page's object down to here. When the
        // insert fails, the scalar is already on that path, so it is listed but not expanded: if A
        // refers to B and B to A, the page shows B with A below it and ends there.
        if (dependency->asUserScalar() && open.insert(dependency).second) {
            items += referenceList(*dependency, open);
            // Taken off the path again, so a scalar reached through two separate branches is
            // expanded in both.
            open.erase(dependency);
        }
        items += L"</li>";
    }
    // Without items there is no list element either, which lets the caller leave out the heading.
    return items.empty() ? items : L"<ul>" + items + L"</ul>";
}

// Compares addresses, and dependencyOf answers null for an index that is ruled out, so `object`
// must not be null: a null would match such an index.
bool refersTo(const MetaObject& candidate, const MetaObject* object)
{
    const int count = candidate.dependencyCount();
    for (int i = 0; i < count; ++i)
        if (dependencyOf(candidate, i) == object)
            return true;
    return false;
}

korr::String maskText(const vellora::VdfItem& item)
{
    const std::uint64_t mask = item.mask();
    // A zero mask means that there is none and gives an empty text. Otherwise 0x00F0 is written as
    // "0xF0", followed by a comma and the "_equ" attribute when the item has one.
    if (mask == 0)
        return {};
    std::wstring text = L"0x" + hex(mask, 1);
    const korr::String equ = item.attribute(korr::String("_equ"));
    if (!equ.empty())
        text += L", " + wide(equ);
    return korr::String(text);
}

// A bound of a range as the object shows its values; an unset bound is the
// object's own extreme.
std::wstring boundText(vellora::EcuObject& object, const vellora::RangeValue* bound, bool lower)
{
    vellora::ComType* value = object.asComType();
    // The stored bound is a raw value and is converted before it is formatted. The object's own
    // extremes further down are formatted as they come, so the two paths must not be mixed.
    if (value && bound && bound->isSet && bound->value.isDefined()) {
        const vellora::Var real = value->realFromRaw(bound->value);
        return wide(value->formatRealWithDecimals(real, value->decimals()));
    }
    const vellora::Var extreme = lower ? object.minimum() : object.maximum();
    // No bound and no extreme: the table cell stays blank.
    if (extreme.isUndefined())
        return {};
    return value ? wide(value->formatRealWithDecimals(extreme, value->decimals()))
                 : wide(object.formatReal(extreme));
}

void appendLimitsRow(std::wstring& page, const wchar_t* label, vellora::EcuObject& object,
                     const vellora::RangeValue* lower, const vellora::RangeValue* upper)
{
    page += L"<tr><td>";
    page += label;
    page += L"</td><td>";
    page += boundText(object, lower, true);
    page += L"</td><td>";
    page += boundText(object, upper, false);
    page += L"</td></tr>";
}

void appendLimits(std::wstring& page, vellora::EcuObject& object)
{
    page += kBreaks;
    page += L"<table border=\"1\" cellspacing=\"0\" "
            L"style=\"border:1px solid black;border-collapse: collapse;\">";
    page += L"<tr><th></th><th>Lower</th><th>Upper</th></tr>";
    // An object that is no ComType has no stored bounds. Both rows then get null pointers and show
    // the same minimum and maximum.
    const vellora::ComType* value = object.asComType();
    appendLimitsRow(page, L"Limits", object, value ? &value->rawMinimum() : nullptr,
                    value ? &value->rawMaximum() : nullptr);
    appendLimitsRow(page, L"Extended Limits", object,
                    value ? &value->extendedRawMinimum() : nullptr,
                    value ? &value->extendedRawMaximum() : nullptr);
    page += L"</table>";
}

void appendAliases(std::wstring& page, vellora::EcuObject& object, const vellora::Vdf& vdf)
{
    page += kBreaks;
    const vellora::EcuDataRef range = object.wholeDataRef();
    if (!range.hasAddress())
        return;
    std::wstring items;
    for (vellora::EcuObject* alias : vdf.objectsOverlapping(range)) {
        // The definition's search covers the object's own range, so the object itself has to be
        // left out of its aliases.
        if (!alias || alias == &object)
            continue;
        items += L"<li>" + escaped(alias->name());
        // The mask lets a reader tell apart objects that share an address but use different bits
        // of it.
        if (alias->mask() != 0)
            items += L" [" + escaped(maskText(*alias)) + L"]";
        items += L"</li>";
    }
    if (!items.empty())
        page += L"<b>Aliases</b><br /><ul>" + items + L"</ul>";
}

void appendOldNames(std::wstring& page, const MetaObject& object)
{
    const int count = object.oldNameCount();
    // Tested first so that an object without old names gets no heading and no gap.
    if (count <= 0)
        return;
    page += kBreaks;
    page += L"<b>Old Names</b><br /><ul>";
    for (int i = 0; i < count; ++i)
        page += L"<li>" + escaped(object.oldName(i)) + L"</li>";
    page += L"</ul>";
}

void appendReferencedBy(std::wstring& page, MetaObject& object, const vellora::Vdf& vdf)
{
    std::wstring items;
    // Items keep no list here of who refers to them, so the whole definition is walked and each
    // candidate's dependencies are compared. The cost of a page therefore grows with the size of
    // the definition.
    vdf.forEachItem([&](vellora::VdfItem& candidate) {
        if (&candidate == &object || !refersTo(candidate, &object))
            return;
        items += L"<li>";
        appendObjectLink(items, candidate);
        items += L"</li>";
    });
    if (!items.empty())
        page += kBreaks + std::wstring(L"<b>Referenced By</b><br /><ul>") + items + L"</ul>";
}

// The line entry "_f" ("<file index>,<line>") with the definition's list of
// source files ("_srcfiles", its first entry the list's name).
bool sourceLocation(const vellora::VdfItem& item, korr::String& path, int& line)
{
    const vellora::Vdf* vdf = item.vdf();
    const std::vector<korr::String>* files =
        vdf ? vdf->findStringList(korr::String("_srcfiles")) : nullptr;
    const std::wstring location = wide(item.attribute(korr::String("_f")));
    const std::size_t comma = location.find(L',');
    // Exactly one comma is accepted. On this and the next refusal `path` and `line` keep the
    // caller's values.
    if (!files || comma == std::wstring::npos ||
        location.find(L',', comma + 1) != std::wstring::npos)
        return false;
    bool ok = false;
    const std::int64_t index = korr::String(location.substr(0, comma)).trimmed().toInt64(&ok);
    // The first entry of the list is its name, so file index 0 is entry 1. With three entries the
    // indices 0 and 1 are valid, while 2 would need entry 3 and is refused.
    if (!ok || index < 0 || std::uint64_t(index) + 1 >= files->size())
        return false;
    path = (*files)[std::size_t(index) + 1];
    bool lineOk = false;
    line = korr::String(location.substr(comma + 1)).trimmed().toInt(&lineOk);
    // An unreadable line number does not spoil the location: the file is still known, and the line
    // is given as -1.
    if (!lineOk)
        line = -1;
    return true;
}

std::wstring translatedAddress(std::uint32_t value)
{
    // Pads to two, four or eight digits by size: 0x7F stays 0x7F, 0x123 becomes 0x0123 and 0x12345
    // becomes 0x00012345.
    const int digits = value < 0x100 ? 2 : value < 0x10000 ? 4 : 8;
    return L"0x" + hex(value, digits);
}

void appendEcuDetails(std::wstring& page, vellora::EcuObject& object)
{
    // The sign gives the direction and the text shows the amount without it, so -3 is written as a
    // right shift by 3. A shift of zero writes no line.
    const std::int16_t shift = object.bitShift();
    if (shift > 0)
        page += L"Shift << " + std::to_wstring(shift) + L"<br />";
    else if (shift < 0)
        page += L"Shift >> " + std::to_wstring(-int(shift)) + L"<br />";
    page += L"Multiplier: " + wide(object.scale().toTypedNumber().toString()) + L"<br />";
    // Only a ComType has a denominator; for other objects the line is left out.
    if (const vellora::ComType* value = object.asComType())
        page += L"Divisor: " + wide(value->denominator().toTypedNumber().toString()) + L"<br />";
    page += L"Offset: " + wide(object.offset().toTypedNumber().toString()) + L"<br />";
}

void appendTypeAndRegion(std::wstring& page, vellora::EcuObject& object)
{
    page += L"Type: " + wide(korr::String(storageTypeName(object.rawType()))) + L"<br />";
    switch (object.endianMode()) {
    case vellora::EndianMode::LittleEndian:
        page += L"Byte Order: MSB_LAST (Little Endian)<br />";
        break;
    case vellora::EndianMode::BigEndian:
        page += L"Byte Order: MSB_FIRST (Big Endian)<br />";
        break;
    case vellora::EndianMode::MsbFirstMswLast:
        page += L"Endian: MSB_FIRST_MSW_LAST<br />";
        break;
    case vellora::EndianMode::MsbLastMswFirst:
        page += L"Endian: MSB_LAST_MSW_FIRST<br />";
        break;
    default:
        break;
    }
    // kNoAddress is a marker and no place in memory, so it must be ruled out before a region is
    // looked up with it.
    const vellora::Vdf* vdf = object.vdf();
    const vellora::Region* region = vdf && object.baseAddress() != vellora::EcuDataRef::kNoAddress
                                        ? vdf->regionContaining(object.baseAddress())
                                        : nullptr;
    if (!region)
        return;
    page += L"Region: " + escaped(region->name()) + L"<br />";
    // A region whose XCP mapping has a length moves its addresses to the
    // mapped ones.
    const vellora::XcpSegmentInfo& mapping = region->xcpSegment();
    if (mapping.mappingLength != 0) {
        // Keeps the offset within the region and moves its base. With a start of 0x80000000, an
        // address of 0x80000120 and a destination of 0x4000 the result is 0x4120. The arithmetic
        // is unsigned, so a destination below the start needs no special case.
        const std::uint32_t translated =
            object.baseAddress() - region->start() + mapping.mappingDestination;
        page += L"Translated Address: " + translatedAddress(translated) + L"<br />";
    }
}

void appendTechnicalDetails(std::wstring& page, MetaObject& object)
{
    page += kBreaks;
    page += L"<b>Super-user Information</b><br />";
    vellora::EcuObject* ecu = object.asEcuObject();
    // An object that is no EcuObject still gets both lines, with the no-address marker and a size
    // of 1.
    const std::uint32_t address = ecu ? ecu->baseAddress() : vellora::EcuDataRef::kNoAddress;
    const std::uint32_t size = ecu ? ecu->elementSize() : 1;
    page += L"Address: 0x" + hex(address, 8) + L"<br />";
    page += L"Base Size: 0x" + hex(size, 1) + L"<br />";
    vellora::VdfItem* item = object.asVdfItem();
    if (!item)
        return;
    if (item->mask() != 0)
        page += L"Mask: " + escaped(maskText(*item)) + L"<br />";
    if (ecu)
        appendEcuDetails(page, *ecu);
    const korr::String code = item->attribute(korr::String("_v"));
    page += L"Code Name: " + (code.empty() ? std::wstring(L"<i>unavailable</i>") : escaped(code)) +
            L"<br />";
    const korr::String equ = item->attribute(korr::String("_equ"));
    if (!equ.empty())
        page += L"EQU: " + escaped(equ) + L"<br />";
    if (ecu)
        appendTypeAndRegion(page, *ecu);
    korr::String path;
    int line = -1;
    // The link appears only when the file could be found in the list. The path is escaped because
    // it stands inside a quoted attribute; the visible text is just the file name.
    if (sourceLocation(*item, path, line)) {
        page += L"<a href=\"code:///" + escaped(path) + L"?line=" + std::to_wstring(line) + L"\">" +
                escaped(korr::fileName(path)) + L"</a><br />";
    }
}

// Looks at the half-open range from `begin` to `end`; an empty range counts as blank.
bool isBlank(const std::wstring& text, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i)
        if (text[i] != L' ' && text[i] != L'\t' && text[i] != L'\r' && text[i] != L'\n')
            return false;
    return true;
}

// Only ASCII letters and digits count. An element or attribute name with other characters makes
// its tag malformed, which ends the rewriting at that tag.
bool isNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'_' || c == L'-' || c == L':' || c == L'.';
}

bool isNameStart(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':';
}

bool isSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The markup tokenizer of the link rewrite: one pass; each step reads one
// token from `at` and answers false at malformed markup.
class LinkRewriter
{
public:
    explicit LinkRewriter(std::wstring text) : s_(std::move(text)) {}

    // Works by copying stretches of the source and replacing only the tags of links. At malformed
    // markup the loop stops and the rest is appended as written, while links already rewritten
    // stay. The result is moved out, so an instance is good for one run.
    std::wstring run()
    {
        std::size_t at = 0;
        while (at < s_.size()) {
            const bool ok = s_[at] == L'<' ? markup(at) : text(at);
            if (!ok)
                break;
        }
        out_.append(s_, copied_, std::wstring::npos);
        return std::move(out_);
    }

private:
    bool text(std::size_t& at)
    {
        std::size_t end = s_.find(L'<', at);
        if (end == std::wstring::npos)
            end = s_.size();
        // This is the first content after a link element's start tag, and it names the target.
        // Blank text cannot name one, so the element then stays as written.
        if (awaitingText_) {
            awaitingText_ = false;
            if (isBlank(s_, at, end)) {
                scheme_.clear();
            } else {
                const std::wstring target = s_.substr(at, end - at);
                out_.append(s_, copied_, stretch_ - copied_);
                out_ += L"a href=\"" + scheme_ + L"://" + attributeText(target) + L"\">" + target;
                copied_ = end;
                linkOpen_ = true;
            }
        }
        at = end;
        return true;
    }

    bool markup(std::size_t& at)
    {
        // The longer openings must be tested before the plain declaration, which ends at the first
        // closing bracket. A comment or CDATA section may contain one and would be cut short
        // there.
        if (s_.compare(at, 4, L"<!--") == 0)
            return skipPast(at, 4, L"-->");
        if (s_.compare(at, 9, L"<![CDATA[") == 0)
            return skipPast(at, 9, L"]]>");
        if (s_.compare(at, 2, L"<?") == 0)
            return skipPast(at, 2, L"?>");
        if (s_.compare(at, 2, L"<!") == 0)
            return skipPast(at, 2, L">");
        if (s_.compare(at, 2, L"</") == 0)
            return endTag(at);
        return startTag(at);
    }

    // Comments, CDATA, declarations and processing instructions: copied as
    // they are; as the first content of a link element they end the link.
    bool skipPast(std::size_t& at, std::size_t opening, const wchar_t* closing)
    {
        // The search starts behind the opening, so characters of the opening cannot be taken as
        // part of the closing.
        const std::size_t end = s_.find(closing, at + opening);
        if (end == std::wstring::npos)
            return false;
        abandonAwaitedLink();
        at = end + std::char_traits<wchar_t>::length(closing);
        return true;
    }

    bool endTag(std::size_t& at)
    {
        const std::size_t nameStart = at + 2;
        std::size_t i = nameStart;
        while (i < s_.size() && isNameCharacter(s_[i]))
            ++i;
        const std::size_t nameEnd = i;
        while (i < s_.size() && isSpace(s_[i]))
            ++i;
        if (nameEnd == nameStart || i >= s_.size() || s_[i] != L'>')
            return false;
        abandonAwaitedLink();
        // Only the end tag that matches the open link is replaced. Other end tags within the link,
        // such as the one of bold text, are left alone and the link stays open.
        if (linkOpen_ && s_.compare(nameStart, nameEnd - nameStart, scheme_) == 0) {
            // "</zparam>" becomes "</a>".
            out_.append(s_, copied_, nameStart - 1 - copied_);
            out_ += L"/a";
            copied_ = nameEnd;
            linkOpen_ = false;
            scheme_.clear();
        }
        at = i + 1;
        return true;
    }

    bool startTag(std::size_t& at)
    {
        const std::size_t nameStart = at + 1;
        if (nameStart >= s_.size() || !isNameStart(s_[nameStart]))
            return false;
        std::size_t i = nameStart;
        while (i < s_.size() && isNameCharacter(s_[i]))
            ++i;
        const std::wstring name = s_.substr(nameStart, i - nameStart);
        bool empty = false;
        // Both ways out of the loop leave `i` on the closing bracket, so the next token starts at
        // i + 1 for an empty element too.
        for (;;) {
            while (i < s_.size() && isSpace(s_[i]))
                ++i;
            if (i >= s_.size())
                return false;
            if (s_[i] == L'>')
                break;
            if (s_.compare(i, 2, L"/>") == 0) {
                empty = true;
                ++i;
                break;
            }
            if (!attribute(i))
                return false;
        }
        // A new tag is not text, so a link element still waiting for its target is given up before
        // this one is considered.
        abandonAwaitedLink();
        // An empty element has no text to name a target, and links cannot be nested, so an object
        // element inside an open link stays as written. Nothing is replaced yet: that waits for
        // the text.
        if (!empty && !linkOpen_ && objectKindOfScheme(korr::String(name)) >= 0) {
            scheme_ = name;
            stretch_ = nameStart;
            awaitingText_ = true;
        }
        at = i + 1;
        return true;
    }

    // name, or name = value with the value quoted by DQ or apostrophes or
    // unquoted up to a blank or the tag's end.
    bool attribute(std::size_t& i)
    {
        const std::size_t start = i;
        while (i < s_.size() && isNameCharacter(s_[i]))
            ++i;
        // At least one character must be read, otherwise startTag would call again at the same
        // place without end.
        if (i == start)
            return false;
        std::size_t j = i;
        while (j < s_.size() && isSpace(s_[j]))
            ++j;
        // A name without a value: `i` stays right behind the name, and the blanks looked over here
        // are skipped again by startTag.
        if (j >= s_.size() || s_[j] != L'=')
            return true;
        ++j;
        while (j < s_.size() && isSpace(s_[j]))
            ++j;
        if (j >= s_.size())
            return false;
        if (s_[j] == L'"' || s_[j] == L'\'') {
            // The value ends at the same kind of quote that began it, so it may hold the other
            // kind, blanks and closing brackets.
            const std::size_t close = s_.find(s_[j], j + 1);
            if (close == std::wstring::npos)
                return false;
            i = close + 1;
            return true;
        }
        // Stops before the slash of an empty element's end, so that startTag still sees the
        // element as empty.
        while (j < s_.size() && !isSpace(s_[j]) && s_[j] != L'>' && s_.compare(j, 2, L"/>") != 0)
            ++j;
        i = j;
        return true;
    }

    // A link element whose first content is no text stays as written.
    void abandonAwaitedLink()
    {
        // The scheme is cleared only for a waiting link. An open one still needs it to recognise
        // its end tag.
        if (awaitingText_) {
            awaitingText_ = false;
            scheme_.clear();
        }
    }

    static std::wstring attributeText(const std::wstring& text)
    {
        // Only the double quote is replaced, because the value is put between double quotes. The
        // text comes from markup, so its ampersands already belong to references and would be
        // escaped twice.
        std::wstring out;
        for (wchar_t c : text)
            if (c == L'"')
                out += L"&quot;";
            else
                out += c;
        return out;
    }

    // The source is never changed, so the indices below stay valid for the whole run.
    std::wstring s_;
    std::wstring out_;
    // Everything before this index of the source has been copied to the output or replaced there.
    std::size_t copied_ = 0;
    // The element name of the link that is waiting or open, and empty otherwise.
    std::wstring scheme_;
    // Where the waiting element's name starts; it has a meaning only while awaitingText_ is set.
    std::size_t stretch_ = 0;
    // Set between a link element's start tag and its first content. It is never set together with
    // linkOpen_, so one scheme_ serves both states.
    bool awaitingText_ = false;
    bool linkOpen_ = false;
};

void appendDescription(std::wstring& page, MetaObject& object)
{
    // Has to come before the texts are read below, so that they can find the loaded descriptions.
    if (vellora::Vdf* vdf = object.vdf())
        vdf->loadDescriptions();
    korr::String text = object.text(MetaObject::TextKind::Description);
    // The item's own description is the second choice, used only when the object's text is empty.
    if (text.empty())
        if (const vellora::VdfItem* item = object.asVdfItem())
            text = item->description();
    if (text.empty())
        return;
    std::wstring description = wide(text);
    // Six characters become one, and the search goes on behind the new apostrophe, so replaced
    // text is not looked at again.
    for (std::size_t at = description.find(L"&apos;"); at != std::wstring::npos;
         at = description.find(L"&apos;", at + 1))
        description.replace(at, 6, L"'");
    // The description is not escaped, as that would turn its elements into visible text and leave
    // the rewriter no links to find.
    const korr::String rewritten =
        rewriteObjectLinks(korr::String(L"<span>" + description + L"</span>"));
    page += L"<p>" + wide(rewritten) + L"</p>";
}

} // namespace

korr::String escapeMarkup(const korr::String& text)
{
    const std::wstring in = wide(text);
    std::wstring out;
    out.reserve(in.size());
    for (wchar_t c : in) {
        switch (c) {
        case L'"':
            out += L"&quot;";
            break;
        case L'&':
            out += L"&amp;";
            break;
        case L'\'':
            out += L"&apos;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        default:
            // Control characters other than tab and line breaks, and everything above 127, become
            // hexadecimal references, so the result is plain ASCII. U+00E9, for example, is
            // written with the digits E9.
            if ((c < 32 && c != L'\t' && c != L'\n' && c != L'\r') || std::uint32_t(c) > 127)
                out += L"&#x" + hex(std::uint32_t(c), 1) + L";";
            else
                out += c;
        }
    }
    return korr::String(out);
}

korr::String rewriteObjectLinks(const korr::String& markup)
{
    return korr::String(LinkRewriter(wide(markup)).run());
}

const char* objectLinkScheme(int kindCode)
{
    for (const SchemeRow& row : kSchemes)
        if (row.kind == kindCode)
            return row.scheme;
    return nullptr;
}

// The reverse of objectLinkScheme. LinkRewriter takes any result from 0 up as a known element, so
// the kinds in the table must not be negative.
int objectKindOfScheme(const korr::String& scheme)
{
    for (const SchemeRow& row : kSchemes)
        if (scheme == korr::String(row.scheme))
            return row.kind;
    return -1;
}

// The names follow a pattern in the codes: the sized numbers carry their byte count in the low
// bits, so 4 is uint32_t, 68 (64 + 4) is float and 132 (128 + 4) is int32_t. A code without a case
// gives "error", while 0 has a name of its own.
const char* storageTypeName(unsigned typeCode)
{
    switch (typeCode) {
    case 0:
        return "undefined";
    case 1:
        return "uint8_t";
    case 2:
        return "uint16_t";
    case 3:
        return "uint24_t";
    case 4:
        return "uint32_t";
    case 8:
        return "uint64_t";
    case 17:
        return "bool";
    case 34:
        return "cc16";
    case 35:
        return "cc24";
    case 36:
        return "cc32";
    case 66:
        return "half";
    case 68:
        return "float";
    case 72:
        return "double";
    case 129:
        return "int8_t";
    case 130:
        return "int16_t";
    case 131:
        return "int24_t";
    case 132:
        return "int32_t";
    case 136:
        return "int64_t";
    default:
        return "error";
    }
}

korr::String buildDescriptionPage(MetaObject* object, const DescriptionColours& colours)
{
    std::wstring page = L"<html><body";
    // Colours are written only for the dark scheme; otherwise the page names none for its body and
    // leaves them to the viewer.
    if (colours.dark)
        page += L" bgcolor=\"" + wide(colours.background) + L"\" text=\"" + wide(colours.text) +
                L"\" link=\"" + wide(colours.link) + L"\"";
    page += L">";
    // Even without an object the result is a complete page that can be shown as it is.
    if (!object) {
        page += L"<font color=\"" + std::wstring(kGrey) + L"\">No object selected.</font>";
        page += L"</body></html>";
        return korr::String(page);
    }
    page += L"<h2>" + escaped(object->name()) + L"&nbsp;<font color=\"" + kGrey + L"\">" +
            escaped(kindName(*object)) + L"</font></h2>";
    vellora::EcuObject* ecu = object->asEcuObject();
    if (ecu && !ecu->longIdentifier().empty())
        page += L"<h4>" + escaped(ecu->longIdentifier()) + L"</h4>";
    appendDescription(page, *object);
    const vellora::Vdf* vdf = object->vdf();
    if (ecu) {
        appendLimits(page, *ecu);
        if (vdf)
            appendAliases(page, *ecu, *vdf);
    }
    appendOldNames(page, *object);
    // The path starts with the page's own object, so a user scalar that refers back to it lists it
    // without expanding it again.
    std::set<const MetaObject*> open{object};
    const std::wstring references = referenceList(*object, open);
    if (!references.empty())
        page += kBreaks + std::wstring(L"<b>References</b><br />") + references;
    // Finding who refers to the object needs its definition, so an object without one has no such
    // section, just as it has no aliases.
    if (vdf)
        appendReferencedBy(page, *object, *vdf);
    appendTechnicalDetails(page, *object);
    page += L"</body></html>";
    return korr::String(page);
}

} // namespace txcore
