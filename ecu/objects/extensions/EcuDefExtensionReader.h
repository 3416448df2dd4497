#pragma once
// vellora::EcuDefExtensionReader: reads one definition extension file (the
// extended JSON dialect) into an EcuDefExtension. EcuDefExtension::parseText
// makes one reader per file it reads (the root text and every include).
//
// The root object is read key by key; each value is read into a small tree
// first (so that an element can be searched for its "id" before it is
// merged) and then merged. A value that breaks off (a syntax error) ends its
// tree at a broken node, and the merge reports it where it reaches it;
// everything before stays merged.
//
// What a key means is said by one table per record kind (the root, a
// connector, a section, a pin, a timer, a function, ...): the key and the
// reader of its value, in most rows the member the value goes to, read as
// the member's type says (a text, a number, an integer, a list of texts, a
// point, a nested record, a list of records merged by id). A key that no
// table names is read and skipped.
//
// Unknown pin directions and wire patterns, and a template id with a bad "$"
// sequence or one that does not compile, raise korr::Exception out of
// readRoot; every other problem is a
// message of the extension. One thread; the reader lives as long as one file
// is read.
#include "core/foundation/json/JsonxParser.h"
#include "core/foundation/parsers/ParseError.h"
#include "core/foundation/parsers/ParseSource.h"
#include "ecu/objects/extensions/EcuDefExtension.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellora {

class EcuDefExtensionReader
{
public:
    EcuDefExtensionReader(EcuDefExtension& extension, korr::parsers::lang_jsonx::Parser& parser)
        : ext_(extension), parser_(parser)
    {}

    void readRoot();

private:
    using Symbol = korr::parsers::lang_jsonx::Symbol;
    using ErrorCode = korr::parsers::ErrorCode;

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
        korr::parsers::SourceView span;
        std::vector<Node> children;
    };

    // One row of a record's table: a key and how its value goes into the
    // record.
    template <class Record>
    struct Field
    {
        std::string_view key;
        void (*read)(EcuDefExtensionReader& reader, const Node& value, Record& record);
    };
    // One row of the root table: a key and the reader of its value, which
    // reads the value from the parser itself.
    struct RootField
    {
        std::string_view key;
        void (*read)(EcuDefExtensionReader& reader);
    };
    template <class MemberPointer>
    struct MemberOf;
    template <class Value, class Record>
    struct MemberOf<Value Record::*>
    {
        using Owner = Record;
        using Type = Value;
    };

    // The value tree.
    bool build(Node& node);
    void breakAt(Node& node, Symbol wanted);
    void finishBroken();

    // Errors.
    void raise(ErrorCode code, const std::string& message, const korr::parsers::SourceView& span);
    void expected(Symbol wanted, const Node& found);
    void fail(const Node& broken, ErrorCode code = ErrorCode::None, const char* message = nullptr);
    korr::parsers::Location locationOf(const Node& node) const
    {
        return parser_.locationOf(node.span);
    }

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

    // A table row that reads the value into `member` by the member's type.
    template <auto member>
    static void field(EcuDefExtensionReader& reader, const Node& value,
                      typename MemberOf<decltype(member)>::Owner& record);
    // Every member of the object in order, each by the row of its key.
    template <class Record>
    void readFields(const Node& n, Record& record, std::span<const Field<Record>> table);
    template <class F>
    void members(const Node& n, F onKey);

    // Id-merged elements: the element with the object's "id" (a text or an
    // integer, as the record's id is), made and appended when there is none;
    // null when the element could not be placed.
    const Node* findId(const Node& n);
    template <class T>
    std::shared_ptr<T> mergeById(const Node& n, std::vector<std::shared_ptr<T>>& target);
    template <class T>
    void readElement(const Node& n, std::vector<std::shared_ptr<T>>& target);

    // The records, each by its table.
    void readRecord(const Node& n, EcuDefExtension::Connector& c);
    void readRecord(const Node& n, EcuDefExtension::ConnectorSection& s);
    void readRecord(const Node& n, EcuDefExtension::Pin& p);
    void readRecord(const Node& n, EcuDefExtension::Wire& w);
    void readRecord(const Node& n, EcuDefExtension::UsedIf& u);
    void readRecord(const Node& n, EcuDefExtension::DiagramItem& d);
    void readRecord(const Node& n, EcuDefExtension::DefaultPin& d);
    void readRecord(const Node& n, EcuDefExtension::Timer& t);
    void readRecord(const Node& n, EcuDefExtension::Switch& s);
    void readRecord(const Node& n, EcuDefExtension::A2D& a);
    void readRecord(const Node& n, EcuDefExtension::PWM& p);
    void readRecord(const Node& n, EcuDefExtension::SystemConstant& c);
    void readRecord(const Node& n, EcuDefExtension::Function& f);
    void readRecord(const Node& n, EcuDefExtension::EnableIf& e);
    void readRecord(const Node& n, EcuDefExtension::Exclusions& e);
    void readTemplate(const Node& n);

    // The root: each value is a list (or a single item) read item by item.
    template <class F>
    void rootList(F each);
    template <auto list>
    static void rootElements(EcuDefExtensionReader& reader);
    template <auto filter, bool include>
    static void rootFilter(EcuDefExtensionReader& reader);
    void readFilter(EcuDefExtension::OptionFilter& filter, bool include);
    void rootKey(const std::string& key);

    EcuDefExtension& ext_;
    korr::parsers::lang_jsonx::Parser& parser_;
    bool stopped_ = false;
    // The broken node of the last tree that ended early, for a merge that
    // never reached it (a skipped value).
    std::optional<Node> pendingBroken_;
};

} // namespace vellora
