/*
 * Keeps named Items, grouped by kind in objects_, and moves their values between a live
 * Calibration, an XML document and the groups of a container record. Capturing reads an object's
 * name, units, sizes and element texts into an Item; applying finds the object again in the
 * definition and writes those values back, converting units where they differ. Both directions
 * depend on the values text, which Items write and parse themselves. A binary load first needs
 * identities_ to find an installed definition, then builds calibration_, loads it and refreshes
 * the Items from it. A binary save runs the other way: apply first, then save.
 */
#include "ecu/calibration/CalibrationAspect.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/parsers/CLexer.h"
#include "core/foundation/parsers/ParseSource.h"
#include "core/foundation/xml/Dom.h"
#include "core/units/LinearConversion.h"
#include "core/units/UnitQuantity.h"
#include "core/units/UnitSystem.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFile.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"
#include "platform/zephrin5/Zephrin5.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace vellora {
namespace aspect_detail {

using korr::parsers::ErrorCode;
using korr::parsers::lang_c::Symbol;

// A null reporter is allowed and drops the message, so callers pass on whatever reporter they were
// given without testing it.
void report(korr::parsers::Reporter* reporter, ErrorCode code, const korr::String& message)
{
    if (!reporter)
        return;
    korr::parsers::ParseError error;
    error.code = code;
    error.message = message.toUtf8();
    reporter->report(error);
}

// Tries the kinds that have an element name, 7 to 11, so writing and reading share the one table
// in elementName. A new kind needs a case there and a wider range here. An unknown name gives -1,
// which readXmlText reports and skips.
std::int32_t kindOfElement(const korr::String& name)
{
    for (std::int32_t kind = 7; kind <= 11; ++kind)
        if (name == CalibrationAspect::elementName(kind))
            return kind;
    return -1;
}

// Only kinds 7, 9 and 10 have a container group. Kinds 8 and 11 exist in the XML form but have no
// place in a record.
std::int32_t kindOfGroup(std::uint16_t group)
{
    switch (group) {
    case CalibrationAspect::kOptionGroup:
        return 7;
    case CalibrationAspect::kTableGroup:
        return 9;
    case CalibrationAspect::kMapGroup:
        return 10;
    default:
        return -1;
    }
}

bool endsWithNoCase(const korr::String& text, const char* suffix)
{
    const korr::String s(suffix);
    return text.length() >= s.length() && text.mid(text.length() - s.length()).lower() == s.lower();
}

// The extension after the last dot, or empty.
korr::String extensionOf(const korr::String& path)
{
    const std::wstring w(path.wc_str(), path.length());
    const std::size_t dot = w.rfind(L'.');
    const std::size_t slash = w.find_last_of(L"/\\");
    // A dot before the last slash belongs to a directory name. In "v1.2/file" the dot is at 2 and
    // the slash at 4, so there is no extension.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return {};
    return path.mid(dot + 1);
}

bool isOneOfNoCase(const korr::String& ext, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (ext.lower() == korr::String(name).lower())
            return true;
    return false;
}

// The content of a string literal as written (quotes included), its C
// escapes and \xHHHH undone; a surrogate pair of two \x escapes joins.
// False for a literal without its closing quote.
bool unescapeLiteral(const korr::String& literal, korr::String& result)
{
    const std::wstring in(literal.wc_str(), literal.length());
    if (in.size() < 2 || in.front() != L'"')
        return false;
    std::wstring out;
    for (std::size_t i = 1; i < in.size(); ++i) {
        const wchar_t c = in[i];
        // An unescaped quote must be the last character. Anything behind it means that the text
        // was not one single literal.
        if (c == L'"') {
            if (i + 1 != in.size())
                return false;
            result = korr::String(out);
            return true;
        }
        // A backslash as the very last character has nothing to escape and is copied; the loop
        // then ends without a closing quote and the result is false.
        if (c != L'\\' || i + 1 >= in.size()) {
            out.push_back(c);
            continue;
        }
        const wchar_t e = in[++i];
        if (e != L'x') {
            // Unlike the lexer, an escape it does not know keeps its character.
            const int value = korr::parsers::cEscapeValue(char32_t(e));
            out.push_back(value >= 0 ? wchar_t(value) : e);
            continue;
        }
        std::uint32_t code = 0;
        int digits = 0;
        // At most four hex digits belong to one escape, which matches the fixed width that
        // escapeText writes. "\x00412" is therefore the letter A followed by the digit 2.
        while (digits < 4 && i + 1 < in.size() &&
               korr::parsers::hexValue(char32_t(in[i + 1])) >= 0) {
            code = code * 16 + std::uint32_t(korr::parsers::hexValue(char32_t(in[++i])));
            ++digits;
        }
        if (digits == 0) {
            // With no hex digit behind it, \x is treated like an unknown escape and leaves just
            // the x.
            out.push_back(L'x');
        } else if (code >= 0xDC00 && code <= 0xDFFF && !out.empty() && out.back() >= 0xD800 &&
                   out.back() <= 0xDBFF) {
            // Worked through for \xD83D\xDE00: 0x10000 + (0x3D << 10) + 0x200 comes to 0x1F600.
            // The high half was already pushed as a character of its own, so it is replaced rather
            // than followed by a second one.
            const std::uint32_t high = std::uint32_t(out.back());
            out.back() = wchar_t(0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00));
        } else {
            out.push_back(wchar_t(code));
        }
    }
    return false;
}

