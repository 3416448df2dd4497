/*
 * Keeps named values, resolves step texts against them and holds ports by number. expandMacros
 * passes the inside of a $(...) to variable; lookup sends names starting with "@" to evaluateAt,
 * which calls lookup again for its argument one level deeper. names_ repeats the keys of values_
 * in lessUtf16 order for access by index, so both have to change together. Serial device names
 * live among the variables, while the port objects and their settings sit in serialPorts_.
 */
#include "app/sequencer/SequencerEnv.h"

#include "app/sequencer/SeqController.h"
#include "app/sequencer/SeqPortProperties.h"
#include "app/sequencer/SequencerModel.h"
#include "core/foundation/base/StringToNumber.h"
#include "core/ports/CanPort.h"
#include "core/ports/SerialPortAsync.h"

#include <algorithm>
#include <stdexcept>

namespace txcore {

using korr::String;
using korr::Variant;

namespace {

// The UTF-16 code unit at position `half` of a character: the character
// itself inside the BMP, else its high (0) or low (1) surrogate.
unsigned unitOf(wchar_t c, int half)
{
    // For example U+1F600 leaves 0xF600 after subtracting 0x10000; its upper bits 0x3D give 0xD83D
    // and its lower ten bits 0x200 give 0xDE00.
    const auto v = static_cast<std::uint32_t>(c);
    if (v < 0x10000)
        return v;
    const std::uint32_t u = v - 0x10000;
    return half == 0 ? 0xD800 + (u >> 10) : 0xDC00 + (u & 0x3FF);
}

// Counts a character beyond the BMP as two, so the size of a text doesn't depend on how wide
// wchar_t is.
std::size_t utf16Length(const String& text)
{
    std::size_t n = 0;
    for (wchar_t c : text)
        n += static_cast<std::uint32_t>(c) >= 0x10000 ? 2 : 1;
    return n;
}

// Shared by parseBytes and checkReply, so formats and masks split into tokens at the same
// characters.
bool isByteSeparator(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

std::runtime_error error(const char* text, const String& argument)
{
    // Translates before filling in %0, because the translation is looked up by the text with its
    // placeholder.
    return std::runtime_error(String(korr::translate(text)).arg(argument).str().toUtf8());
}

const wchar_t kHex[] = L"0123456789ABCDEF";

// Two digits per byte without prefix or separator: the bytes 0A FF give "0AFF".
String hexBytes(const std::uint8_t* bytes, std::size_t count)
{
    String out;
    for (std::size_t i = 0; i < count; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

// The width is in bytes, so the number is padded to twice as many digits: 10 with width 4 gives
// "0x0000000A". Bits above the width are dropped.
String hexNumber(std::uint64_t value, int width)
{
    String out(L"0x");
    for (int i = width * 2 - 1; i >= 0; --i)
        out += kHex[(value >> (i * 4)) & 0xF];
    return out;
}

String twoHex(unsigned value)
{
    String out;
    out += kHex[(value >> 4) & 0xF];
    out += kHex[value & 0xF];
    return out;
}

String serialNameVariable(int n)
{
    return String(L"env.ports.serial%0.name").arg(n).str();
}

} // namespace

// Comparing wchar_t values directly would differ where they hold whole characters: U+1F600 is
// greater than U+FF21 as a character, but its first unit 0xD83D is less than 0xFF21, so it sorts
// first here. names_ is searched with this order and must also be filled with it.
bool lessUtf16(const String& a, const String& b)
{
    const std::size_t n = std::min(a.length(), b.length());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        for (int half = 0; half < 2; ++half) {
            const unsigned ua = unitOf(a[i], half), ub = unitOf(b[i], half);
            if (ua != ub)
                return ua < ub;
        }
        // One is a BMP character equal to the other's high surrogate: the
        // shorter unit sequence sorts first.
        return static_cast<std::uint32_t>(a[i]) < 0x10000;
    }
    // One text is a prefix of the other, or they are equal; equal texts give false, as a strict
    // order requires.
    return a.length() < b.length();
}

// Defined here because destroying the unique_ptr to SeqPortServices needs the complete type, which
// the header only declares.
SequencerEnv::SequencerEnv() = default;
SequencerEnv::~SequencerEnv() = default;

void SequencerEnv::setOwner(wxWindow* window, std::function<IViewSession*()> session)
{
    ownerWindow_ = window;
    ownerSession_ = std::move(session);
}

bool SequencerEnv::hasVariable(const String& name)
{
    // Looks at stored names only; a function expression isn't evaluated.
    return values_.count(name) != 0;
}

Variant SequencerEnv::variable(const String& name)
{
    return lookup(name, false, 0);
}

Variant SequencerEnv::checkedVariable(const String& name)
{
    return lookup(name, true, 0);
}

// The strict flag decides only whether an empty or missing name throws or gives an empty Variant.
// Errors in a function expression throw either way.
Variant SequencerEnv::lookup(const String& name, bool strict, int depth)
{
    if (name.empty()) {
        if (strict)
            throw std::runtime_error(
                korr::translate("Cannot access empty variable names").toUtf8());
        return Variant();
    }
    // Tested before the map, so a name starting with "@" is evaluated even if a value is stored
    // under it.
    if (name[0] == L'@')
        return evaluateAt(name, strict, depth);
    const auto it = values_.find(name);
    if (it != values_.end())
        return it->second;
    if (strict)
        throw error("Variable '%0' does not exist", name);
    return Variant();
}

void SequencerEnv::setVariable(const String& name, const Variant& value)
{
    // lower_bound finds the first name not less than this one, which is either the name itself or
    // the place where it keeps names_ sorted.
    const auto at = std::lower_bound(names_.begin(), names_.end(), name, lessUtf16);
    if (at == names_.end() || *at != name)
        names_.insert(at, name);
    Variant& stored = values_[name];
    // variableChanged is raised only for a different value, after both containers are up to date,
    // so a handler reads the new value. variablesChanged follows on each call, even when nothing
    // differs.
    if (stored != value) {
        stored = value;
        variableChanged(name, value);
    }
    variablesChanged();
}

void SequencerEnv::unsetVariable(const String& name)
{
    // Removing an unknown name changes nothing, yet variablesChanged is still raised.
    const auto at = std::lower_bound(names_.begin(), names_.end(), name, lessUtf16);
    if (at != names_.end() && *at == name)
        names_.erase(at);
    values_.erase(name);
    variablesChanged();
}

String SequencerEnv::variableName(int i) const
{
    if (i < 0 || i >= variableCount())
        return String();
    return names_[static_cast<std::size_t>(i)];
}

void SequencerEnv::trace(const String& text)
{
    traced(text, true);
}

void SequencerEnv::clearTrace()
{
    traceCleared();
}

int SequencerEnv::countItemsNamed(const String& name)
{
    return model_ ? static_cast<int>(model_->selectItemsByName(name).size()) : 0;
}

void SequencerEnv::setGotoTarget(const String& name)
{
    // Without a model or a controller the request is dropped.
    if (model_ && model_->controller())
        model_->controller()->gotoItem(name, nullptr);
}

// Replaces each $(name) by the text of its variable; inserted text isn't scanned again for macros.
// The ok pointer is written without a test, so it must not be null. A "$" at the very end or an
// unclosed parenthesis clears ok and returns an empty text.
String SequencerEnv::expandMacros(const String& text, bool* ok)
{
    if (text.find(L'$') == String::npos) {
        *ok = true;
        return text;
    }
    String out;
    const std::size_t n = text.length();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = text[i];
        if (c != L'$') {
            out += c;
            continue;
        }
        if (i + 1 == n) {
            *ok = false;
            return String();
        }
        if (text[i + 1] != L'(')
            continue;
        const std::size_t start = i + 2;
        std::size_t j = start;
        // Counts parentheses so that a function expression stays whole: in "$(@size(a))" the level
        // rises to 2 at the inner "(", and the scan ends at the last ")", leaving "@size(a)".
        int level = 1;
        for (; j < n; ++j) {
            if (text[j] == L'(')
                ++level;
            else if (text[j] == L')' && --level == 0)
                break;
        }
        if (j >= n) {
            *ok = false;
            return String();
        }
        out += variable(text.mid(start, static_cast<std::ptrdiff_t>(j - start))).toString();
        // Continues after the closing parenthesis.
        i = j;
    }
    *ok = true;
    return out;
}

unsigned int SequencerEnv::toUInt(const String& text, bool* ok)
{
    const String expanded = expandMacros(text, ok);
    // Covers two cases that only ok tells apart: a failed expansion left it false, while a text
    // that is empty or expands to nothing left it true and counts as 0.
    if (expanded.empty())
        return 0;
    String digits;
    const int base = korr::detectNumberBase(expanded, &digits);
    if (base == 0) {
        *ok = false;
        return 0;
    }
    return digits.toUInt(ok, base);
}

Variant SequencerEnv::evaluateFunction(const String& expression, bool strict)
{
    return evaluateAt(expression, strict, 0);
}

Variant SequencerEnv::evaluateAt(const String& expression, bool strict, int depth)
{
    // The outermost expression has depth 0, so 16 levels are evaluated and the 17th throws, which
    // bounds the recursion with lookup.
    if (depth >= kMaxFunctionDepth)
        throw error("Function expressions nested too deeply in '%0'", expression);
    const std::size_t open = expression.find(L'(');
    if (open == String::npos)
        throw error("Syntax error, expected opening parenthesis in function expression '%0'",
                    expression);
    // Takes the last parenthesis, so "@size(@hexstr(x))" gives the argument "@hexstr(x)". Text
    // after it is ignored.
    const std::size_t close = expression.rfind(L')');
    if (close == String::npos || close < open)
        throw error("Syntax error, expected closing parenthesis in function expression '%0'",
                    expression);
    // Skips the first character as the "@"; lookup has checked it, while evaluateFunction passes
    // its text on unchecked.
    const String name = expression.mid(1, static_cast<std::ptrdiff_t>(open - 1)).trimmed();
    const String argument =
        expression.mid(open + 1, static_cast<std::ptrdiff_t>(close - open - 1)).trimmed();
    // Checked before the argument is resolved, so an unknown function is reported ahead of any
    // error inside its argument.
    const bool known = name == L"size" || name == L"hexstr";
    if (!known)
        throw error("Undefined function '%0'", name);
    const Variant value = lookup(argument, strict, depth + 1);
    using Kind = Variant::Kind;
    // Wide texts count UTF-16 units, narrow texts and byte arrays count bytes: "é" has size 1 as
    // String and 2 as Utf8String. Other kinds count the units of their text form.
    if (name == L"size") {
        std::size_t size = 0;
        switch (value.kind()) {
        case Kind::String:
            size = utf16Length(value.toString());
            break;
        case Kind::Utf8String: {
            std::string utf8;
            value.toStdString(utf8);
            size = utf8.size();
            break;
        }
        case Kind::Bytes: {
            std::string bytes;
            value.toStdString(bytes);
            size = bytes.size();
            break;
        }
        default:
            size = utf16Length(value.toString());
        }
        return Variant(static_cast<unsigned int>(size));
    }
    switch (value.kind()) {
    case Kind::Bytes:
    case Kind::Utf8String: {
        // Narrow texts are their bytes: the same digits a byte array of
        // them gives.
        std::string bytes;
        value.toStdString(bytes);
        return Variant(hexBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    case Kind::String: {
        // Converted to UTF-8 first, so "é" gives "C3A9" whether it is stored wide or narrow.
        const std::string utf8 = value.toString().toUtf8();
        return Variant(hexBytes(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
    }
    case Kind::Bool:
        return Variant(hexNumber(value.toBool() ? 1 : 0, 1));
    case Kind::Int32:
    case Kind::UInt32:
        // The 32-bit cast makes a negative number show its two's complement: -1 gives
        // "0xFFFFFFFF".
        return Variant(hexNumber(static_cast<std::uint32_t>(value.toInt64()), 4));
    case Kind::Int64:
    case Kind::UInt64:
        return Variant(hexNumber(value.toUInt64(), 8));
    default:
        return Variant(value.toString());
    }
}

int SequencerEnv::hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads tokens of one or two hex digits: "1 2A ff" gives 01, 2A, FF. An empty result comes from a
// failure as well as from a format without digits, so only the error text tells them apart.
std::vector<std::uint8_t> SequencerEnv::parseBytes(const String& format, String* error)
{
    if (error)
        error->clear();
    std::vector<std::uint8_t> bytes;
    int digits = 0;
    unsigned value = 0;
    auto fail = [&](const char* text) {
        if (error)
            *error = korr::translate(text);
        return std::vector<std::uint8_t>();
    };
    for (wchar_t c : format) {
        if (isByteSeparator(c)) {
            if (digits > 0)
                bytes.push_back(static_cast<std::uint8_t>(value));
            digits = 0;
            value = 0;
            continue;
        }
        const int d = hexDigit(c);
        if (d < 0)
            return fail("Invalid byte format string (invalid hex character).");
        // The limit of two digits keeps value at 0xFF or below, so the casts to a byte lose
        // nothing.
        if (++digits > 2)
            return fail("Invalid byte format string (too many consecutive digits).");
        value = value * 16 + static_cast<unsigned>(d);
    }
    // The last token has no separator after it to store its byte.
    if (digits > 0)
        bytes.push_back(static_cast<std::uint8_t>(value));
    return bytes;
}

bool SequencerEnv::checkReply(const String& mask, const std::vector<std::uint8_t>& reply,
                              String* error)
{
    // An empty reply fails even against an empty mask, and leaves the error text untouched.
    if (reply.empty())
        return false;
    if (mask.empty())
        return true;
    auto fail = [&](const String& text) {
        if (error)
            *error = text;
        return false;
    };
    std::size_t position = 0;
    int digits = 0;
    unsigned value = 0;
    bool wildcard = false;
    // A token with a digit or a "?" stands for one reply byte; a token made
    // only of "?" is a wildcard byte, like the digits it stands in for.
    auto closeToken = [&](bool atEnd) -> bool {
        // Repeated separators close an empty token, which uses up no reply byte.
        if (digits == 0 && !wildcard)
            return true;
        if (position >= reply.size())
            return fail(String(korr::translate("Reply too short: byte %0 missing."))
                            .arg(static_cast<unsigned>(position))
                            .str());
        const unsigned got = reply[position];
        if (!wildcard && got != value) {
            const char* text = atEnd ? "Unexpected value in byte %0.  was %1, expected %2"
                                     : "Unexpected value in byte %0.  Was %1, expected %2";
            return fail(String(korr::translate(text))
                            .arg(static_cast<unsigned>(position))
                            .arg(twoHex(got))
                            .arg(twoHex(value))
                            .str());
        }
        ++position;
        return true;
    };
    for (wchar_t c : mask) {
        if (isByteSeparator(c)) {
            if (!closeToken(false))
                return false;
            digits = 0;
            value = 0;
            wildcard = false;
            continue;
        }
        if (c == L'?') {
            wildcard = true;
            continue;
        }
        const int d = hexDigit(c);
        if (d < 0)
            return fail(korr::translate("Invalid byte format string (invalid hex character)."));
        if (++digits > 2)
            return fail(
                korr::translate("Invalid byte format string (too many consecutive digits)."));
        value = value * 16 + static_cast<unsigned>(d);
    }
    return closeToken(true);
}

String SequencerEnv::serialPortName(int n)
{
    const auto it = values_.find(serialNameVariable(n));
    return it == values_.end() ? String() : it->second.toString();
}

void SequencerEnv::setSerialPortName(int n, const String& device)
{
    // Returning early for the same name keeps an open port open; a new name closes the port of the
    // old device.
    if (device == serialPortName(n))
        return;
    setVariable(serialNameVariable(n), Variant(device));
    closeSerialPort(n);
}

std::shared_ptr<korr::SerialPortAsync> SequencerEnv::serialPort(int n)
{
    SerialEntry& entry = serialPorts_[n];
    // A port that isn't open is dropped and replaced, so a caller has to open the one it gets
    // before the next call for this number. Other holders of the old port keep it alive.
    if (entry.port && !entry.port->isOpen())
        entry.port.reset();
    if (entry.port)
        return entry.port;
    if (serialPortName(n).empty())
        return {};
    entry.port = std::make_shared<korr::SerialPortAsync>();
    return entry.port;
}

void SequencerEnv::setSerialSettings(int n, const korr::SerialPortBase::Settings& s)
{
    SerialEntry& entry = serialPorts_[n];
    entry.settings = s;
    if (entry.port)
        entry.port->setSettings(entry.settings);
}

korr::SerialPortBase::Settings& SequencerEnv::serialSettings(int n)
{
    // The reference stays valid because entries are never erased from the map. Changes made
    // through it don't reach an existing port; setSerialSettings passes them on.
    return serialPorts_[n].settings;
}

void SequencerEnv::closeSerialPort(int n)
{
    SerialEntry& entry = serialPorts_[n];
    if (entry.port)
        entry.port->close();
}

korr::RefCountedGuardedPtr<korr::CanPort> SequencerEnv::canPort(int id)
{
    // Asking for an unknown id adds an entry with a default-constructed pointer.
    return canPorts_[id];
}

void SequencerEnv::setCanPort(int id, korr::RefCountedGuardedPtr<korr::CanPort> port)
{
    canPorts_[id] = std::move(port);
}

SeqPortServices& SequencerEnv::portServices()
{
    if (portServices_)
        return *portServices_;
    // Made on first use and then kept, so later calls return the same object until other services
    // are set.
    if (!defaultPortServices_)
        defaultPortServices_ = std::make_unique<SeqPortServices>();
    return *defaultPortServices_;
}

std::shared_ptr<korr::CaptureSink> SequencerEnv::commsMonitor()
{
    return portServices().commsMonitor();
}

} // namespace txcore
