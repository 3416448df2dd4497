/*
 * Pulls tokens from parser_ and fills the extension object ext_ with the records, filters and
 * includes they describe. readRoot walks the keys of the outermost object, rootKey picks a handler
 * from a table, and the handler has build turn one value at a time into a Node tree. The value
 * rules (scalar, object, readList and the read functions) then copy that tree into records through
 * tables of keys and members. A syntax error becomes a Broken node inside the tree, so what stands
 * before it is still stored and the error is raised when reading reaches it. After an error
 * stopped_ is set, and the value rules do nothing more.
 */
#include "ecu/objects/extensions/EcuDefExtensionReader.h"

#include "core/foundation/base/Exception.h"
#include "ecu/objects/extensions/NamePattern.h"

#include <re2/re2.h>

#include <charconv>
#include <cmath>
#include <type_traits>

// A template's id compiles to an RE2 pattern (why RE2, not std::regex: see
// EcuDefExtension.cpp, which matches with it).

namespace vellora {

namespace ecu_def_extension_reader_detail {

std::string translated(const char* text)
{
    return korr::translate(korr::String(text)).toUtf8();
}

// A number literal of the dialect: decimal, or an integer with a 0x, 0b or
// 0o prefix, with an optional sign. Anything else is not a number (NaN).
double numberFromText(std::string_view text)
{
    const double nan = std::nan("");
    if (text.empty())
        return nan;
    bool negative = false;
    // The sign comes off first so that the prefix test sees the leading zero: "-0x10" becomes
    // "0x10", reads 16 and is negated at the end. It also lets "+5" through, as std::from_chars
    // refuses a leading plus.
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return nan;
    int base = 10;
    // At least one character must follow the prefix. A bare "0x" stays decimal, where the
    // conversion halts at the x and the result is NaN.
    if (text.size() > 2 && text[0] == '0') {
        // Setting bit 0x20 folds capitals to small letters, so 0X1F and 0x1F read alike. Decimal
        // digits already have that bit, and "017" therefore stays decimal and reads 17.
        const char p = static_cast<char>(text[1] | 0x20);
        base = p == 'x' ? 16 : p == 'b' ? 2 : p == 'o' ? 8 : 10;
        if (base != 10)
            text.remove_prefix(2);
    }
    double value = 0.0;
    if (base != 10) {
        for (const char c : text) {
            const int d = korr::parsers::hexValue(static_cast<unsigned char>(c));
            // A digit must also fit the base: 0b12 and 0o8 are refused although 2 and 8 are valid
            // hex digits.
            if (d < 0 || d >= base)
                return nan;
            // The sum is kept in a double, so a long literal loses low digits instead of wrapping
            // round. For 0b101 the value runs 1, 2, 5.
            value = value * base + d;
        }
    } else {
        // The conversion must use up the whole text. "12 V" parses as 12 but ends early, so it
        // counts as no number.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size()) {
            // from_chars refuses values beyond the double range; they are
            // infinite, as a C conversion gives them.
            if (ec == std::errc::result_out_of_range && end == text.data() + text.size())
                value = HUGE_VAL;
            else
                return nan;
        }
    }
    return negative ? -value : value;
}

// Integers of extension files are doubles truncated toward zero and kept to
// 32 bits: a value in the signed 64-bit range keeps its low 32 bits (two's
// complement, so 0xFFFFFFFF reads -1); not-a-number, the infinities and
// values beyond that range read 0.
std::int32_t extensionInteger(double value)
{
    // The test is written as a negated range because comparisons with NaN are false, which sends
    // NaN to 0 too. Casting a double outside the 64-bit range would be undefined behaviour, so
    // this has to come before the cast.
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    // The cast drops the fraction, so -3.7 gives -3. The unsigned steps then cut off the high
    // bits: 4294967301 is 2^32 + 5 and becomes 5.
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

// "#RRGGBB" (opaque) or "#AARRGGBB"; any other form stays opaque black. Red
// goes to the low byte, alpha to the top.
std::uint32_t colourFromText(const std::string& text)
{
    std::uint32_t colour = 0xFF000000u;
    const bool form = text.size() == 7 || text.size() == 9;
    bool digits = form && text[0] == '#';
    std::uint32_t value = 0;
    // The loop starts behind the '#' and ends at the first character that is no hex digit. The
    // partial value is then ignored and the opaque black from above is returned.
    for (std::size_t i = 1; digits && i < text.size(); ++i) {
        const int d = korr::parsers::hexValue(static_cast<unsigned char>(text[i]));
        if (d < 0)
            digits = false;
        value = value * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    if (digits) {
        // Six digits carry no alpha, so it is set to 0xFF here. "#FF8000" gives r = FF, g = 80, b
        // = 00 and packs to 0xFF0080FF.
        const std::uint32_t a = text.size() == 9 ? value >> 24 : 0xFFu;
        const std::uint32_t r = (value >> 16) & 0xFF;
        const std::uint32_t g = (value >> 8) & 0xFF;
        const std::uint32_t b = value & 0xFF;
        colour = r | (g << 8) | (b << 16) | (a << 24);
    }
    return colour;
}

// A list of records merged by id, and a list of records appended.
template <class T>
inline constexpr bool kIsMergedList = false;
// A vector of shared pointers satisfies kIsList below as well, so code that tells the two apart
// must ask for kIsMergedList first.
template <class T>
inline constexpr bool kIsMergedList<std::vector<std::shared_ptr<T>>> = true;
template <class T>
inline constexpr bool kIsList = false;
template <class T>
inline constexpr bool kIsList<std::vector<T>> = true;

} // namespace ecu_def_extension_reader_detail

namespace edxr = ecu_def_extension_reader_detail;

// ---------------------------------------------------------------------------
// The value tree and the value rules.
// ---------------------------------------------------------------------------
void EcuDefExtensionReader::breakAt(Node& node, Symbol wanted)
{
    // Takes a snapshot of the token at which parsing failed, because the error is raised later,
    // when a reader arrives at this node. The key of the node is left alone, so a broken member
    // keeps its name.
    node.kind = Node::Broken;
    node.wanted = wanted;
    // A parser that is already off makes fail stop the reader without raising a further message.
    node.reported = parser_.isOff();
    node.symbol = parser_.currentSymbol();
    node.text = std::string(parser_.tokenText(parser_.currentToken()));
    node.span = parser_.currentToken().span;
    // The parts collected so far are dropped, which makes a Broken node a leaf.
    node.children.clear();
    // The copy covers breaks that no reader visits, for example inside the value of an unknown
    // key. finishBroken raises it in that case.
    pendingBroken_ = node;
}

// Recursive descent over one value. False means a Broken node was placed at the point of failure;
// every level above then returns at once without taking more tokens, and the siblings already
// built stay in the tree. For an object with a good "id" followed by a damaged "pos", the id can
// still be read.
bool EcuDefExtensionReader::build(Node& node)
{
    if (parser_.isOff()) {
        breakAt(node, Symbol::Value);
        return false;
    }
    if (parser_.acceptBeginObject()) {
        node.kind = Node::Object;
        node.span = parser_.acceptedToken().span;
        for (;;) {
            if (parser_.isOff()) {
                breakAt(node.children.emplace_back(), Symbol::Key);
                return false;
            }
            if (parser_.acceptKey()) {
                // The reference stays valid during the recursion, since build(child) adds only to
                // the children of child and not to this vector.
                Node& child = node.children.emplace_back();
                child.key = std::string(parser_.tokenText(parser_.acceptedToken()));
                if (!build(child))
                    return false;
                continue;
            }
            // A closing brace counts only if the parser is still on afterwards. Otherwise the
            // object is marked as broken, although its end was accepted.
            if (parser_.endObject() && !parser_.isOff())
                return true;
            breakAt(node.children.emplace_back(), Symbol::Key);
            return false;
        }
    }
    if (parser_.acceptBeginArray()) {
        node.kind = Node::Array;
        node.span = parser_.acceptedToken().span;
        for (;;) {
            // The end is tested before an element is read, so an empty array yields a node without
            // children. A failure needs no breakAt here, because build marks the new child itself.
            if (!parser_.isOff() && parser_.endArray() && !parser_.isOff())
                return true;
            if (!build(node.children.emplace_back()))
                return false;
        }
    }
    if (parser_.acceptValue()) {
        node.kind = Node::Scalar;
        // The symbol is kept next to the text because the value rules depend on it: the number 1
        // is a true flag, while the text "1" is a false one.
        node.symbol = parser_.acceptedSymbol();
        node.text = std::string(parser_.tokenText(parser_.acceptedToken()));
        node.span = parser_.acceptedToken().span;
        return true;
    }
    breakAt(node, Symbol::Value);
    return false;
}

void EcuDefExtensionReader::finishBroken()
{
    // stopped_ shows that an error was already raised, usually this same break when a reader met
    // it, so it is not raised twice. The copy is dropped in either case, so that it cannot be
    // blamed on a later value.
    if (pendingBroken_ && !stopped_)
        fail(*pendingBroken_);
    pendingBroken_.reset();
}

void EcuDefExtensionReader::raise(ErrorCode code, const std::string& message,
                                  const korr::parsers::SourceView& span)
{
    // Raising an error ends the reading: loops and value rules test stopped_ and return, so the
    // first error is the one that gets raised.
    stopped_ = true;
    korr::parsers::Location location =
        span.first ? parser_.locationOf(span) : parser_.currentLocation();
    // A span without a start gives no place in the source; the parser's current position stands in
    // for it above.
    parser_.raise({code, std::move(location), message});
}

// The parser's own wording of an expected symbol, with the symbol's number as
// the code.
void EcuDefExtensionReader::expected(Symbol wanted, const Node& found)
{
    namespace jx = korr::parsers::lang_jsonx;
    std::string message;
    // Containers have no text of their own, so the opening bracket is quoted for them. A number
    // where an object is wanted gives the symbol's name, the number in quotes and then the name of
    // the opening brace as expected.
    std::string text = found.kind == Node::Scalar || found.kind == Node::Broken ? found.text
                       : found.kind == Node::Object                             ? "{"
                                                                                : "[";
    const Symbol symbol = found.kind == Node::Object  ? Symbol::BeginObject
                          : found.kind == Node::Array ? Symbol::BeginArray
                                                      : found.symbol;
    // With no text to quote, the message names just the wanted symbol.
    if (!text.empty()) {
        message = "Unexpected symbol: ";
        message += jx::symbolName(symbol);
        message += " \"" + text + "\". Expected ";
    } else {
        message = "Expected ";
    }
    message += jx::symbolName(wanted);
    raise(static_cast<ErrorCode>(wanted), message, found.span);
}

void EcuDefExtensionReader::fail(const Node& broken, ErrorCode code, const char* message)
{
    // The parser was already off when this node was made. The reader still has to stop, but no
    // message is added.
    if (broken.reported) {
        stopped_ = true;
        return;
    }
    // A caller's own message takes the place of the wording built from the symbol that breakAt
    // noted as wanted.
    if (message)
        raise(code, edxr::translated(message), broken.span);
    else
        expected(broken.wanted, broken);
}

// Gate for the single-value readers. False means there is nothing to read and the error, if any,
// has been raised, so callers just return and leave their target as it was.
bool EcuDefExtensionReader::scalar(const Node& n)
{
    if (stopped_)
        return false;
    if (n.kind == Node::Scalar)
        return true;
    if (n.kind == Node::Broken)
        fail(n);
    else
        expected(Symbol::Value, n);
    return false;
}

// The same gate for objects. Arrays and single values raise an error here; there is no conversion
// into an object.
bool EcuDefExtensionReader::object(const Node& n)
{
    if (stopped_)
        return false;
    if (n.kind == Node::Object)
        return true;
    if (n.kind == Node::Broken)
        fail(n);
    else
        expected(Symbol::BeginObject, n);
    return false;
}

bool EcuDefExtensionReader::readText(const Node& n, std::string& out)
{
    if (!scalar(n))
        return false;
    // Any single value will do, not just a quoted one: the number 12 gives the text "12", as it
    // was written in the file.
    out = n.text;
    return true;
}

bool EcuDefExtensionReader::readNumber(const Node& n, double& out)
{
    if (!scalar(n))
        return false;
    // Quoted numbers are accepted, so "0x10" reads 16. A text that is no number still counts as
    // read and gives NaN; false is returned only when the node is not a single value or the reader
    // has stopped.
    switch (n.symbol) {
    case Symbol::IntegerLiteral:
    case Symbol::DoubleLiteral:
    case Symbol::StringLiteral:
        out = edxr::numberFromText(n.text);
        break;
    case Symbol::True:
        out = 1.0;
        break;
    case Symbol::False:
    case Symbol::Null:
        out = 0.0;
        break;
    default:
        out = std::nan("");
        break;
    }
    return true;
}

bool EcuDefExtensionReader::readInt(const Node& n, std::int32_t& out)
{
    double value = 0.0;
    if (!readNumber(n, value))
        return false;
    // NaN becomes 0 here, so a text such as "abc" stores 0 and raises no error.
    out = edxr::extensionInteger(value);
    return true;
}

bool EcuDefExtensionReader::readOptInt(const Node& n, std::optional<std::int32_t>& out)
{
    if (!scalar(n))
        return false;
    // Null empties the member, which lets a later source take back a number set by an earlier one.
    // This has to be tested before readInt, which would read null as 0. Other unreadable values
    // store 0 rather than leaving the member empty.
    if (n.symbol == Symbol::Null) {
        out.reset();
        return true;
    }
    std::int32_t value = 0;
    if (!readInt(n, value))
        return false;
    out = value;
    return true;
}

bool EcuDefExtensionReader::readFlag(const Node& n, bool& out)
{
    if (!scalar(n))
        return false;
    // Stricter than readNumber: quoted texts fall to the default, so "1" and "true" both give
    // false. Among numbers, 0 is false and 0.5 is true.
    switch (n.symbol) {
    case Symbol::True:
        out = true;
        break;
    case Symbol::IntegerLiteral:
    case Symbol::DoubleLiteral: {
        const double value = edxr::numberFromText(n.text);
        out = value != 0.0 && !std::isnan(value);
        break;
    }
    default:
        out = false;
        break;
    }
    return true;
}

// A value that is not an array counts as a list of one, so a single record may be written without
// brackets. A lone Broken node goes to the callback too, whose own gate raises the error.
template <class F>
void EcuDefExtensionReader::readList(const Node& n, F each)
{
    if (stopped_)
        return;
    if (n.kind != Node::Array) {
        each(n);
        return;
    }
    for (const Node& item : n.children) {
        if (stopped_)
            return;
        // The elements in front of the break have already been handed over and stay stored; the
        // list ends here.
        if (item.kind == Node::Broken) {
            fail(item);
            return;
        }
        each(item);
    }
}

void EcuDefExtensionReader::readTexts(const Node& n, std::vector<std::string>& out)
{
    // Texts are appended as they come, with repeats kept and nothing cleared beforehand.
    readList(n, [&](const Node& item) {
        std::string text;
        if (readText(item, text))
            out.push_back(std::move(text));
    });
}

void EcuDefExtensionReader::readPair(const Node& n, double& first, double& second,
                                     const char* firstKey, const char* firstShort,
                                     const char* secondKey, const char* secondShort)
{
    if (stopped_)
        return;
    if (n.kind == Node::Broken) {
        fail(n);
        return;
    }
    // In the object form the keys may come in any order. A missing one leaves its number as it
    // was, so a later source can change just one of the two. The short key names may be null and
    // are then not compared.
    if (n.kind == Node::Object) {
        members(n, [&](const Node& m) {
            if (m.key == firstKey || (firstShort && m.key == firstShort))
                readNumber(m, first);
            else if (m.key == secondKey || (secondShort && m.key == secondShort))
                readNumber(m, second);
        });
        return;
    }
    if (n.kind != Node::Array) {
        expected(Symbol::ObjectOrArray, n);
        return;
    }
    std::size_t index = 0;
    for (const Node& item : n.children) {
        // Tested for every item, also those behind the second, so a syntax error in the surplus
        // part is still raised.
        if (item.kind == Node::Broken) {
            fail(item, static_cast<ErrorCode>(1000), "Expected value");
            return;
        }
        // The first two items are used and further ones passed over: [10, 20, 30] gives 10 and 20,
        // while [10] leaves the second number unchanged.
        if (index < 2) {
            // Quoted numbers are refused here, unlike in the object form, which goes through
            // readNumber. In [5, "7"] the 5 is already stored when the error is raised.
            if (item.kind != Node::Scalar ||
                (item.symbol != Symbol::IntegerLiteral && item.symbol != Symbol::DoubleLiteral)) {
                expected(Symbol::NumericLiteral, item);
                return;
            }
            (index == 0 ? first : second) = edxr::numberFromText(item.text);
        }
        ++index;
    }
}

void EcuDefExtensionReader::readExpression(const Node& n, EcuDefExtension::SourceExpression& out)
{
    // Text and location change together, so the location belongs to the text now held, even if an
    // earlier source had set another.
    if (readText(n, out.text))
        out.location = locationOf(n);
}

void EcuDefExtensionReader::readShape(const Node& n, EcuDefExtension::PinShape& out)
{
    std::string text;
    if (!readText(n, text))
        return;
    // An unknown shape name raises no error and keeps the shape the record had.
    if (const auto shape = EcuDefExtension::pinShapeFromText(text))
        out = *shape;
}

// Hands over the members in file order. A key that appears twice is handed over twice, so a single
// value is overwritten by the later one while a list of texts grows.
template <class F>
void EcuDefExtensionReader::members(const Node& n, F onKey)
{
    if (!object(n))
        return;
    for (const Node& m : n.children) {
        if (stopped_)
            return;
        // Has to come before the callback: a broken member can still carry its key and would
        // otherwise be taken for a normal one.
        if (m.kind == Node::Broken) {
            fail(m);
            return;
        }
        onKey(m);
    }
}

// The record to merge into must be known before any field is stored, so this looks ahead through
// the members and "id" may stand anywhere. The pointer refers into n and lives as long as that
// tree.
const EcuDefExtensionReader::Node* EcuDefExtensionReader::findId(const Node& n)
{
    if (!object(n))
        return nullptr;
    for (const Node& m : n.children) {
        // If the object breaks off before its id, the syntax error is raised rather than a missing
        // id, since the id might have followed.
        if (m.kind == Node::Broken) {
            fail(m);
            return nullptr;
        }
        if (m.key == "id")
            return &m;
    }
    raise(static_cast<ErrorCode>(3005), edxr::translated("\"id\" key not found in object"), n.span);
    return nullptr;
}

// ---------------------------------------------------------------------------
// The tables. A row names a key and how its value goes into the record; most
// rows name the member and read the value as the member's type says.
// ---------------------------------------------------------------------------
template <auto member>
void EcuDefExtensionReader::field(EcuDefExtensionReader& reader, const Node& value,
                                  typename MemberOf<decltype(member)>::Owner& record)
{
    using T = typename MemberOf<decltype(member)>::Type;
    // The reading rule is chosen at compile time from the member's type, and the order of the
    // branches matters. A vector of strings also satisfies kIsList, and so does a merged list, so
    // both are tested before the general list. A type that matches no branch needs a readRecord
    // overload.
    T& out = record.*member;
    if constexpr (std::is_same_v<T, std::string>) {
        reader.readText(value, out);
    } else if constexpr (std::is_same_v<T, double>) {
        reader.readNumber(value, out);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        reader.readInt(value, out);
    } else if constexpr (std::is_same_v<T, std::optional<std::int32_t>>) {
        reader.readOptInt(value, out);
    } else if constexpr (std::is_same_v<T, bool>) {
        reader.readFlag(value, out);
    } else if constexpr (std::is_same_v<T, EcuDefExtension::Point>) {
        reader.readPoint(value, out);
    } else if constexpr (std::is_same_v<T, EcuDefExtension::Size>) {
        reader.readSize(value, out);
    } else if constexpr (std::is_same_v<T, EcuDefExtension::SourceExpression>) {
        reader.readExpression(value, out);
    } else if constexpr (std::is_same_v<T, EcuDefExtension::PinShape>) {
        reader.readShape(value, out);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        // Texts add to those of earlier sources.
        reader.readTexts(value, out);
    } else if constexpr (edxr::kIsMergedList<T>) {
        // Elements merged by id.
        reader.readList(value, [&](const Node& item) { reader.readElement(item, out); });
    } else if constexpr (edxr::kIsList<T>) {
        // Records always appended, each once it was read whole.
        reader.readList(value, [&](const Node& item) {
            // The record is built apart and dropped if an error interrupts it. Merged elements
            // behave differently: they enter their list as soon as the id is known and keep what
            // was read up to the error.
            typename T::value_type element;
            reader.readRecord(item, element);
            if (!reader.stopped_)
                out.push_back(std::move(element));
        });
    } else {
        // A nested record.
        reader.readRecord(value, out);
    }
}

template <class Record>
void EcuDefExtensionReader::readFields(const Node& n, Record& record,
                                       std::span<const Field<Record>> table)
{
    // Keys without a row are skipped without an error, but their values were already parsed into
    // the tree, so they must be well formed.
    members(n, [&](const Node& m) {
        for (const Field<Record>& row : table)
            if (m.key == row.key) {
                row.read(*this, m, record);
                return;
            }
    });
}

// Finds the element of target with this id or appends a new one, and returns it for the caller to
// fill. When two sources name the same id, the second writes into the record of the first, and
// fields it does not mention keep their values. Null means the id could not be read and target is
// unchanged.
template <class T>
std::shared_ptr<T> EcuDefExtensionReader::mergeById(const Node& n,
                                                    std::vector<std::shared_ptr<T>>& target)
{
    const Node* idNode = findId(n);
    decltype(T::id) id{};
    if (!idNode)
        return nullptr;
    if constexpr (std::is_same_v<decltype(T::id), std::string>) {
        if (!readText(*idNode, id))
            return nullptr;
    } else {
        // Numeric ids are compared after conversion, so 12, "12" and 12.9 all name the same
        // element.
        if (!readInt(*idNode, id))
            return nullptr;
    }
    for (const auto& element : target)
        if (element->id == id)
            return element;
    auto element = std::make_shared<T>();
    element->id = id;
    // The vector and the caller share the element, so fields read afterwards show up in the list.
    target.push_back(element);
    return element;
}

template <class T>
void EcuDefExtensionReader::readElement(const Node& n, std::vector<std::shared_ptr<T>>& target)
{
    if (auto element = mergeById(n, target))
        readRecord(n, *element);
}

// ---------------------------------------------------------------------------
// The records.
// ---------------------------------------------------------------------------
void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::Connector& c)
{
    using R = EcuDefExtension::Connector;
    // Each row binds a key to an instance of field for one member. A new key needs just a row
    // here, provided field can handle the member's type.
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},   {"part", field<&R::part>}, {"comment", field<&R::comment>},
        {"pos", field<&R::pos>}, {"size", field<&R::size>}, {"sections", field<&R::sections>},
    };
    readFields<R>(n, c, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::ConnectorSection& s)
{
    using R = EcuDefExtension::ConnectorSection;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},
        {"pos", field<&R::pos>},
        {"pin_offset", field<&R::pinOffset>},
        {"size", field<&R::size>},
        {"comment", field<&R::comment>},
        {"pins", field<&R::pins>},
        {"diagram", field<&R::diagram>},
    };
    readFields<R>(n, s, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::Pin& p)
{
    using R = EcuDefExtension::Pin;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},
        {"func", field<&R::func>},
        {"dir",
         [](EcuDefExtensionReader& reader, const Node& value, R& pin) {
             std::string text;
             if (reader.readText(value, text))
                 pin.dir = EcuDefExtension::pinDirectionFromText(text);
         }},
        {"pwm", field<&R::pwm>},
        {"out_pin", field<&R::outPin>},
        {"swt", field<&R::swt>},
        {"a2d", field<&R::a2d>},
        {"timer", field<&R::timer>},
        // A number (ohms, < 0 a pull-down) or a text (a formula).
        {"pullup",
         [](EcuDefExtensionReader& reader, const Node& value, R& pin) {
             // A Broken node carries the symbol of the token that stopped the parser, so the kind
             // has to be checked before the symbol says anything about the value.
             if (value.kind == Node::Broken) {
                 reader.fail(value);
             } else if (value.kind == Node::Scalar && (value.symbol == Symbol::IntegerLiteral ||
                                                       value.symbol == Symbol::DoubleLiteral)) {
                 reader.readInt(value, pin.pullup);
             } else if (value.kind == Node::Scalar && value.symbol == Symbol::StringLiteral) {
                 // A quoted number stays a formula: "1000" goes to pullupExpr and is not
                 // converted. True, false, null and containers raise an error below.
                 pin.pullupExpr = value.text;
             } else {
                 reader.expected(Symbol::StringLiteralOrNumber, value);
             }
         }},
        {"mux", field<&R::mux>},
        {"pos", field<&R::pos>},
        {"size", field<&R::size>},
        {"shape", field<&R::shape>},
        {"comment", field<&R::comment>},
        {"wire", field<&R::wire>},
        {"used_if", field<&R::usedIf>},
    };
    readFields<R>(n, p, kFields);
    // Waits until the whole table has run, so that all keys of the pin are in place whatever their
    // order. A direction already present, also one from an earlier source, is left alone.
    if (p.dir == EcuDefExtension::PinDirection::Unset)
        EcuDefExtension::deriveDirection(p);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::Wire& w)
{
    using R = EcuDefExtension::Wire;
    static constexpr Field<R> kFields[] = {
        {"colour",
         [](EcuDefExtensionReader& reader, const Node& value, R& wire) {
             // Colours replace those of an earlier source, whereas lists of texts are added to.
             // The order of the file is kept.
             wire.colours.clear();
             reader.readList(value, [&](const Node& item) {
                 std::string text;
                 // A malformed colour still adds an entry, opaque black, so the entries keep their
                 // positions in the list.
                 if (reader.readText(item, text))
                     wire.colours.push_back(edxr::colourFromText(text));
             });
         }},
        {"widths",
         [](EcuDefExtensionReader& reader, const Node& value, R& wire) {
             // Replaced like the colours, not extended.
             wire.widths.clear();
             reader.readList(value, [&](const Node& item) {
                 std::int32_t width = 0;
                 if (reader.readInt(item, width))
                     wire.widths.push_back(width);
             });
         }},
        {"pattern",
         [](EcuDefExtensionReader& reader, const Node& value, R& wire) {
             std::string text;
             if (reader.readText(value, text))
                 wire.pattern = EcuDefExtension::wirePatternFromText(text);
         }},
        {"text", field<&R::text>},
    };
    readFields<R>(n, w, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::UsedIf& u)
{
    using R = EcuDefExtension::UsedIf;
    static constexpr Field<R> kFields[] = {
        {"func", field<&R::func>},
        {"expr", field<&R::expr>},
        {"option", field<&R::option>},
    };
    readFields<R>(n, u, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::DiagramItem& d)
{
    using R = EcuDefExtension::DiagramItem;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},         {"shape", field<&R::shape>},
        {"radius", field<&R::radius>}, {"stroke_width", field<&R::strokeWidth>},
        {"fill", field<&R::fill>},     {"pos", field<&R::pos>},
        {"size", field<&R::size>},     {"comment", field<&R::comment>},
    };
    readFields<R>(n, d, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::DefaultPin& d)
{
    using R = EcuDefExtension::DefaultPin;
    // There is no "id" row because this record belongs to no list; rootKey reads it straight into
    // its single place instead of merging it.
    static constexpr Field<R> kFields[] = {
        {"size", field<&R::size>},
        {"shape", field<&R::shape>},
    };
    readFields<R>(n, d, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::Timer& t)
{
    using R = EcuDefExtension::Timer;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},           {"tc_alias", field<&R::tcAlias>},
        {"valid", field<&R::valid>},     {"name", field<&R::name>},
        {"comment", field<&R::comment>}, {"channels", field<&R::channels>},
    };
    readFields<R>(n, t, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::Switch& s)
{
    using R = EcuDefExtension::Switch;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},
        {"valid", field<&R::valid>},
        {"channel", field<&R::channel>},
        {"comment", field<&R::comment>},
    };
    readFields<R>(n, s, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::A2D& a)
{
    using R = EcuDefExtension::A2D;
    // "pullup" follows the member's type here, without the choice between number and formula that
    // a pin has.
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},         {"channel", field<&R::channel>}, {"name", field<&R::name>},
        {"pullup", field<&R::pullup>}, {"comment", field<&R::comment>},
    };
    readFields<R>(n, a, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::PWM& p)
{
    using R = EcuDefExtension::PWM;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},
        {"out_pin", field<&R::outPin>},
        {"comment", field<&R::comment>},
    };
    readFields<R>(n, p, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::SystemConstant& c)
{
    using R = EcuDefExtension::SystemConstant;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},
        {"value", field<&R::value>},
    };
    readFields<R>(n, c, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::Exclusions& e)
{
    using R = EcuDefExtension::Exclusions;
    static constexpr Field<R> kFields[] = {
        {"options", field<&R::options>}, {"tables", field<&R::tables>},
        {"maps", field<&R::maps>},       {"channels", field<&R::channels>},
        {"objects", field<&R::objects>}, {"functions", field<&R::functions>},
    };
    readFields<R>(n, e, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::EnableIf& e)
{
    using R = EcuDefExtension::EnableIf;
    static constexpr Field<R> kFields[] = {
        {"expr", field<&R::expr>},
        {"option", field<&R::option>},
        {"exclude", field<&R::exclude>},
    };
    readFields<R>(n, e, kFields);
}

void EcuDefExtensionReader::readRecord(const Node& n, EcuDefExtension::Function& f)
{
    using R = EcuDefExtension::Function;
    static constexpr Field<R> kFields[] = {
        {"id", field<&R::id>},
        {"name", field<&R::name>},
        {"comment", field<&R::comment>},
        {"help", field<&R::help>},
        {"enable_if", field<&R::enableIf>},
        {"options", field<&R::options>},
        {"tables", field<&R::tables>},
        {"maps", field<&R::maps>},
        {"channels", field<&R::channels>},
        {"objects", field<&R::objects>},
        {"inputs", field<&R::inputs>},
        {"outputs", field<&R::outputs>},
        {"locals", field<&R::locals>},
        {"functions", field<&R::functions>},
    };
    readFields<R>(n, f, kFields);
}

// A template merges by its id like a function, reads its body as one, and
// compiles the body's id (which may differ) as its pattern.
void EcuDefExtensionReader::readTemplate(const Node& n)
{
    // Only the template's own id is matched and set by the merge; the body inside it is a separate
    // record with an id of its own.
    auto t = mergeById(n, ext_.functionTemplates_);
    if (!t)
        return;
    // A new template has an empty body id, so it is filled before the body is read.
    if (t->body.id.empty())
        t->body.id = t->id;
    readRecord(n, t->body);
    // Brings the merge key in line with the body, so that later sources find the template under
    // the id its pattern is compiled from.
    t->id = t->body.id;
    re2::RE2::Options options;
    // With Latin-1 every byte is one character to RE2, so no byte sequence in an id is refused as
    // malformed UTF-8. A non-ASCII letter of a UTF-8 id therefore counts as several characters.
    options.set_encoding(re2::RE2::Options::EncodingLatin1);
    // Failures are passed on by the exception below, so RE2 need not log them as well.
    options.set_log_errors(false);
    auto pattern = std::make_shared<const re2::RE2>(wildcardToRegex(t->id), options);
    // This throws instead of calling raise, so stopped_ stays unset and the exception leaves the
    // reader. The template remains in the list with the pattern it had before, if any.
    if (!pattern->ok())
        throw korr::Exception(
            korr::String(korr::translate("Invalid regular expression for function template %0: %1"))
                .arg(korr::String::fromUtf8(t->id))
                .arg(korr::String::fromUtf8(pattern->error())));
    t->pattern = std::move(pattern);
}

// ---------------------------------------------------------------------------
// The root.
// ---------------------------------------------------------------------------

template <class F>
void EcuDefExtensionReader::rootList(F each)
{
    // Elements are built and handed over one by one, so records in front of a syntax error are
    // already in ext_ when it is met, and just one element's tree is held at a time.
    if (parser_.acceptBeginArray()) {
        for (;;) {
            if (stopped_ || parser_.isOff())
                break;
            if (parser_.endArray() && !parser_.isOff())
                break;
            Node n;
            const bool whole = build(n);
            // An incomplete element is Broken itself only if the failure was at its start. If it
            // lies deeper, the callback still gets the element and stores the members ahead of the
            // break.
            if (n.kind == Node::Broken)
                fail(n);
            else
                each(n);
            // Catches a break in a part that the callback passed over, such as the value of an
            // unknown key.
            if (!whole)
                finishBroken();
            pendingBroken_.reset();
            if (!whole)
                break;
        }
        return;
    }
    // No opening bracket: the value is treated as a list of one, with the same handling of breaks
    // as above.
    Node n;
    const bool whole = build(n);
    if (n.kind == Node::Broken)
        fail(n);
    else if (n.kind == Node::Array)
        readList(n, each); // cannot happen: arrays are read above
    else
        each(n);
    if (!whole)
        finishBroken();
    pendingBroken_.reset();
}

template <auto list>
void EcuDefExtensionReader::rootElements(EcuDefExtensionReader& reader)
{
    // The list is a template argument, so nothing has to be captured and each instance can stand
    // as a plain function in the root table.
    reader.rootList([&](const Node& n) { reader.readElement(n, reader.ext_.*list); });
}

template <auto filter, bool include>
void EcuDefExtensionReader::rootFilter(EcuDefExtensionReader& reader)
{
    // One filter serves two root keys; the flag decides whether the patterns go to its include or
    // its exclude list.
    reader.readFilter(reader.ext_.*filter, include);
}

void EcuDefExtensionReader::readFilter(EcuDefExtension::OptionFilter& filter, bool include)
{
    rootList([&](const Node& n) {
        std::string text;
        if (!readText(n, text))
            return;
        const korr::String pattern = korr::String::fromUtf8(text);
        // A pattern the sets refuse is kept in the list (the sets skip it)
        // and reported here, where its place in the file is known.
        try {
            // A throwaway set used just to find out whether the pattern is accepted. Reporting
            // through ext_ does not set stopped_, so the patterns after a refused one are still
            // read.
            NamePatternSet check;
            check.add(std::wstring_view(pattern.wc_str(), pattern.length()));
        } catch (const korr::Exception& error) {
            ext_.report(ErrorCode::Internal, korr::String(error.message()).toUtf8(), locationOf(n));
        }
        (include ? filter.include : filter.exclude).push_back(pattern);
    });
}

void EcuDefExtensionReader::rootKey(const std::string& key)
{
    using E = EcuDefExtension;
    // A handler has to consume exactly the value of its key, because readRoot expects another key
    // or the closing brace right after it. A root key that appears twice runs its handler twice.
    static constexpr RootField kFields[] = {
        {"includes",
         [](EcuDefExtensionReader& reader) {
             reader.rootList([&](const Node& n) {
                 std::string path;
                 if (reader.readText(n, path))
                     reader.ext_.addInclude(path, reader.locationOf(n));
             });
         }},
        {"ecu_family",
         [](EcuDefExtensionReader& reader) {
             reader.rootList([&](const Node& n) {
                 std::string text;
                 if (reader.readText(n, text))
                     reader.ext_.ecuFamilies_.insert(std::move(text));
             });
         }},
        // One object, not a list.
        {"default_pin",
         [](EcuDefExtensionReader& reader) {
             Node n;
             const bool whole = reader.build(n);
             // Reads the record even if the tree is incomplete, so the members before a break are
             // stored and the break is raised in passing. Keys that are absent keep what an
             // earlier source set.
             reader.readRecord(n, reader.ext_.defaultPin_);
             if (!whole)
                 reader.finishBroken();
         }},
        {"connectors", rootElements<&E::connectors_>},
        {"timers", rootElements<&E::timers_>},
        {"switches", rootElements<&E::switches_>},
        {"a2ds", rootElements<&E::a2ds_>},
        {"pwms", rootElements<&E::pwms_>},
        {"system_constants", rootElements<&E::systemConstants_>},
        {"functions", rootElements<&E::functions_>},
        {"function_templates",
         [](EcuDefExtensionReader& reader) {
             reader.rootList([&](const Node& n) { reader.readTemplate(n); });
         }},
        {"switch_inputs", rootFilter<&E::switchInputs_, true>},
        {"a2d_options", rootFilter<&E::a2dOptions_, true>},
        {"pwm_options", rootFilter<&E::pwmOptions_, true>},
        {"out_pin_options", rootFilter<&E::outPinOptions_, true>},
        {"timer_options", rootFilter<&E::timerOptions_, true>},
        {"switch_inputs_exclude", rootFilter<&E::switchInputs_, false>},
        {"a2d_options_exclude", rootFilter<&E::a2dOptions_, false>},
        {"pwm_options_exclude", rootFilter<&E::pwmOptions_, false>},
        {"out_pin_options_exclude", rootFilter<&E::outPinOptions_, false>},
        {"timer_options_exclude", rootFilter<&E::timerOptions_, false>},
    };
    for (const RootField& row : kFields)
        if (key == row.key) {
            row.read(*this);
            return;
        }
    // A key without a meaning: its value is read and dropped.
    Node n;
    // Building the value is what moves the parser past it. Nobody reads this tree, so a syntax
    // error inside it would go unnoticed without finishBroken.
    if (!build(n))
        finishBroken();
}

void EcuDefExtensionReader::readRoot()
{
    // Has to come before the first accept call, which looks at the parser's current token.
    parser_.start();
    if (!parser_.acceptBeginObject()) {
        // When the parser is already off, nothing is added here. Otherwise the report goes to ext_
        // directly and nothing from the file is stored.
        if (!parser_.isOff()) {
            const auto& token = parser_.currentToken();
            ext_.report(ErrorCode::Internal, edxr::translated("Expected object at root of file"),
                        token.span.first ? parser_.locationOf(token.span)
                                         : parser_.currentLocation());
        }
        return;
    }
    while (!stopped_ && !parser_.isOff()) {
        if (parser_.acceptKey()) {
            const std::string key(parser_.tokenText(parser_.acceptedToken()));
            rootKey(key);
            continue;
        }
        // The closing brace ends the reading; whatever follows it is not looked at here.
        if (parser_.endObject() && !parser_.isOff())
            break;
        Node n;
        // Neither a key nor the end of the object. A temporary Broken node gives this error the
        // same wording as one inside a value, and fail sets stopped_, which ends the loop.
        breakAt(n, Symbol::Key);
        fail(n);
    }
}

} // namespace vellora