// True for a text that reads back as one number literal of the values text
// (an optional minus, then an integer or double literal, nothing else).
// Only such texts are written without quotes, so that "+07" or a number
// followed by blanks is kept as the text it is.
bool isPlainNumberText(const korr::String& text)
{
    const std::string utf8 = text.toUtf8();
    // Numbers hold no blanks or control characters; the lexer would skip them.
    if (utf8.empty() ||
        std::any_of(utf8.begin(), utf8.end(), [](char c) { return std::uint8_t(c) <= 32; }))
        return false;
    korr::parsers::Source source{std::string_view(utf8)};
    korr::parsers::lang_c::CLexer lexer(source);
    try {
        lexer.scan();
        // The lexer gives a minus as a symbol of its own, so "-12.5" arrives as Minus,
        // DoubleLiteral and EndOfInput. A plus is not accepted here.
        if (lexer.symbol() == Symbol::Minus)
            lexer.scan();
        if (lexer.symbol() != Symbol::IntLiteral && lexer.symbol() != Symbol::DoubleLiteral)
            return false;
        // The number must be followed directly by the end. Otherwise a text that merely starts
        // with a number would be written without quotes and read back as something else.
        lexer.scan();
        return lexer.symbol() == Symbol::EndOfInput;
    } catch (const korr::parsers::ErrorException&) {
        return false;
    }
}

// Element number of the object (last axis fastest) for positions of an
// Item (first dimension fastest); -1 beyond the object's axes.
int objectElement(MetaObject& object, const std::vector<std::uint32_t>& positions,
                  ICalibration* calibration)
{
    // Items hold at most three dimensions, so further axes of the object are not looked at.
    const int axes = std::min(object.axisCount(calibration), 3);
    std::int64_t element = 0;
    for (int k = 0; k < axes; ++k) {
        MetaObject* a = object.axis(k, calibration);
        // A missing axis counts as having no sites, which makes every position on it out of range.
        const std::int64_t n = a ? std::max(a->siteCount(calibration), 0) : 0;
        // An Item with fewer dimensions than the object has axes addresses position 0 on the
        // remaining ones.
        const std::uint32_t p = std::size_t(k) < positions.size() ? positions[std::size_t(k)] : 0;
        if (p >= n)
            return -1;
        // With axes of 3 and 4 sites, positions {2, 1} give 2 and then 2 * 4 + 1 = 9. The same
        // value has index 2 + 1 * 3 = 5 in the Item, so the two numberings must not be mixed.
        element = element * n + p;
    }
    // Surplus dimensions of the Item are tolerated only at position 0, so an Item with more
    // dimensions than the object still fills the part that fits.
    for (std::size_t k = std::size_t(axes); k < positions.size(); ++k)
        if (positions[k] != 0)
            return -1;
    // The result has to fit an int; a larger element number is treated like one outside the
    // object.
    return element > 0x7FFFFFFF ? -1 : int(element);
}

} // namespace aspect_detail

using namespace aspect_detail;

// ---------------------------------------------------------------------------
// Items and their values text
// ---------------------------------------------------------------------------

const char* CalibrationAspect::elementName(std::int32_t kind)
{
    switch (kind) {
    case 7:
        return "option";
    case 8:
        return "channel";
    case 9:
        return "table";
    case 10:
        return "map";
    case 11:
        return "ecu_string";
    default:
        return nullptr;
    }
}

// Produces the inside of a quoted literal that unescapeLiteral can undo. The caller adds the
// quotes.
korr::String CalibrationAspect::escapeText(const korr::String& text)
{
    std::wstring out;
    // Working on UTF-16 units keeps each code within four hex digits. A character beyond 0xFFFF
    // leaves as two escapes, one for each surrogate, which the reader joins again.
    const std::u16string units = text.toUtf16();
    for (char16_t c : units) {
        switch (c) {
        case u'"':
            out += L"\\\"";
            break;
        case u'\\':
            out += L"\\\\";
            break;
        case u'\t':
            out += L"\\t";
            break;
        case u'\n':
            out += L"\\n";
            break;
        case u'\r':
            out += L"\\r";
            break;
        default:
            if (c < 32 || c > 127) {
                // One escape is six characters, a backslash, an x and four digits, so with its
                // terminator it fits the eight places.
                wchar_t code[8];
                std::swprintf(code, 8, L"\\x%04X", unsigned(c));
                out += code;
            } else {
                out.push_back(wchar_t(c));
            }
        }
    }
    return korr::String(out);
}

// The index is the flat one of the Item, first dimension fastest. An index beyond either vector
// throws.
korr::String CalibrationAspect::Item::valueTextEscaped(std::size_t index) const
{
    if (index >= values.size() || index >= texts.size())
        throw korr::Exception(korr::String("CalibrationAspect::Item::valueTextEscaped overrun"));
    // Both conditions are needed. The label "2" of an enumerated object has an undefined value and
    // is quoted although it looks like a number, while a defined value whose text is no plain
    // number is quoted too.
    if (values[index].type() != VarType::Undefined && isPlainNumberText(texts[index]))
        return texts[index];
    return korr::String("\"") + escapeText(texts[index]) + korr::String("\"");
}

