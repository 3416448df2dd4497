#include "ecu/objects/extensions/EcuDefExtension.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/json/JsonxParser.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"

#include <re2/re2.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <unordered_set>

// The regular-expression engine of function templates is RE2. Template ids
// come from extension files, and a raw "${...}" block puts any expression a
// file likes into the pattern; a backtracking engine (std::regex) takes
// exponential time and unbounded stack on such input. RE2 matches in linear
// time with bounded memory. It reads the part of the ECMAScript grammar that
// wildcardToRegex produces ("(\d+)", "(.*)", "(.+)", escaped characters)
// unchanged; a raw block that RE2 does not accept (back references,
// look-around) is reported like any other pattern that cannot be compiled.
// Patterns work on bytes (Latin-1 mode), as the narrow ECMAScript matcher
// does on UTF-8 text.

namespace vellora {

using korr::parsers::ErrorCode;
using korr::parsers::Location;
using korr::parsers::SourceView;
using Symbol = korr::parsers::lang_jsonx::Symbol;

namespace ecu_def_extension_detail {

std::string tr(const char* text)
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
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return nan;
    int base = 10;
    if (text.size() > 2 && text[0] == '0') {
        const char p = static_cast<char>(text[1] | 0x20);
        base = p == 'x' ? 16 : p == 'b' ? 2 : p == 'o' ? 8 : 10;
        if (base != 10)
            text.remove_prefix(2);
    }
    double value = 0.0;
    if (base != 10) {
        for (const char c : text) {
            const int d = korr::parsers::hexValue(static_cast<unsigned char>(c));
            if (d < 0 || d >= base)
                return nan;
            value = value * base + d;
        }
    } else {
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

} // namespace ecu_def_extension_detail

namespace edx = ecu_def_extension_detail;

// Integers of extension files are doubles truncated toward zero and kept to
// 32 bits: a value in the signed 64-bit range keeps its low 32 bits (two's
// complement, so 0xFFFFFFFF reads -1); not-a-number, the infinities and
// values beyond that range read 0.
static std::int32_t extensionInteger(double value)
{
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return 0;
    const auto wide = static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

// ---------------------------------------------------------------------------
// The reader of one file. The root object is read key by key; each value is
// read into a small tree first (so that an element can be searched for its
// "id" before it is merged) and then merged. A value that breaks off (a
// syntax error) ends its tree at a broken node, and the merge reports it
// where it reaches it; everything before stays merged.
// ---------------------------------------------------------------------------
class EcuDefExtensionReader
{
public:
    EcuDefExtensionReader(EcuDefExtension& extension, korr::parsers::lang_jsonx::Parser& parser)
        : ext_(extension), parser_(parser)
    {}

    void readRoot();

private:
    struct Node
    {
        enum Kind : std::uint8_t
        {
            Scalar,
            Object,
            Array,
            Broken, // a key or value was due here and did not come
        };
        Kind kind = Scalar;
        Symbol symbol = Symbol::Undefined; // a scalar's, or the token found
        Symbol wanted = Symbol::Value;     // broken: what was due
        bool reported = false;             // broken: the parser reported it
        std::string key;                   // a member's key
        std::string text;                  // a scalar's text
        SourceView span;
        std::vector<Node> children;
    };
    using Pin = EcuDefExtension::Pin;

    bool build(Node& node);
    void breakAt(Node& node, Symbol wanted);
    void finishBroken();

    bool stopped() const { return stopped_; }
    void raise(ErrorCode code, const std::string& message, const SourceView& span);
    void expected(Symbol wanted, const Node& found);
    void fail(const Node& broken, ErrorCode code = ErrorCode::None, const char* message = nullptr);
    Location locationOf(const Node& node) const { return parser_.locationOf(node.span); }

    // Value rules.
    bool scalar(const Node& n);
    bool object(const Node& n);
    bool readText(const Node& n, std::string& out);
    bool readNumber(const Node& n, double& out);
    bool readInt(const Node& n, std::int32_t& out);
    bool readOptInt(const Node& n, std::optional<std::int32_t>& out);
    bool readFlag(const Node& n, bool& out);
    template <class F>
    void readList(const Node& n, F each);
    void readTexts(const Node& n, std::vector<std::string>& out);
    void readWideTexts(const Node& n, std::vector<korr::String>& out);
    void readPair(const Node& n, double& first, double& second, const char* firstKey,
                  const char* firstShort, const char* secondKey, const char* secondShort);
    void readSize(const Node& n, EcuDefExtension::Size& out)
    {
        readPair(n, out.width, out.height, "width", "w", "height", "h");
    }
    void readPoint(const Node& n, EcuDefExtension::Point& out)
    {
        readPair(n, out.x, out.y, "x", nullptr, "y", nullptr);
    }
    void readExpression(const Node& n, EcuDefExtension::SourceExpression& out);
    void readShape(const Node& n, EcuDefExtension::PinShape& out);

    // Id-merged elements; null when the element could not be placed.
    template <class T>
    std::shared_ptr<T> mergeByText(const Node& n, std::vector<std::shared_ptr<T>>& target);
    template <class T>
    std::shared_ptr<T> mergeByInteger(const Node& n, std::vector<std::shared_ptr<T>>& target);
    const Node* findId(const Node& n);

    // Element readers: every member of the object in order.
    template <class F>
    void members(const Node& n, F onKey);
    void readConnector(const Node& n, EcuDefExtension::Connector& c);
    void readSection(const Node& n, EcuDefExtension::ConnectorSection& s);
    void readPin(const Node& n, Pin& p);
    void readWire(const Node& n, EcuDefExtension::Wire& w);
    void readUsedIf(const Node& n, EcuDefExtension::UsedIf& u);
    void readDiagramItem(const Node& n, EcuDefExtension::DiagramItem& d);
    void readDefaultPin(const Node& n);
    void readTimer(const Node& n, EcuDefExtension::Timer& t);
    void readSwitch(const Node& n, EcuDefExtension::Switch& s);
    void readA2D(const Node& n, EcuDefExtension::A2D& a);
    void readPWM(const Node& n, EcuDefExtension::PWM& p);
    void readSystemConstant(const Node& n, EcuDefExtension::SystemConstant& c);
    void readFunction(const Node& n, EcuDefExtension::Function& f);
    void readEnableIf(const Node& n, EcuDefExtension::EnableIf& e);
    void readExclusions(const Node& n, EcuDefExtension::Exclusions& e);
    void readTemplate(const Node& n);

    template <class F>
    void rootList(F each);
    void rootKey(const std::string& key);

    EcuDefExtension& ext_;
    korr::parsers::lang_jsonx::Parser& parser_;
    bool stopped_ = false;
    // The broken node of the last tree that ended early, for a merge that
    // never reached it (a skipped value).
    std::optional<Node> pendingBroken_;
};

void EcuDefExtensionReader::breakAt(Node& node, Symbol wanted)
{
    node.kind = Node::Broken;
    node.wanted = wanted;
    node.reported = parser_.isOff();
    node.symbol = parser_.currentSymbol();
    node.text = std::string(parser_.tokenText(parser_.currentToken()));
    node.span = parser_.currentToken().span;
    node.children.clear();
    pendingBroken_ = node;
}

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
                Node& child = node.children.emplace_back();
                child.key = std::string(parser_.tokenText(parser_.acceptedToken()));
                if (!build(child))
                    return false;
                continue;
            }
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
            if (!parser_.isOff() && parser_.endArray() && !parser_.isOff())
                return true;
            if (!build(node.children.emplace_back()))
                return false;
        }
    }
    if (parser_.acceptValue()) {
        node.kind = Node::Scalar;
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
    if (pendingBroken_ && !stopped_)
        fail(*pendingBroken_);
    pendingBroken_.reset();
}

