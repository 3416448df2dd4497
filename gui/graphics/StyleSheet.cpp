/*
 * Stores style texts by key, reads lengths out of them and carries them to and from JSON. The
 * setters go through setText, except that setProperty erases on an empty text; setText compares,
 * stores, reads the number and then emits changed. Lookup with find climbs the parent sheets,
 * which setParent keeps free of loops. Only the texts are saved: fromJson reads numbers and units
 * from them again, and serialize wraps both directions in a version-0 archive text.
 */
#include "gui/graphics/StyleSheet.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "core/foundation/json/JsonValue.h"

#include <algorithm>

namespace korr::gui::wx {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool endsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

} // namespace

// Searches from the end for the last character that can belong to a number and cuts behind it. "
// 1.5 em " is trimmed to "1.5 em", cut after the "5", and gives 1.5 and "em". A text such as "px"
// leaves no digits and fails. The value is written only at the end, once both parts are accepted.
bool readStyleLength(std::string_view text, StyleValue& value)
{
    const std::string_view t = trimmed(text);
    std::size_t split = t.size();
    while (split > 0 && !endsNumber(t[split - 1]))
        --split;
    const std::string_view digits = trimmed(t.substr(0, split));
    const std::string_view suffix = trimmed(t.substr(split));
    if (digits.empty())
        return false;
    bool ok = false;
    const double number = String::fromUtf8(digits).toDouble(&ok);
    if (!ok)
        return false;
    // Starts from the unit already in the value, so "14" read over an earlier "12px" gives 14
    // pixels.
    StyleUnit unit = value.unit;
    if (!suffix.empty()) {
        static const struct
        {
            std::string_view text;
            StyleUnit unit;
        } suffixes[] = {
            {"dp", StyleUnit::Dp},     {"px", StyleUnit::Px},     {"ch", StyleUnit::Ch},
            {"em", StyleUnit::Em},     {"rem", StyleUnit::Rem},   {"vw", StyleUnit::Vw},
            {"vh", StyleUnit::Vh},     {"vmax", StyleUnit::Vmax}, {"vmin", StyleUnit::Vmin},
            {"%", StyleUnit::Percent},
        };
        // The whole suffix must match, including its case: "rem" is not taken for "em", and "12PX"
        // is refused.
        const auto it = std::find_if(std::begin(suffixes), std::end(suffixes),
                                     [&](const auto& s) { return s.text == suffix; });
        if (it == std::end(suffixes))
            return false;
        unit = it->unit;
    }
    value.number = number;
    value.unit = unit;
    return true;
}

StyleSheet::~StyleSheet() = default;

bool StyleSheet::setParent(const StyleSheet* parent)
{
    // The walk begins at the new parent itself, so a sheet cannot become its own parent. A null
    // parent skips the loop and detaches the sheet.
    for (const StyleSheet* sheet = parent; sheet; sheet = sheet->parent())
        if (sheet == this)
            return false;
    parent_ = parent;
    return true;
}

const StyleValue* StyleSheet::find(const StyleKey* key) const
{
    for (const StyleSheet* sheet = this; sheet; sheet = sheet->parent()) {
        const StyleValue* v = sheet->findLocal(key);
        // An entry with an empty text does not end the search, so a key that was reset shows the
        // parent's value again.
        if (v && !v->text.empty())
            return v;
    }
    return nullptr;
}

const StyleValue* StyleSheet::findLocal(const StyleKey* key) const
{
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

bool StyleSheet::isUnset(const StyleKey* key) const
{
    const StyleValue* v = findLocal(key);
    return !v || v->text.empty();
}

bool StyleSheet::setProperty(std::string_view name, std::string_view text)
{
    const StyleKey* key = findStyleKey(name);
    if (!key)
        return false;
    if (text.empty()) {
        // Erasing differs from reset, which keeps an empty entry; both count as unset in isUnset.
        // Without an entry to erase there is no change and no signal.
        if (entries_.erase(key) == 0)
            return false;
        changed();
        return true;
    }
    return setText(key, text);
}

bool StyleSheet::setText(const StyleKey* key, std::string_view text)
{
    if (!key)
        return false;
    StyleValue& v = entries_[key];
    // Compared before anything is written, so setting the same text twice emits changed once.
    if (v.text == text)
        return false;
    v.text.assign(text);
    // The unit left from the previous text is still in v here and serves a new text without a
    // suffix. For plain text keys the number is not read at all.
    v.numeric = key->parsesNumber() && readStyleLength(v.text, v);
    // Emitted last, so that listeners find the text, number and unit already updated.
    changed();
    return true;
}

bool StyleSheet::reset(const StyleKey* key)
{
    return setText(key, std::string_view());
}

bool StyleSheet::set(std::string_view name, std::string_view value)
{
    return setText(findStyleKey(name), value);
}

void StyleSheet::serialize(Archive& archive)
{
    if (!archive.loading() && entries_.empty())
        return;
    struct VersionZero
    {
        Archive& archive;
        std::int32_t saved;
        explicit VersionZero(Archive& a) : archive(a), saved(a.version()) { a.setVersion(0); }
        ~VersionZero() { archive.setVersion(saved); }
    } version(archive);
    std::string text;
    if (archive.loading()) {
        archive.readUtf8(text);
        fromJson(text);
    } else {
        // At version 0 a text archive writes the text as it is, markup and
        // all: a "<" or "&" in a value would break the file around it. In
        // the JSON text those characters occur only inside strings, where
        // their escapes read back as the same characters.
        for (char c : toJson()) {
            switch (c) {
            case '<':
                text += "\\u003c";
                break;
            case '>':
                text += "\\u003e";
                break;
            case '&':
                text += "\\u0026";
                break;
            default:
                text += c;
            }
        }
        archive.writeUtf8(text);
    }
}

std::string StyleSheet::toJson() const
{
    JsonValue::Members members;
    members.reserve(entries_.size());
    // A number or unit kept from an earlier text is not written and so does not survive a save and
    // load.
    for (const auto& [key, value] : entries_)
        members.push_back(JsonMember{key->name, JsonValue(value.text)});
    // By name: the map's order depends on how the sheet was filled, and a
    // layout read and written again must give the same text.
    std::sort(members.begin(), members.end(),
              [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
    return toJsonText(members, false);
}

void StyleSheet::fromJson(std::string_view text)
{
    // Cleared before parsing, so a text that fails to parse leaves an empty sheet. A blank text
    // gives an empty sheet without an error.
    entries_.clear();
    if (trimmed(text).empty())
        return;
    JsonValue::Members members;
    const parsers::ParseError error = JsonValue::parseObject(text, members);
    if (error.code != parsers::ErrorCode::None)
        throw Exception(String::fromUtf8(error.message));
    for (const JsonMember& m : members) {
        if (!m.value.isString())
            throw Exception(String("Expected a value"));
        // Registers unknown names instead of dropping them as set does. They become plain text
        // keys, so toJson writes them back.
        const StyleKey* key = registerStyleKey(m.key);
        if (!key)
            continue; // an empty member name names no key
        StyleValue& v = entries_[key];
        // Starts from a fresh value with no unit, so "14" loads as 14 with StyleUnit::None.
        v = StyleValue{m.value.string()};
        v.numeric = key->parsesNumber() && readStyleLength(v.text, v);
    }
}

} // namespace korr::gui::wx