// Writes the text that parseValuesText reads. A single value stands bare, one dimension becomes "[
// 1 2 3 ]", and more dimensions become one bracket for each slice, with rows parted by semicolons.
// No elements give an empty text.
korr::String CalibrationAspect::Item::valuesText() const
{
    const std::size_t n = std::min(values.size(), texts.size());
    if (n == 0)
        return {};
    if (n == 1)
        return valueTextEscaped(0);
    std::wstring out;
    auto append = [&out](const korr::String& text) { out.append(text.wc_str(), text.length()); };
    // This also covers several values without any dimension, which are listed like a single axis.
    if (dims.axisCount() <= 1) {
        out = L"[";
        for (std::size_t i = 0; i < n; ++i) {
            out += L' ';
            append(valueTextEscaped(i));
        }
        out += L" ]";
        return korr::String(out);
    }
    // A row runs along the first dimension. Sizes 2 and 3 with the values 1 to 6 give the rows "1
    // 2", "3 4" and "5 6" within one bracket.
    const std::size_t n0 = std::max<std::uint32_t>(dims.size(0), 1);
    const std::size_t n1 = std::max<std::uint32_t>(dims.size(1), 1);
    const std::size_t slice = n0 * n1;
    // The lower bound of 1 on both sizes keeps the slice above zero; with a slice of zero this
    // loop would not advance.
    for (std::size_t start = 0; start < n; start += slice) {
        if (start > 0)
            out += L'\n';
        out += L"[ ";
        for (std::size_t row = 0; row < n1 && start + row * n0 < n; ++row) {
            if (row > 0)
                out += L";\n  ";
            for (std::size_t col = 0; col < n0 && start + row * n0 + col < n; ++col) {
                if (col > 0)
                    out += L' ';
                append(valueTextEscaped(start + row * n0 + col));
            }
        }
        out += L" ]";
    }
    return korr::String(out);
}