void EcuDefExtensionReader::raise(ErrorCode code, const std::string& message,
                                  const SourceView& span)
{
    stopped_ = true;
    Location location = span.first ? parser_.locationOf(span) : parser_.currentLocation();
    parser_.raise({code, std::move(location), message});
}

// The parser's own wording of an expected symbol, with the symbol's number as
// the code.
void EcuDefExtensionReader::expected(Symbol wanted, const Node& found)
{
    namespace jx = korr::parsers::lang_jsonx;
    std::string message;
    std::string text = found.kind == Node::Scalar || found.kind == Node::Broken ? found.text
                       : found.kind == Node::Object                             ? "{"
                                                                                : "[";
    const Symbol symbol = found.kind == Node::Object  ? Symbol::BeginObject
                          : found.kind == Node::Array ? Symbol::BeginArray
                                                      : found.symbol;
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
    if (broken.reported) {
        stopped_ = true;
        return;
    }
    if (message)
        raise(code, edx::tr(message), broken.span);
    else
        expected(broken.wanted, broken);
}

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
    out = n.text;
    return true;
}

bool EcuDefExtensionReader::readNumber(const Node& n, double& out)
{
    if (!scalar(n))
        return false;
    switch (n.symbol) {
    case Symbol::IntegerLiteral:
    case Symbol::DoubleLiteral:
    case Symbol::StringLiteral:
        out = edx::numberFromText(n.text);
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
    out = extensionInteger(value);
    return true;
}

bool EcuDefExtensionReader::readOptInt(const Node& n, std::optional<std::int32_t>& out)
{
    if (!scalar(n))
        return false;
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
    switch (n.symbol) {
    case Symbol::True:
        out = true;
        break;
    case Symbol::IntegerLiteral:
    case Symbol::DoubleLiteral: {
        const double value = edx::numberFromText(n.text);
        out = value != 0.0 && !std::isnan(value);
        break;
    }
    default:
        out = false;
        break;
    }
    return true;
}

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
        if (item.kind == Node::Broken) {
            fail(item);
            return;
        }
        each(item);
    }
}

void EcuDefExtensionReader::readTexts(const Node& n, std::vector<std::string>& out)
{
    readList(n, [&](const Node& item) {
        std::string text;
        if (readText(item, text))
            out.push_back(std::move(text));
    });
}