// The sizes in dims must be set before the call, since they decide how many values are kept and
// where each one goes. Earlier values are dropped first. On false, the values read up to the error
// stay in place. An empty text is valid and leaves every element empty.
bool CalibrationAspect::Item::parseValuesText(const korr::String& text)
{
    const std::uint64_t count = std::min<std::uint64_t>(dims.elementCount(), kMaxElements);
    values.assign(std::size_t(count), Var());
    texts.assign(std::size_t(count), korr::String());
    const std::string utf8 = text.toUtf8();
    korr::parsers::Source source{std::string_view(utf8)};
    korr::parsers::lang_c::CLexer lexer(source);
    std::uint32_t sizes[3];
    // Dimensions the Item does not have count as size 1, so a value in a second row or slice falls
    // outside instead of landing on another element.
    for (std::size_t k = 0; k < 3; ++k)
        sizes[k] = k < dims.axisCount() ? dims.size(k) : 1;
    std::uint32_t position[3] = {0, 0, 0};

    auto store = [&](const korr::String& valueText, bool quoted) {
        bool inside = true;
        // Each position is checked against its own size, not just the flat index. With three
        // columns, a fourth value in row 0 would otherwise give index 3 and overwrite the first
        // value of row 1. Values outside are dropped without an error.
        for (std::size_t k = 0; k < 3; ++k)
            inside = inside && position[k] < sizes[k];
        const std::uint64_t flat = position[0] + std::uint64_t(position[1]) * sizes[0] +
                                   std::uint64_t(position[2]) * sizes[0] * sizes[1];
        if (inside && flat < count) {
            texts[std::size_t(flat)] = valueText;
            values[std::size_t(flat)] =
                isPlainNumberText(valueText) ? Var::fromString(valueText) : Var();
        }
        (void)quoted;
    };
    // The literal at the lexer (after an optional minus), or false.
    auto literal = [&](korr::String& out, bool& quoted) -> bool {
        quoted = false;
        if (lexer.symbol() == Symbol::StringLiteral) {
            // The lexer drops escapes it does not know (\x among them), so
            // the literal is read again as written.
            quoted = true;
            return unescapeLiteral(korr::String::fromUtf8(lexer.token().span.view()), out);
        }
        bool negative = false;
        if (lexer.symbol() == Symbol::Minus) {
            negative = true;
            lexer.scan();
        }
        // The text is kept as written in the source, with the minus put back in front, rather than
        // being formatted again from a number.
        if (lexer.symbol() == Symbol::IntLiteral || lexer.symbol() == Symbol::DoubleLiteral) {
            out = korr::String::fromUtf8(std::string(negative ? "-" : "") +
                                         std::string(lexer.text()));
            return true;
        }
        return false;
    };

    try {
        lexer.scan();
        korr::String value;
        bool quoted = false;
        // Without a bracket the text holds one bare value, which goes to position 0, or nothing at
        // all.
        if (lexer.symbol() != Symbol::LeftBracket) {
            if (literal(value, quoted)) {
                store(value, quoted);
                return true;
            }
            return lexer.symbol() == Symbol::EndOfInput;
        }
        // Each bracket is one slice of the third dimension. The value moves the column on, the
        // semicolon the row, and the closing bracket the slice, with column and row starting again
        // at zero.
        while (lexer.symbol() == Symbol::LeftBracket) {
            lexer.scan();
            for (;;) {
                if (lexer.symbol() == Symbol::RightBracket) {
                    position[0] = position[1] = 0;
                    ++position[2];
                    lexer.scan();
                    break;
                }
                // A semicolon starts the next row even when the current one was short; the
                // elements left out keep an empty text and an undefined value.
                if (lexer.symbol() == Symbol::Semicolon) {
                    position[0] = 0;
                    ++position[1];
                } else if (literal(value, quoted)) {
                    store(value, quoted);
                    ++position[0];
                } else {
                    return false; // a semicolon was wanted
                }
                lexer.scan();
            }
        }
        // After a closing bracket only another bracket or the end may follow.
        return lexer.symbol() == Symbol::EndOfInput;
    } catch (const korr::parsers::ErrorException&) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// The aspect
// ---------------------------------------------------------------------------

CalibrationAspect::CalibrationAspect(EcuServicesPtr services)
    : services_(servicesOrDefaults(services))
{}

// The Calibration was given a plain pointer to this aspect by buildCalibration, so the pointer is
// cleared before the aspect goes away.
CalibrationAspect::~CalibrationAspect()
{
    if (calibration_)
        calibration_->setAspect(nullptr);
}

// Looks up current names only, unlike findItem, which also accepts alternative names. Gives null
// when the kind or the name is unknown.
CalibrationAspect::ItemPtr CalibrationAspect::item(std::int32_t kind,
                                                   const korr::String& name) const
{
    auto k = objects_.find(kind);
    if (k == objects_.end())
        return nullptr;
    auto it = k->second.names.find(name);
    return it == k->second.names.end() ? nullptr : it->second;
}

// An Item of the same kind and name is replaced, not reused. It goes through removeItem so that
// its alternative names do not keep pointing at the old Item.
CalibrationAspect::ItemPtr CalibrationAspect::createItem(std::int32_t kind,
                                                         const korr::String& name)
{
    auto item = std::make_shared<Item>();
    item->name = name;
    KindEntry& entry = objects_[kind];
    if (auto old = entry.names.find(name); old != entry.names.end())
        removeItem(kind, old->second);
    entry.names[name] = item;
    return item;
}

void CalibrationAspect::removeItem(std::int32_t kind, const ItemPtr& which)
{
    // A copy: `which` may be the very entry erased below.
    const ItemPtr item = which;
    auto k = objects_.find(kind);
    if (k == objects_.end() || !item)
        return;
    // The entry is erased only if it still holds this very Item, so a newer one stored under the
    // same name stays.
    if (auto it = k->second.names.find(item->name);
        it != k->second.names.end() && it->second == item)
        k->second.names.erase(it);
    // One Item can be registered under several alternative names, so the whole map is searched.
    for (auto it = k->second.alternativeNames.begin(); it != k->second.alternativeNames.end();)
        it = it->second == item ? k->second.alternativeNames.erase(it) : std::next(it);
}

// Current names win over alternative ones, so an object that now carries a name is preferred to
// one that merely used to. An object that is no VdfItem has no kind to look under and gives null.
CalibrationAspect::ItemPtr CalibrationAspect::findItem(MetaObject& object) const
{
    const VdfItem* vdfItem = object.asVdfItem();
    if (!vdfItem)
        return nullptr;
    auto k = objects_.find(std::int32_t(vdfItem->objectId()));
    if (k == objects_.end())
        return nullptr;
    const korr::String name = object.displayName(nullptr);
    if (auto it = k->second.names.find(name); it != k->second.names.end())
        return it->second;
    if (auto it = k->second.alternativeNames.find(name); it != k->second.alternativeNames.end())
        return it->second;
    return nullptr;
}

// The text is kept here as well as in the Calibration, because the aspect can exist without one;
// buildCalibration hands the kept text over later. The notes work the same way.
void CalibrationAspect::setLayout(const korr::String& text)
{
    layout_ = text;
    if (calibration_)
        calibration_->setLayout(text);
}

void CalibrationAspect::setNotes(const korr::String& text)
{
    notes_ = text;
    if (calibration_)
        calibration_->setNotes(text);
}

// ---------------------------------------------------------------------------
// Capture
// ---------------------------------------------------------------------------

korr::String CalibrationAspect::valueText(MetaObject& object, int element, Calibration& calibration)
{
    // Only floating point objects need the search for a short text; the others supply their own.
    if (!object.isFloatingPoint(&calibration))
        return object.getText(element, &calibration);
    const Var raw = object.getRaw(element, nullptr, &calibration);
    const Var real = object.realFromRaw(raw, &calibration);
    const double v = real.toDouble();
    // An infinity or a NaN has no digits to shorten, so the object's own text is used.
    if (!std::isfinite(v))
        return object.getText(element, &calibration);
    auto general = [v](int digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
        return korr::String(buffer);
    };
    // Compares raw values, not the formatted numbers. A text is good enough when the object's own
    // conversion turns it back into the identical raw value, so coarse storage allows shorter
    // texts.
    auto roundTrips = [&](int digits) {
        bool ok = false;
        const Var back = object.textToRaw(general(digits), ok, &calibration);
        return ok && back.isIdentical(raw);
    };
    // The fewest significant digits of the general form that give the raw
    // value back (17 when none does)...
    int low = 0, high = 17;
    if (roundTrips(high)) {
        // Halves the range between 0 and 17 digits. If "2.5" gives the raw value back but "2" does
        // not, the steps 8, 4 and 2 succeed, 1 fails, and the result is 2.
        while (low < high) {
            const int mid = (low + high) / 2;
            if (roundTrips(mid))
                high = mid;
            else
                low = mid + 1;
        }
    } else {
        low = 17;
    }
    // ... and between 1 and 100000 that many decimals in fixed notation.
    if (v > 1.0 && v < 100000.0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*f", low, v);
        return korr::String(buffer);
    }
    return general(low);
}

// Overwrites the whole Item, its name included. Callers that file the Item under another spelling
// of the name must restore it afterwards, as refreshFromCalibration does.
void CalibrationAspect::capture(Item& item, MetaObject& object, Calibration& calibration)
{
    std::vector<korr::String> alternatives;
    for (int i = 0; i < object.oldNameCount(); ++i)
        alternatives.push_back(object.oldName(i));
    item.alternatives = alternatives;
    item.units = object.unitsRecord(&calibration);
    item.name = object.displayName(&calibration);
    std::vector<std::uint32_t> sizes;
    const int axes = std::min(object.axisCount(&calibration), 3);
    for (int k = 0; k < axes; ++k) {
        MetaObject* a = object.axis(k, &calibration);
        sizes.push_back(std::uint32_t(a ? std::max(a->siteCount(&calibration), 0) : 0));
    }
    item.dims = Dimensions(sizes);
    // Elements past kMaxElements are not stored, although dims still gives the full sizes. The
    // vectors can thus be shorter than the element count.
    const std::uint64_t count = std::min<std::uint64_t>(item.dims.elementCount(), kMaxElements);
    item.values.assign(std::size_t(count), Var());
    item.texts.assign(std::size_t(count), korr::String());
    const bool enumerated = object.enumeration(&calibration) != nullptr;
    for (std::uint64_t f = 0; f < count; ++f) {
        const int element = objectElement(object, item.dims.offsetToAxes(f), &calibration);
        // A position the object does not have keeps its empty text and undefined value.
        if (element < 0)
            continue;
        item.texts[std::size_t(f)] = valueText(object, element, calibration);
        // For an enumerated object the value stays undefined, which makes applyItem write the
        // label and skip unit conversion.
        if (enumerated)
            continue;
        // A text that is no plain number ("+07", "1,000") stays a text value.
        if (isPlainNumberText(item.texts[std::size_t(f)]) &&
            Var::fromString(item.texts[std::size_t(f)]).isDefined())
            item.values[std::size_t(f)] = object.getReal(element, &calibration);
    }
}

// Captures the object under its display name and replaces an Item of that name. Gives null for an
// object that is no VdfItem.
CalibrationAspect::ItemPtr CalibrationAspect::addObject(MetaObject& object,
                                                        Calibration& calibration)
{
    const VdfItem* vdfItem = object.asVdfItem();
    if (!vdfItem)
        return nullptr;
    const std::int32_t kind = std::int32_t(vdfItem->objectId());
    ItemPtr item = createItem(kind, object.displayName(&calibration));
    capture(*item, object, calibration);
    KindEntry& entry = objects_[kind];
    // Registered only after capture, since capture is what fills the alternatives. If two Items
    // share an alternative name, the last one added holds it.
    for (const korr::String& alternative : item->alternatives)
        entry.alternativeNames[alternative] = item;
    return item;
}

// ---------------------------------------------------------------------------
// Apply and refresh
// ---------------------------------------------------------------------------

void CalibrationAspect::applyTo(ICalibration& calibration, korr::parsers::Reporter* reporter)
{
    // Both lists describe a single run: applied_ stops an Item from being written twice, and
    // skipped_ collects the names whose numbers could not be converted.
    applied_.clear();
    skipped_.clear();
    for (auto& [kind, entry] : objects_) {
        // Copies: applying never changes the maps, but stays safe if it did.
        std::vector<ItemPtr> items;
        for (auto& [name, item] : entry.names)
            items.push_back(item);
        for (const ItemPtr& item : items)
            applyItem(kind, item, calibration, reporter);
    }
}

void CalibrationAspect::applyItem(std::int32_t kind, const ItemPtr& item, ICalibration& calibration,
                                  korr::parsers::Reporter* reporter)
{
    // The Item is marked before its dependencies are visited. Objects that depend on each other
    // therefore end the recursion instead of repeating it, and an Item reached as a dependency is
    // not applied again by the loop in applyTo.
    if (!item || !applied_.insert(item.get()).second)
        return;
    Vdf* vdf = calibration.vdf();
    if (!vdf)
        return;
    VdfItem* found = vdf->find(VdfObjectId(kind), item->name, Vdf::kOldNames);
    // The alternatives are tried in order, and only until the first one is found. An Item that
    // matches no object is passed over without a message.
    for (std::size_t i = 0; !found && i < item->alternatives.size(); ++i)
        found = vdf->find(VdfObjectId(kind), item->alternatives[i], Vdf::kOldNames);
    if (!found)
        return;
    MetaObject& object = *found;
    // Dependencies with Items of their own first (a table's axes).
    for (int i = 0; i < object.dependencyCount(); ++i) {
        MetaObject* dependency = nullptr;
        try {
            dependency = object.getDependency(i, &calibration);
        } catch (const std::out_of_range&) {
            continue;
        }
        if (!dependency || dependency == &object || !dependency->asVdfItem())
            continue;
        // A dependency without an Item of its own is left as the calibration has it.
        if (ItemPtr depItem = findItem(*dependency))
            applyItem(std::int32_t(dependency->asVdfItem()->objectId()), depItem, calibration,
                      reporter);
    }

    const korr::units::UnitRef& objectUnits = object.unitsRecord(&calibration);
    // Units count as different only when both sides state some. If either is empty, the numbers
    // are taken as they are.
    const bool unitsDiffer =
        !item->units.isEmpty() && !objectUnits.isEmpty() && item->units != objectUnits;
    std::optional<korr::units::LinearConversion> conversion;
    bool skipNumbers = false;
    if (unitsDiffer) {
        if (const auto& system = vdf->unitSystem()) {
            try {
                conversion = static_cast<const korr::units::UnitsModel&>(*system).findConversion(
                    item->units, objectUnits);
            } catch (const korr::Exception&) {
                conversion.reset();
            }
        }
        if (!conversion) {
            // Only the numbers are held back; text values of the same Item are still written
            // below.
            skipNumbers = true;
            skipped_.push_back(item->name);
            report(reporter, ErrorCode::Warning,
                   korr::String(
                       korr::translate("%0: the values in %1 cannot be converted to %2; numeric "
                                       "values were not applied"))
                       .arg(item->name)
                       .arg(item->units.scriptId())
                       .arg(objectUnits.scriptId()));
        } else if (conversion->m == 1.0 && conversion->c == 0.0) {
            conversion.reset();
        }
    }
    const std::size_t n = std::min(item->values.size(), item->texts.size());
    for (std::size_t f = 0; f < n; ++f) {
        const int element = objectElement(object, item->dims.offsetToAxes(f), &calibration);
        if (element < 0)
            continue;
        const Var& v = item->values[f];
        const bool numeric = v.type() != VarType::Undefined;
        if (numeric && skipNumbers)
            continue;
        // Through the holder's element write, so that a connected ECU is
        // sent what its image takes; the bytes keep state 0, as before.
        SiteIndex sites;
        // A scalar object has no axes to give positions for, so a false result matters only when
        // there are axes.
        if (!object.positionsOf(element, sites, &calibration) &&
            object.axisCount(&calibration) > 0)
            continue;
        // The converted value is real * m + c: with m = 1.8 and c = 32, a stored 100 is written as
        // 212. Everything else goes through the object's text conversion, which also handles
        // labels.
        if (numeric && conversion)
            object.writeScaled(Var::ofDouble(conversion->m * v.toDouble() + conversion->c), sites,
                               0, &calibration);
        else
            object.writeText(item->texts[f], sites, 0, &calibration);
    }
}

// Makes the Items follow the Calibration, the opposite of applyTo. It creates no Items: only
// existing ones are captured again, and those whose object is not found keep their old values.
// Without a definition only layout and notes are taken over.
void CalibrationAspect::refreshFromCalibration()
{
    if (!calibration_)
        return;
    layout_ = calibration_->layout();
    notes_ = calibration_->notes();
    Vdf* vdf = calibration_->vdf();
    if (!vdf)
        return;
    for (auto& [kind, entry] : objects_) {
        for (auto& [name, item] : entry.names) {
            VdfItem* found = vdf->find(VdfObjectId(kind), name, Vdf::kIgnoreCase);
            if (!found)
                continue;
            // The search ignores case, so the object may spell its name differently. The kept name
            // has to stay equal to the key in the map, because removeItem finds the entry through
            // it.
            const korr::String kept = item->name;
            capture(*item, *found, *calibration_);
            item->name = kept;
            for (const korr::String& alternative : item->alternatives)
                entry.alternativeNames[alternative] = item;
        }
    }
}

// ---------------------------------------------------------------------------
// The container groups
// ---------------------------------------------------------------------------

void CalibrationAspect::writeRecord(ZP5_Item* record) const
{
    // Only the names go into the record. Kinds without a group are left out here.
    for (std::uint16_t group : {kOptionGroup, kTableGroup, kMapGroup}) {
        auto k = objects_.find(kindOfGroup(group));
        if (k == objects_.end())
            continue;
        for (const auto& [name, item] : k->second.names) {
            if (ZP5_appendItems(record, group, 1) != ZP5_OK)
                throw korr::Exception(
                    korr::String(ZP5_lastErrorString(ZP5_getItemSession(record))));
            // The entry just appended is the last of its group, so its index is the count less
            // one.
            ZP5_Item* entry = ZP5_getItem(record, group, ZP5_getItemCount(record, group) - 1);
            const std::u16string text = item->name.toUtf16();
            if (ZP5_setUtf16(entry, kNameKey, text.c_str()) != ZP5_OK)
                throw korr::Exception(
                    korr::String(ZP5_lastErrorString(ZP5_getItemSession(record))));
        }
    }
}

// Creates Items that carry a name and nothing else; an existing Item of the same kind and name is
// replaced and loses its values. Entries without a name are skipped.
void CalibrationAspect::readRecord(ZP5_Item* record)
{
    for (std::uint16_t group : {kOptionGroup, kTableGroup, kMapGroup}) {
        const std::uint32_t count = CalibrationFile::itemCount(record, group);
        for (std::uint32_t i = 0; i < count; ++i) {
            const korr::String name =
                CalibrationFile::utf16Value(CalibrationFile::itemAt(record, group, i), kNameKey);
            if (!name.empty())
                createItem(kindOfGroup(group), name);
        }
    }
}

void CalibrationAspect::buildCalibration()
{
    // The definition is chosen by identities_, so these must be set beforehand, as load does.
    std::shared_ptr<Vdf> definition = findInstalledDefinition(*services_, identities_);
    if (!definition)
        return;
    if (calibration_)
        calibration_->setAspect(nullptr);
    calibration_ = std::make_unique<Calibration>(*definition, services_);
    // Connects both sides, then hands over the texts gathered so far. An empty layout is not
    // passed on, while the notes are set even when empty.
    calibration_->setAspect(this);
    if (!layout_.empty())
        calibration_->setLayout(layout_);
    calibration_->setNotes(notes_);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

void CalibrationAspect::save(const korr::String& path, korr::parsers::Reporter* reporter)
{
    // The extension alone picks the format, in any letter case; a path without a known one throws.
    // The XML form needs no definition, whereas the binary form is written by a Calibration.
    const korr::String ext = extensionOf(path);
    if (isOneOfNoCase(ext, {"aspectx", "nuvcalaspectx", "JevAspectx"})) {
        saveXml(path, reporter);
        return;
    }
    if (isOneOfNoCase(ext, {"aspect", "nuvcalaspect", "JevAspect"})) {
        if (!calibration_)
            buildCalibration();
        if (!calibration_)
            throw korr::Exception(korr::String(korr::translate(
                "CalibrationAspect::save: no installed ECU definition matches the aspect's "
                "identities")));
        // The Items go into the Calibration first, because the file is written from the
        // Calibration and not from the Items.
        applyTo(*calibration_, reporter);
        calibration_->save(path, reporter);
        return;
    }
    throw korr::Exception(
        korr::String("CalibrationAspect::save: target file extension not handled"));
}

void CalibrationAspect::load(const korr::String& path, korr::parsers::Reporter* reporter)
{
    // A path ending in a small x is read as XML straight away. For other paths the opened file
    // decides, so XML content under another extension is still recognised.
    if (path.length() > 0 && path.wc_str()[path.length() - 1] == L'x') {
        loadXml(path, reporter);
        return;
    }
    CalibrationFile file;
    file.open(path);
    if (file.isXml()) {
        loadXml(path, reporter);
        return;
    }
    if (file.kind() != korr::String("aspect"))
        return;
    // Must come before buildCalibration, which searches with these identities.
    identities_ = file.identities();
    buildCalibration();
    if (!calibration_) {
        report(reporter, ErrorCode::Warning,
               korr::String(
                   korr::translate(
                       "No installed ECU definition matches the identity of \"%0\"; the aspect's "
                       "values cannot be read"))
                   .arg(path));
        return;
    }
    calibration_->load(file, reporter);
    // Loading fills the Calibration only; this step brings the values into the Items.
    refreshFromCalibration();
}

void CalibrationAspect::loadXml(const korr::String& path, korr::parsers::Reporter* reporter)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in) {
        report(reporter, ErrorCode::FailedToOpenFile,
               korr::String(korr::translate("Failed to open file \"%1\"")).arg(path));
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    readXmlText(korr::String::fromUtf8(bytes), reporter);
}

void CalibrationAspect::saveXml(const korr::String& path, korr::parsers::Reporter* reporter)
{
    korr::ArchiveXml ar(path, korr::ArchiveWrite);
    writeXml(ar);
    // An exception from writeXml leaves before this line, so the archive is then not committed.
    ar.commit();
}

// Gives the same document as saveXml, as a string and without a file.
korr::String CalibrationAspect::xmlText() const
{
    korr::ArchiveXml ar(korr::ArchiveWrite);
    writeXml(ar);
    korr::String out;
    ar.writeToString(out, false);
    return out;
}

void CalibrationAspect::writeXml(korr::ArchiveXml& ar) const
{
    ar.beginElement(L"aspect");
    // Empty parts are left out altogether. When such a document is read, the missing elements
    // leave the reader's own fields unchanged.
    if (!notes_.empty()) {
        ar.beginElement(L"notes");
        ar.writeText(notes_);
        ar.endElement();
    }
    if (!identities_.empty()) {
        ar.beginElement(L"identity");
        ar.writeText(korr::String("\n") +
                     korr::String::fromUtf8(EcuIdentity::listToText(identities_)) +
                     korr::String("\n"));
        ar.endElement();
    }
    if (!layout_.empty()) {
        ar.beginElement(L"layout");
        ar.beginCData();
        ar.writeText(layout_);
        ar.endCData();
        ar.endElement();
    }
    ar.beginElement(L"objects");
    for (const auto& [kind, entry] : objects_) {
        const char* element = elementName(kind);
        // A kind without an element name cannot be written in this form and is passed over.
        if (!element)
            continue;
        const std::wstring elementW = korr::String(element).wc_str();
        for (const auto& [name, item] : entry.names) {
            ar.beginElement(elementW.c_str());
            auto attribute = [&](const wchar_t* key, const korr::String& value) {
                ar.beginAttribute(key);
                ar.writeText(value);
                ar.endAttribute();
            };
            attribute(L"name", item->name);
            const korr::String units = item->units.scriptId();
            if (!units.empty())
                attribute(L"units", units);
            if (!item->alternatives.empty()) {
                korr::String joined;
                // Joined as "a;b"; readXmlText splits at the semicolons again.
                for (std::size_t i = 0; i < item->alternatives.size(); ++i)
                    joined = i ? joined + korr::String(";") + item->alternatives[i]
                               : item->alternatives[i];
                attribute(L"alt", joined);
            }
            // An axis without sites holds no value at all: such an Item is
            // no scalar, so that it reads back with no elements.
            bool scalar = true;
            // Axes with one site each also count as scalar, and their dims are not written.
            for (std::size_t k = 0; k < item->dims.axisCount(); ++k)
                scalar = scalar && item->dims.size(k) == 1;
            if (!scalar)
                attribute(L"dims", item->dims.toString());
            korr::String values = item->valuesText();
            if (!values.empty()) {
                // A text of several lines gets line breaks around it so that its first row starts
                // on a line of its own. The reader's lexer skips them.
                if (std::wstring(values.wc_str(), values.length()).find(L'\n') !=
                    std::wstring::npos)
                    values = korr::String("\n") + values + korr::String("\n");
                ar.beginElement(L"values");
                ar.writeText(values);
                ar.endElement();
            }
            ar.endElement();
        }
    }
    ar.endElement();
    ar.endElement();
}

namespace aspect_xml_detail {

// Dims from their text form "[3, 4]"; false for a text that is not one, or
// sizes whose product the document could not hold.
bool parseDims(const korr::String& text, std::uint64_t limit, Dimensions& dims)
{
    const std::string s = text.toUtf8();
    std::vector<std::uint32_t> sizes;
    std::size_t i = s.find('[');
    if (i == std::string::npos)
        return false;
    ++i;
    std::uint64_t product = 1;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ','))
            ++i;
        if (i < s.size() && s[i] == ']')
            break;
        std::uint64_t v = 0;
        const std::size_t start = i;
        // Stops as soon as the value passes 32 bits, so the 64-bit accumulator cannot overflow
        // however many digits follow. 4294967296 is refused by the check below.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v <= 0xFFFFFFFFull)
            v = v * 10 + std::uint64_t(s[i++] - '0');
        if (i == start || v > 0xFFFFFFFFull || sizes.size() == Dimensions::kMaxAxes)
            return false;
        sizes.push_back(std::uint32_t(v));
        // The product stops growing once it is over the limit and is refused after the loop. "[3,
        // 4]" gives 12, and "[5, 0]" gives 0, which is accepted as an Item without elements.
        product = v == 0 ? 0 : (product > limit ? product : product * v);
    }
    if (product > limit)
        return false;
    dims = Dimensions(sizes);
    return true;
}

// A missing attribute and an empty one give the same result, so callers only test for an empty
// text.
korr::String attributeOf(const korr::DomElement& element, const char* name)
{
    bool found = false;
    const korr::String& value = element.attribute(korr::String(name), &found);
    return found ? value : korr::String();
}

// Joins the text and CDATA nodes directly below the element and ignores others. Both kinds are
// needed, as writeXml puts the layout into CDATA. A null element gives an empty text.
korr::String textOf(const korr::DomElement* element)
{
    if (!element)
        return {};
    korr::String text;
    for (korr::DomNode* node = element->firstChild(); node; node = node->nextSibling()) {
        if (const korr::DomText* t = node->asText())
            text = text + t->text();
        else if (const korr::DomCDATA* c = node->asCDATA())
            text = text + c->text();
    }
    return text;
}

} // namespace aspect_xml_detail

using namespace aspect_xml_detail;

// Adds to what the aspect holds: Items already present stay unless the document names them again.
// A syntax error or a wrong root element is reported and changes nothing, while a faulty object is
// reported and skipped so that the rest is still read.
void CalibrationAspect::readXmlText(const korr::String& text, korr::parsers::Reporter* reporter)
{
    korr::ArchiveXml ar(korr::ArchiveRead);
    try {
        ar.readFromString(text);
    } catch (const korr::Exception& e) {
        report(reporter, ErrorCode::Syntax, e.message());
        return;
    }
    korr::DomElement* root = ar.dom().rootElement();
    if (!root || root->name() != korr::String("aspect")) {
        report(reporter, ErrorCode::ExpectedTag,
               korr::String(korr::translate("Element \"aspect\" expected")));
        return;
    }
    if (korr::DomElement* notes = root->findChild(korr::String("notes")))
        notes_ = textOf(notes);
    if (korr::DomElement* identity = root->findChild(korr::String("identity"))) {
        EcuIdentityList list;
        // Parsed into a separate list, so a text that cannot be parsed leaves the present
        // identities untouched.
        if (EcuIdentity::parseList(textOf(identity).toUtf8(), list))
            identities_ = list;
    }
    if (korr::DomElement* layout = root->findChild(korr::String("layout")))
        layout_ = textOf(layout);
    korr::DomElement* objects = root->findChild(korr::String("objects"));
    if (!objects)
        return;
    // An Item cannot have more elements than the document has characters.
    const std::uint64_t limit = std::min<std::uint64_t>(text.length() + 1, kMaxElements);
    for (korr::DomNode* node = objects->firstChild(); node; node = node->nextSibling()) {
        const korr::DomElement* child = node->asElement();
        if (!child)
            continue;
        const std::int32_t kind = kindOfElement(child->name());
        if (kind < 0) {
            report(reporter, ErrorCode::IgnoredUnexpectedNode,
                   korr::String("Unrecognised type: ") + child->name());
            continue;
        }
        const korr::String name = attributeOf(*child, "name");
        if (name.empty()) {
            report(reporter, ErrorCode::RequiredObject,
                   korr::String("Name not specified for object: ") + child->name());
            continue;
        }
        Dimensions dims;
        const korr::String dimsText = attributeOf(*child, "dims");
        if (!dimsText.empty() && !parseDims(dimsText, limit, dims)) {
            report(
                reporter, ErrorCode::Syntax,
                korr::String(korr::translate("%0: invalid dims \"%1\"")).arg(name).arg(dimsText));
            continue;
        }
        // A second element with the same kind and name replaces the Item made from the first.
        ItemPtr item = createItem(kind, name);
        item->units = korr::units::UnitRef::fromScriptId(attributeOf(*child, "units"));
        const korr::String alt = attributeOf(*child, "alt");
        if (!alt.empty()) {
            const std::wstring w(alt.wc_str(), alt.length());
            std::size_t start = 0;
            for (;;) {
                const std::size_t semi = w.find(L';', start);
                // For the last name semi is npos, and the resulting large count makes substr run
                // to the end. "a;b" gives "a" from 0 to 1 and then "b" from 2 on.
                item->alternatives.push_back(korr::String(w.substr(start, semi - start)));
                if (semi == std::wstring::npos)
                    break;
                start = semi + 1;
            }
        }
        // Has to precede parseValuesText, which takes the number and place of the values from
        // dims.
        item->dims = dims;
        // A failed parse is reported, but the Item stays with the values read before the error. A
        // missing values element reads as an empty text and is no error.
        if (!item->parseValuesText(textOf(child->findChild(korr::String("values")))))
            report(reporter, ErrorCode::UnexpectedSymbol,
                   korr::String(korr::translate("%0: values: ';' expected")).arg(name));
        KindEntry& entry = objects_[kind];
        // Makes the Item reachable for findItem under its former names, as addObject does for
        // captured objects.
        for (const korr::String& alternative : item->alternatives)
            entry.alternativeNames[alternative] = item;
    }
}

} // namespace vellora