void EcuDefExtensionReader::readWideTexts(const Node& n, std::vector<korr::String>& out)
{
    readList(n, [&](const Node& item) {
        std::string text;
        if (readText(item, text))
            out.push_back(korr::String::fromUtf8(text));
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
        if (item.kind == Node::Broken) {
            fail(item, static_cast<ErrorCode>(1000), "Expected value");
            return;
        }
        if (index < 2) {
            if (item.kind != Node::Scalar ||
                (item.symbol != Symbol::IntegerLiteral && item.symbol != Symbol::DoubleLiteral)) {
                expected(Symbol::NumericLiteral, item);
                return;
            }
            (index == 0 ? first : second) = edx::numberFromText(item.text);
        }
        ++index;
    }
}

void EcuDefExtensionReader::readExpression(const Node& n, EcuDefExtension::SourceExpression& out)
{
    if (readText(n, out.text))
        out.location = locationOf(n);
}

void EcuDefExtensionReader::readShape(const Node& n, EcuDefExtension::PinShape& out)
{
    std::string text;
    if (!readText(n, text))
        return;
    if (const auto shape = EcuDefExtension::pinShapeFromText(text))
        out = *shape;
}

template <class F>
void EcuDefExtensionReader::members(const Node& n, F onKey)
{
    if (!object(n))
        return;
    for (const Node& m : n.children) {
        if (stopped_)
            return;
        if (m.kind == Node::Broken) {
            fail(m);
            return;
        }
        onKey(m);
    }
}

const EcuDefExtensionReader::Node* EcuDefExtensionReader::findId(const Node& n)
{
    if (!object(n))
        return nullptr;
    for (const Node& m : n.children) {
        if (m.kind == Node::Broken) {
            fail(m);
            return nullptr;
        }
        if (m.key == "id")
            return &m;
    }
    raise(static_cast<ErrorCode>(3005), edx::tr("\"id\" key not found in object"), n.span);
    return nullptr;
}

template <class T>
std::shared_ptr<T> EcuDefExtensionReader::mergeByText(const Node& n,
                                                      std::vector<std::shared_ptr<T>>& target)
{
    const Node* idNode = findId(n);
    std::string id;
    if (!idNode || !readText(*idNode, id))
        return nullptr;
    for (const auto& element : target)
        if (element->id == id)
            return element;
    auto element = std::make_shared<T>();
    element->id = id;
    target.push_back(element);
    return element;
}

template <class T>
std::shared_ptr<T> EcuDefExtensionReader::mergeByInteger(const Node& n,
                                                         std::vector<std::shared_ptr<T>>& target)
{
    const Node* idNode = findId(n);
    std::int32_t id = 0;
    if (!idNode || !readInt(*idNode, id))
        return nullptr;
    for (const auto& element : target)
        if (element->id == id)
            return element;
    auto element = std::make_shared<T>();
    element->id = id;
    target.push_back(element);
    return element;
}

void EcuDefExtensionReader::readConnector(const Node& n, EcuDefExtension::Connector& c)
{
    members(n, [&](const Node& m) {
        if (m.key == "id")
            readText(m, c.id);
        else if (m.key == "part")
            readText(m, c.part);
        else if (m.key == "comment")
            readText(m, c.comment);
        else if (m.key == "pos")
            readPoint(m, c.pos);
        else if (m.key == "size")
            readSize(m, c.size);
        else if (m.key == "sections")
            readList(m, [&](const Node& item) {
                if (auto s = mergeByText(item, c.sections))
                    readSection(item, *s);
            });
    });
}

void EcuDefExtensionReader::readSection(const Node& n, EcuDefExtension::ConnectorSection& s)
{
    members(n, [&](const Node& m) {
        if (m.key == "id")
            readText(m, s.id);
        else if (m.key == "pos")
            readPoint(m, s.pos);
        else if (m.key == "pin_offset")
            readPoint(m, s.pinOffset);
        else if (m.key == "size")
            readSize(m, s.size);
        else if (m.key == "comment")
            readText(m, s.comment);
        else if (m.key == "pins")
            readList(m, [&](const Node& item) {
                if (auto p = mergeByText(item, s.pins))
                    readPin(item, *p);
            });
        else if (m.key == "diagram")
            readList(m, [&](const Node& item) {
                EcuDefExtension::DiagramItem d;
                readDiagramItem(item, d);
                if (!stopped_)
                    s.diagram.push_back(std::move(d));
            });
    });
}

void EcuDefExtensionReader::readPin(const Node& n, Pin& p)
{
    members(n, [&](const Node& m) {
        const std::string& k = m.key;
        if (k == "id") {
            readText(m, p.id);
        } else if (k == "func") {
            readText(m, p.func);
        } else if (k == "dir") {
            std::string text;
            if (readText(m, text))
                p.dir = EcuDefExtension::pinDirectionFromText(text);
        } else if (k == "pwm") {
            readOptInt(m, p.pwm);
        } else if (k == "out_pin") {
            readOptInt(m, p.outPin);
        } else if (k == "swt") {
            readOptInt(m, p.swt);
        } else if (k == "a2d") {
            readOptInt(m, p.a2d);
        } else if (k == "timer") {
            readOptInt(m, p.timer);
        } else if (k == "pullup") {
            if (m.kind == Node::Broken) {
                fail(m);
            } else if (m.kind == Node::Scalar &&
                       (m.symbol == Symbol::IntegerLiteral || m.symbol == Symbol::DoubleLiteral)) {
                readInt(m, p.pullup);
            } else if (m.kind == Node::Scalar && m.symbol == Symbol::StringLiteral) {
                p.pullupExpr = m.text;
            } else {
                expected(Symbol::StringLiteralOrNumber, m);
            }
        } else if (k == "mux") {
            readText(m, p.mux);
        } else if (k == "pos") {
            readPoint(m, p.pos);
        } else if (k == "size") {
            readSize(m, p.size);
        } else if (k == "shape") {
            readShape(m, p.shape);
        } else if (k == "comment") {
            readText(m, p.comment);
        } else if (k == "wire") {
            readWire(m, p.wire);
        } else if (k == "used_if") {
            readList(m, [&](const Node& item) {
                EcuDefExtension::UsedIf u;
                readUsedIf(item, u);
                if (!stopped_)
                    p.usedIf.push_back(std::move(u));
            });
        }
    });
    if (p.dir == EcuDefExtension::PinDirection::Unset)
        EcuDefExtension::deriveDirection(p);
}

void EcuDefExtensionReader::readWire(const Node& n, EcuDefExtension::Wire& w)
{
    members(n, [&](const Node& m) {
        if (m.key == "colour") {
            w.colours.clear();
            readList(m, [&](const Node& item) {
                std::string text;
                if (!readText(item, text))
                    return;
                // "#RRGGBB" (opaque) or "#AARRGGBB"; any other form stays
                // opaque black. Red goes to the low byte, alpha to the top.
                std::uint32_t colour = 0xFF000000u;
                const bool form = text.size() == 7 || text.size() == 9;
                bool digits = form && text[0] == '#';
                std::uint32_t value = 0;
                for (std::size_t i = 1; digits && i < text.size(); ++i) {
                    const int d = korr::parsers::hexValue(static_cast<unsigned char>(text[i]));
                    if (d < 0)
                        digits = false;
                    value = value * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
                }
                if (digits) {
                    const std::uint32_t a = text.size() == 9 ? value >> 24 : 0xFFu;
                    const std::uint32_t r = (value >> 16) & 0xFF;
                    const std::uint32_t g = (value >> 8) & 0xFF;
                    const std::uint32_t b = value & 0xFF;
                    colour = r | (g << 8) | (b << 16) | (a << 24);
                }
                w.colours.push_back(colour);
            });
        } else if (m.key == "widths") {
            w.widths.clear();
            readList(m, [&](const Node& item) {
                std::int32_t width = 0;
                if (readInt(item, width))
                    w.widths.push_back(width);
            });
        } else if (m.key == "pattern") {
            std::string text;
            if (readText(m, text))
                w.pattern = EcuDefExtension::wirePatternFromText(text);
        } else if (m.key == "text") {
            readText(m, w.text);
        }
    });
}

void EcuDefExtensionReader::readUsedIf(const Node& n, EcuDefExtension::UsedIf& u)
{
    members(n, [&](const Node& m) {
        if (m.key == "func")
            readText(m, u.func);
        else if (m.key == "expr")
            readExpression(m, u.expr);
        else if (m.key == "option")
            readText(m, u.option);
    });
}

void EcuDefExtensionReader::readDiagramItem(const Node& n, EcuDefExtension::DiagramItem& d)
{
    members(n, [&](const Node& m) {
        const std::string& k = m.key;
        if (k == "id")
            readText(m, d.id);
        else if (k == "shape")
            readShape(m, d.shape);
        else if (k == "radius")
            readNumber(m, d.radius);
        else if (k == "stroke_width")
            readNumber(m, d.strokeWidth);
        else if (k == "fill")
            readFlag(m, d.fill);
        else if (k == "pos")
            readPoint(m, d.pos);
        else if (k == "size")
            readSize(m, d.size);
        else if (k == "comment")
            readText(m, d.comment);
    });
}

void EcuDefExtensionReader::readDefaultPin(const Node& n)
{
    members(n, [&](const Node& m) {
        if (m.key == "size")
            readSize(m, ext_.defaultPin_.size);
        else if (m.key == "shape")
            readShape(m, ext_.defaultPin_.shape);
    });
}

void EcuDefExtensionReader::readTimer(const Node& n, EcuDefExtension::Timer& t)
{
    members(n, [&](const Node& m) {
        const std::string& k = m.key;
        if (k == "id")
            readInt(m, t.id);
        else if (k == "tc_alias")
            readInt(m, t.tcAlias);
        else if (k == "valid")
            readFlag(m, t.valid);
        else if (k == "name")
            readText(m, t.name);
        else if (k == "comment")
            readText(m, t.comment);
        else if (k == "channels")
            readTexts(m, t.channels);
    });
}

void EcuDefExtensionReader::readSwitch(const Node& n, EcuDefExtension::Switch& s)
{
    members(n, [&](const Node& m) {
        if (m.key == "id")
            readInt(m, s.id);
        else if (m.key == "valid")
            readFlag(m, s.valid);
        else if (m.key == "channel")
            readText(m, s.channel);
        else if (m.key == "comment")
            readText(m, s.comment);
    });
}

void EcuDefExtensionReader::readA2D(const Node& n, EcuDefExtension::A2D& a)
{
    members(n, [&](const Node& m) {
        const std::string& k = m.key;
        if (k == "id")
            readInt(m, a.id);
        else if (k == "channel")
            readText(m, a.channel);
        else if (k == "name")
            readText(m, a.name);
        else if (k == "pullup")
            readInt(m, a.pullup);
        else if (k == "comment")
            readText(m, a.comment);
    });
}

void EcuDefExtensionReader::readPWM(const Node& n, EcuDefExtension::PWM& p)
{
    members(n, [&](const Node& m) {
        if (m.key == "id")
            readInt(m, p.id);
        else if (m.key == "out_pin")
            readOptInt(m, p.outPin);
        else if (m.key == "comment")
            readText(m, p.comment);
    });
}

void EcuDefExtensionReader::readSystemConstant(const Node& n, EcuDefExtension::SystemConstant& c)
{
    members(n, [&](const Node& m) {
        if (m.key == "id")
            readText(m, c.id);
        else if (m.key == "value")
            readText(m, c.value);
    });
}

void EcuDefExtensionReader::readExclusions(const Node& n, EcuDefExtension::Exclusions& e)
{
    members(n, [&](const Node& m) {
        const std::string& k = m.key;
        if (k == "options")
            readTexts(m, e.options);
        else if (k == "tables")
            readTexts(m, e.tables);
        else if (k == "maps")
            readTexts(m, e.maps);
        else if (k == "channels")
            readTexts(m, e.channels);
        else if (k == "objects")
            readTexts(m, e.objects);
        else if (k == "functions")
            readTexts(m, e.functions);
    });
}

void EcuDefExtensionReader::readEnableIf(const Node& n, EcuDefExtension::EnableIf& e)
{
    members(n, [&](const Node& m) {
        if (m.key == "expr")
            readExpression(m, e.expr);
        else if (m.key == "option")
            readText(m, e.option);
        else if (m.key == "exclude")
            readExclusions(m, e.exclude);
    });
}

void EcuDefExtensionReader::readFunction(const Node& n, EcuDefExtension::Function& f)
{
    members(n, [&](const Node& m) {
        const std::string& k = m.key;
        if (k == "id")
            readText(m, f.id);
        else if (k == "name")
            readText(m, f.name);
        else if (k == "comment")
            readText(m, f.comment);
        else if (k == "help")
            readText(m, f.help);
        else if (k == "enable_if")
            readEnableIf(m, f.enableIf);
        else if (k == "options")
            readTexts(m, f.options);
        else if (k == "tables")
            readTexts(m, f.tables);
        else if (k == "maps")
            readTexts(m, f.maps);
        else if (k == "channels")
            readTexts(m, f.channels);
        else if (k == "objects")
            readTexts(m, f.objects);
        else if (k == "inputs")
            readTexts(m, f.inputs);
        else if (k == "outputs")
            readTexts(m, f.outputs);
        else if (k == "locals")
            readTexts(m, f.locals);
        else if (k == "functions")
            readTexts(m, f.functions);
    });
}

void EcuDefExtensionReader::readTemplate(const Node& n)
{
    auto t = mergeByText(n, ext_.functionTemplates_);
    if (!t)
        return;
    if (t->body.id.empty())
        t->body.id = t->id;
    readFunction(n, t->body);
    t->id = t->body.id;
    re2::RE2::Options options;
    options.set_encoding(re2::RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    auto pattern = std::make_shared<const re2::RE2>(wildcardToRegex(t->id), options);
    if (!pattern->ok())
        throw korr::Exception(
            korr::String(korr::translate("Invalid regular expression for function template %0: %1"))
                .arg(korr::String::fromUtf8(t->id))
                .arg(korr::String::fromUtf8(pattern->error())));
    t->pattern = std::move(pattern);
}

template <class F>
void EcuDefExtensionReader::rootList(F each)
{
    if (parser_.acceptBeginArray()) {
        for (;;) {
            if (stopped_ || parser_.isOff())
                break;
            if (parser_.endArray() && !parser_.isOff())
                break;
            Node n;
            const bool whole = build(n);
            if (n.kind == Node::Broken)
                fail(n);
            else
                each(n);
            if (!whole)
                finishBroken();
            pendingBroken_.reset();
            if (!whole)
                break;
        }
        return;
    }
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

void EcuDefExtensionReader::rootKey(const std::string& key)
{
    EcuDefExtension& e = ext_;
    const auto filter = [&](EcuDefExtension::OptionFilter& f, bool include) {
        rootList([&](const Node& n) {
            std::string text;
            if (!readText(n, text))
                return;
            const korr::String pattern = korr::String::fromUtf8(text);
            // A pattern the sets refuse is kept in the list (the sets skip
            // it) and reported here, where its place in the file is known.
            try {
                NamePatternSet check;
                check.add(std::wstring_view(pattern.wc_str(), pattern.length()));
            } catch (const korr::Exception& error) {
                e.report(ErrorCode::Internal, korr::String(error.message()).toUtf8(),
                         locationOf(n));
            }
            (include ? f.include : f.exclude).push_back(pattern);
        });
    };
    if (key == "includes") {
        rootList([&](const Node& n) {
            std::string path;
            if (readText(n, path))
                e.addInclude(path, locationOf(n));
        });
    } else if (key == "ecu_family") {
        rootList([&](const Node& n) {
            std::string text;
            if (readText(n, text))
                e.ecuFamilies_.insert(std::move(text));
        });
    } else if (key == "default_pin") {
        Node n;
        const bool whole = build(n);
        readDefaultPin(n);
        if (!whole)
            finishBroken();
    } else if (key == "connectors") {
        rootList([&](const Node& n) {
            if (auto c = mergeByText(n, e.connectors_))
                readConnector(n, *c);
        });
    } else if (key == "timers") {
        rootList([&](const Node& n) {
            if (auto t = mergeByInteger(n, e.timers_))
                readTimer(n, *t);
        });
    } else if (key == "switches") {
        rootList([&](const Node& n) {
            if (auto s = mergeByInteger(n, e.switches_))
                readSwitch(n, *s);
        });
    } else if (key == "a2ds") {
        rootList([&](const Node& n) {
            if (auto a = mergeByInteger(n, e.a2ds_))
                readA2D(n, *a);
        });
    } else if (key == "pwms") {
        rootList([&](const Node& n) {
            if (auto p = mergeByInteger(n, e.pwms_))
                readPWM(n, *p);
        });
    } else if (key == "system_constants") {
        rootList([&](const Node& n) {
            if (auto c = mergeByText(n, e.systemConstants_))
                readSystemConstant(n, *c);
        });
    } else if (key == "functions") {
        rootList([&](const Node& n) {
            if (auto f = mergeByText(n, e.functions_))
                readFunction(n, *f);
        });
    } else if (key == "function_templates") {
        rootList([&](const Node& n) { readTemplate(n); });
    } else if (key == "switch_inputs") {
        filter(e.switchInputs_, true);
    } else if (key == "a2d_options") {
        filter(e.a2dOptions_, true);
    } else if (key == "pwm_options") {
        filter(e.pwmOptions_, true);
    } else if (key == "out_pin_options") {
        filter(e.outPinOptions_, true);
    } else if (key == "timer_options") {
        filter(e.timerOptions_, true);
    } else if (key == "switch_inputs_exclude") {
        filter(e.switchInputs_, false);
    } else if (key == "a2d_options_exclude") {
        filter(e.a2dOptions_, false);
    } else if (key == "pwm_options_exclude") {
        filter(e.pwmOptions_, false);
    } else if (key == "out_pin_options_exclude") {
        filter(e.outPinOptions_, false);
    } else if (key == "timer_options_exclude") {
        filter(e.timerOptions_, false);
    } else {
        Node n;
        if (!build(n))
            finishBroken();
    }
}

void EcuDefExtensionReader::readRoot()
{
    parser_.start();
    if (!parser_.acceptBeginObject()) {
        if (!parser_.isOff()) {
            const auto& token = parser_.currentToken();
            ext_.report(ErrorCode::Internal, edx::tr("Expected object at root of file"),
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
        if (parser_.endObject() && !parser_.isOff())
            break;
        Node n;
        breakAt(n, Symbol::Key);
        fail(n);
    }
}

// ---------------------------------------------------------------------------
// EcuDefExtension
// ---------------------------------------------------------------------------
namespace ecu_def_extension_detail {

korr::parsers::ErrorCode loadFromDisk(const std::string& path, std::vector<char>& bytes)
{
    return korr::parsers::readSourceBytes(path, bytes);
}

bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string normalPath(const std::string& path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

// Template instances made in one run at most, and the longest id a template
// is asked to make: templates may name children that grow with every level
// ("f$*" naming "f$1$1"), which without a bound would never end.
constexpr std::size_t kMaxTemplateInstances = 10000;
constexpr std::size_t kMaxInstanceIdLength = 1024;

} // namespace ecu_def_extension_detail

EcuDefExtension::EcuDefExtension() : loader_(edx::loadFromDisk) {}
EcuDefExtension::~EcuDefExtension() = default;

std::shared_ptr<EcuDefExtension> EcuDefExtension::create()
{
    return std::shared_ptr<EcuDefExtension>(new EcuDefExtension());
}

void EcuDefExtension::addValue(const std::string& name, const std::string& valueText)
{
    for (const auto& constant : systemConstants_)
        if (constant && constant->id == name) {
            constant->value = valueText;
            return;
        }
    auto constant = std::make_shared<SystemConstant>();
    constant->id = name;
    constant->value = valueText;
    systemConstants_.push_back(std::move(constant));
}

void EcuDefExtension::setFileLoader(FileLoader loader)
{
    loader_ = loader ? std::move(loader) : FileLoader(edx::loadFromDisk);
}

void EcuDefExtension::report(ErrorCode code, const std::string& message, const Location& location)
{
    messages_.report({code, location, message});
}

bool EcuDefExtension::parseText(const korr::String& sourceName, std::string_view text)
{
    includeStack_.push_back(sourceName);
    bool ok = false;
    try {
        ok = parseSource(sourceName, text);
    } catch (...) {
        includeStack_.clear();
        throw;
    }
    includeStack_.pop_back();
    return ok;
}

bool EcuDefExtension::parseSource(const korr::String& name, std::string_view bytes)
{
    if (includeStack_.size() > kMaxIncludeDepth) {
        report(ErrorCode::Internal, edx::tr("EDX include recursion limit reached (255)"), {});
        return messages_.ok;
    }
    korr::parsers::Source source;
    source.addMemory(bytes, name.toUtf8());
    sourceFiles_.push_back(source.files());
    {
        korr::parsers::lang_jsonx::Parser parser(source, &messages_);
        EcuDefExtensionReader reader(*this, parser);
        reader.readRoot();
    }
    if (includeStack_.size() == 1)
        finishLoad();
    return messages_.ok;
}

void EcuDefExtension::addInclude(const std::string& entry, const Location& location)
{
    if (includeStack_.empty()) {
        report(ErrorCode::Internal, edx::tr("EDX include without parent file"), location);
        return;
    }
    std::string path;
    if (edx::isAbsolutePath(entry)) {
        path = entry;
    } else {
        const std::string parent = includeStack_.back().toUtf8();
        if (!edx::isAbsolutePath(parent)) {
            report(ErrorCode::Internal, edx::tr("EDX include: parent file is not on disk"),
                   location);
            return;
        }
        path = (std::filesystem::path(parent).parent_path() / entry).string();
    }
    // "." and ".." are resolved in the text, so that every way of naming a
    // file gives one path.
    const std::string normal = edx::normalPath(path);
    const korr::String resolved = korr::String::fromUtf8(normal);
    includedFiles_.push_back(resolved);
    // A file that is being read already (the file itself or one that led to
    // it) would be read again and again; it is refused once instead.
    for (const korr::String& open : includeStack_) {
        if (edx::normalPath(open.toUtf8()) == normal) {
            report(ErrorCode::Internal,
                   korr::String(korr::translate("EDX include of a file that is being read: %0"))
                       .arg(resolved)
                       .str()
                       .toUtf8(),
                   location);
            return;
        }
    }
    openInclude(resolved, location);
}

void EcuDefExtension::openInclude(const korr::String& path, const Location& location)
{
    includeStack_.push_back(path);
    if (includeStack_.size() > kMaxIncludeDepth) {
        report(ErrorCode::Internal, edx::tr("EDX include recursion limit reached (255)"), location);
    } else {
        std::vector<char> bytes;
        const ErrorCode code = loader_(path.toUtf8(), bytes);
        if (code != ErrorCode::None)
            report(code,
                   korr::String(korr::translate("Failed to open file %0")).arg(path).str().toUtf8(),
                   location);
        else
            parseSource(path, std::string_view(bytes.data(), bytes.size()));
    }
    includeStack_.pop_back();
}

void EcuDefExtension::finishLoad()
{
    for (const auto& connector : connectors_) {
        for (const auto& section : connector->sections) {
            section->connector = connector;
            for (const auto& pin : section->pins)
                pin->section = section;
        }
    }
    for (const auto& connector : connectors_)
        for (const auto& section : connector->sections)
            for (const auto& pin : section->pins)
                sharePullup(*pin);
    instantiateTemplates();
    for (OptionFilter* f :
         {&switchInputs_, &a2dOptions_, &pwmOptions_, &outPinOptions_, &timerOptions_})
        f->discardSets();
}

// ---- Enumerations ----

EcuDefExtension::PinDirection EcuDefExtension::pinDirectionFromText(std::string_view text)
{
    const std::string t = korr::toLower(std::string(text));
    if (t == "i")
        return PinDirection::Input;
    if (t == "o")
        return PinDirection::Output;
    if (t == "io")
        return PinDirection::InputOutput;
    throw korr::Exception(korr::String(korr::translate("Unknown pin direction %0"))
                              .arg(korr::String::fromUtf8(text)));
}

EcuDefExtension::WirePattern EcuDefExtension::wirePatternFromText(std::string_view text)
{
    const std::string t = korr::toLower(std::string(text));
    if (t == "solid" || t == "s")
        return WirePattern::Solid;
    if (t == "diagonal" || t == "d")
        return WirePattern::Diagonal;
    if (t == "transverse" || t == "t")
        return WirePattern::Transverse;
    if (t == "longitudinal" || t == "l")
        return WirePattern::Longitudinal;
    if (t == "line")
        return WirePattern::Line;
    throw korr::Exception(
        korr::String(korr::translate("Unknown wire pattern %0")).arg(korr::String::fromUtf8(text)));
}

std::optional<EcuDefExtension::PinShape> EcuDefExtension::pinShapeFromText(std::string_view text)
{
    const std::string t = korr::toLower(std::string(text));
    if (t == "rect")
        return PinShape::Rect;
    if (t == "round_rect")
        return PinShape::RoundRect;
    if (t == "circle")
        return PinShape::Circle;
    return std::nullopt;
}

// ---- Pins ----

void EcuDefExtension::deriveDirection(Pin& pin)
{
    if (pin.dir != PinDirection::Unset)
        return;
    // A2D numbers start at 0, the other resource numbers at 1.
    if ((pin.pwm && *pin.pwm > 0) || (pin.outPin && *pin.outPin > 0))
        pin.dir = PinDirection::Output;
    else if ((pin.a2d && *pin.a2d >= 0) || (pin.swt && *pin.swt > 0))
        pin.dir = PinDirection::Input;
}

void EcuDefExtension::sharePullup(Pin& pin) const
{
    if (!pin.a2d)
        return;
    const std::shared_ptr<A2D> a2d = findA2D(*pin.a2d);
    if (!a2d)
        return;
    if (pin.pullup != 0 || !pin.pullupExpr.empty()) {
        a2d->pullup = pin.pullup;
        a2d->pullupExpr = pin.pullupExpr;
    } else if (a2d->pullup != 0 || !a2d->pullupExpr.empty()) {
        pin.pullup = a2d->pullup;
        pin.pullupExpr = a2d->pullupExpr;
    }
}

namespace ecu_def_extension_detail {

korr::String pinFunctionText(const EcuDefExtension::Pin& pin, bool brief)
{
    korr::String text;
    const auto part = [&](const std::optional<std::int32_t>& value, const char* full,
                          const char* shortForm, int width) {
        if (!value)
            return;
        if (!text.empty())
            text += ", ";
        char digits[16];
        std::snprintf(digits, sizeof digits, "%0*d", width, static_cast<int>(*value));
        text += korr::String(korr::translate(brief ? shortForm : full)).arg(digits).str();
    };
    part(pin.a2d, "A2D A%0", "A%0", 2);
    part(pin.pwm, "PWM P%0", "P%0", 0);
    part(pin.outPin, "Out Pin O%0", "O%0", 0);
    part(pin.swt, "Switch S%0", "S%0", 0);
    part(pin.timer, "Timer T%0", "T%0", 0);
    return text;
}

} // namespace ecu_def_extension_detail

const korr::String& EcuDefExtension::Pin::functionText() const
{
    if (functionText_.empty())
        functionText_ = edx::pinFunctionText(*this, false);
    return functionText_;
}

const korr::String& EcuDefExtension::Pin::shortFunctionText() const
{
    if (shortFunctionText_.empty())
        shortFunctionText_ = edx::pinFunctionText(*this, true);
    return shortFunctionText_;
}

// ---- Finders ----

std::shared_ptr<EcuDefExtension::A2D> EcuDefExtension::findA2D(std::int32_t id) const
{
    for (const auto& a : a2ds_)
        if (a->id == id)
            return a;
    return nullptr;
}

namespace ecu_def_extension_detail {

template <class Connectors, class Field>
std::shared_ptr<EcuDefExtension::Pin> findPin(const Connectors& connectors, Field field,
                                              std::int32_t n)
{
    for (const auto& connector : connectors)
        for (const auto& section : connector->sections)
            for (const auto& pin : section->pins) {
                const std::optional<std::int32_t>& value = (*pin).*field;
                if (value && *value == n)
                    return pin;
            }
    return nullptr;
}

} // namespace ecu_def_extension_detail

std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinByA2D(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::a2d, n);
}
std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinBySwitch(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::swt, n);
}
std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinByPwm(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::pwm, n);
}
std::shared_ptr<EcuDefExtension::Pin> EcuDefExtension::findPinByOutPin(std::int32_t n) const
{
    return edx::findPin(connectors_, &Pin::outPin, n);
}

// ---- Option filters ----

void EcuDefExtension::OptionFilter::discardSets()
{
    includeSet_.reset();
    excludeSet_.reset();
}

// Patterns the set refuses were reported when they were read; they are left
// out here, so that an input-kind test never fails on a file's mistake.
void EcuDefExtension::OptionFilter::compile() const
{
    const auto build = [](const std::vector<korr::String>& patterns) {
        NamePatternSet set;
        for (const korr::String& pattern : patterns) {
            try {
                set.add(std::wstring_view(pattern.wc_str(), pattern.length()));
            } catch (const korr::Exception&) {
            }
        }
        return set;
    };
    if (!includeSet_)
        includeSet_ = build(include);
    if (!excludeSet_)
        excludeSet_ = build(exclude);
}

bool EcuDefExtension::OptionFilter::matchesAny(const EcuObject& object,
                                               const NamePatternSet& set) const
{
    const auto test = [&](const korr::String& name) {
        return set.match(std::wstring_view(name.wc_str(), name.length())).has_value();
    };
    if (test(object.name()))
        return true;
    for (const korr::String& old : object.oldNames())
        if (test(old))
            return true;
    return false;
}

bool EcuDefExtension::OptionFilter::matches(const EcuObject& object) const
{
    compile();
    if (matchesAny(object, *excludeSet_))
        return false;
    if (matchesAny(object, *includeSet_))
        return true;
    if (Vdf* vdf = object.vdf()) {
        for (EcuObject* other : vdf->objectsAt(object.wholeDataRef())) {
            if (other == &object)
                continue;
            if (matchesAny(*other, *excludeSet_))
                continue;
            if (matchesAny(*other, *includeSet_))
                return true;
        }
    }
    return false;
}

bool EcuDefExtension::isSwitchInputOption(const EcuObject& object) const
{
    return switchInputs_.matches(object);
}
bool EcuDefExtension::isA2dOption(const EcuObject& object) const
{
    return a2dOptions_.matches(object);
}
bool EcuDefExtension::isPwmOption(const EcuObject& object) const
{
    return pwmOptions_.matches(object);
}
bool EcuDefExtension::isOutPinOption(const EcuObject& object) const
{
    return outPinOptions_.matches(object);
}
bool EcuDefExtension::isTimerOption(const EcuObject& object) const
{
    return timerOptions_.matches(object);
}

// ---- Templates ----

void EcuDefExtension::instantiateTemplates()
{
    NarrowNamePatternSet set;
    std::map<NarrowNamePatternSet::State, std::shared_ptr<FunctionTemplate>> byState;
    for (const auto& t : functionTemplates_)
        byState[set.add(t->id)] = t;

    std::deque<std::shared_ptr<Function>> queue;
    std::unordered_set<std::string> known;
    for (const auto& f : functions_) {
        known.insert(f->id);
        queue.push_back(f);
        allFunctions_.push_back(f);
    }
    std::size_t made = 0;
    while (!queue.empty()) {
        const std::shared_ptr<Function> f = queue.front();
        queue.pop_front();
        for (const std::string& child : f->functions) {
            if (known.count(child) || byState.empty())
                continue;
            const std::optional<NarrowNamePatternSet::State> state = set.match(child);
            if (!state)
                continue;
            const auto it = byState.find(*state);
            if (it == byState.end())
                continue;
            if (made == edx::kMaxTemplateInstances || child.size() > edx::kMaxInstanceIdLength) {
                report(ErrorCode::Internal,
                       korr::String(korr::translate(
                                        "Function template %0 not applied to %1: too many or too "
                                        "long generated functions"))
                           .arg(korr::String::fromUtf8(it->second->id))
                           .arg(korr::String::fromUtf8(child))
                           .str()
                           .toUtf8(),
                       {});
                continue;
            }
            if (std::shared_ptr<Function> instance = instantiateTemplate(*it->second, child)) {
                ++made;
                known.insert(child);
                queue.push_back(instance);
                allFunctions_.push_back(instance);
            }
        }
    }
}

namespace ecu_def_extension_detail {

// The replacement rules of ECMAScript for a whole-text match: "$$", "$&",
// "$`" and "$'" (both empty), "$n" and "$nn" for groups that exist (nothing
// for those that do not), "$0" and "$00" kept, anything else kept as written.
std::string formatMatch(const std::string& text, const std::vector<std::string>& groups)
{
    std::string out;
    out.reserve(text.size());
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '$' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char d = text[i + 1];
        if (d == '$') {
            out += '$';
            ++i;
        } else if (d == '&') {
            out += groups.empty() ? std::string() : groups[0];
            ++i;
        } else if (d == '`' || d == '\'') {
            ++i;
        } else if (isDigit(d)) {
            std::size_t number = static_cast<std::size_t>(d - '0');
            std::size_t length = 1;
            if (i + 2 < text.size() && isDigit(text[i + 2])) {
                number = number * 10 + static_cast<std::size_t>(text[i + 2] - '0');
                length = 2;
            }
            if (number == 0) {
                out.append(text, i, length + 1);
            } else if (number < groups.size()) {
                out += groups[number];
            }
            i += length;
        } else {
            out += '$';
        }
    }
    return out;
}

} // namespace ecu_def_extension_detail

std::shared_ptr<EcuDefExtension::Function>
EcuDefExtension::instantiateTemplate(const FunctionTemplate& functionTemplate,
                                     const std::string& id)
{
    templateMatch_.clear();
    templateMatched_ = false;
    const re2::RE2* re = functionTemplate.pattern.get();
    if (!re)
        return nullptr;
    const int groups = re->NumberOfCapturingGroups() + 1;
    std::vector<re2::StringPiece> found(static_cast<std::size_t>(groups));
    templateMatched_ = re->Match(id, 0, id.size(), re2::RE2::ANCHOR_BOTH, found.data(), groups);
    if (!templateMatched_)
        return nullptr;
    for (const re2::StringPiece& g : found)
        templateMatch_.emplace_back(g.data() ? std::string(g.data(), g.size()) : std::string());

    const Function& body = functionTemplate.body;
    const auto format = [&](const std::string& text) {
        return edx::formatMatch(text, templateMatch_);
    };
    const auto formatAll = [&](const std::vector<std::string>& list) {
        std::vector<std::string> out;
        out.reserve(list.size());
        for (const std::string& entry : list)
            out.push_back(format(entry));
        return out;
    };
    auto f = std::make_shared<Function>();
    f->id = id;
    f->name = format(body.name);
    f->comment = format(body.comment);
    f->help = format(body.help);
    f->enableIf = body.enableIf;
    f->enableIf.expr.text = format(body.enableIf.expr.text);
    f->enableIf.option = format(body.enableIf.option);
    f->options = formatAll(body.options);
    f->tables = formatAll(body.tables);
    f->maps = formatAll(body.maps);
    f->channels = formatAll(body.channels);
    f->objects = formatAll(body.objects);
    f->outputs = formatAll(body.outputs);
    f->functions = formatAll(body.functions);
    return f;
}

} // namespace vellora
