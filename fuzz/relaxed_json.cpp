// Reads untrusted bytes as relaxed JSON: the whole-text reading and the
// byte-by-byte reading must agree on the outcome, its place and the events, the reader
// alone must agree with parseJson about whether the text reads as a document, parseJson must fail
// only with its own exception, a text that parseJson reads directly must give
// the tree the event reading gives, and the JSON form of what it built must
// read back.
#include "core/foundation/json/JsonReader.h"
#include "core/foundation/values/ParseJson.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Kinds, texts, doubles bit for bit, members and elements in order.
bool sameTree(const korr::Variant& a, const korr::Variant& b)
{
    using Kind = korr::Variant::Kind;
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Kind::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case Kind::Bool:
        return a.toBool() == b.toBool();
    case Kind::String:
        return a.toString() == b.toString();
    case Kind::Object: {
        const auto& x = const_cast<korr::Variant&>(a).objectMembers();
        const auto& y = const_cast<korr::Variant&>(b).objectMembers();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !sameTree(i->second, j->second))
                return false;
        return true;
    }
    case Kind::Array: {
        const auto& x = const_cast<korr::Variant&>(a).arrayElements();
        const auto& y = const_cast<korr::Variant&>(b).arrayElements();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameTree(x[i], y[i]))
                return false;
        return true;
    }
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Both readings report the same events: kind, depth, value kind and token.
    const auto record = [](void* context, int event, korr::JsonReader& r) {
        std::string& log = *static_cast<std::string*>(context);
        log += char('0' + event);
        log += std::to_string(r.depth()) + ":" + std::to_string(r.valueKind()) + ":";
        if (event == korr::JsonReader::KeyComplete || event == korr::JsonReader::ValueComplete)
            log += std::to_string(r.token().size()) + ":" + r.token();
        log += ';';
    };
    std::string whole;
    korr::JsonReader reader(record, &whole);
    const bool readable = reader.readAll(text);
    if (reader.depth() > korr::JsonReader::maxDepth)
        std::abort();
    std::string byteLog;
    korr::JsonReader bytes(record, &byteLog);
    bool byByte = true;
    for (std::size_t i = 0; i < size && byByte; ++i)
        byByte = bytes.read(data[i]);
    byByte = byByte && bytes.finish();
    if (byByte != readable || bytes.line() != reader.line() || bytes.column() != reader.column() ||
        bytes.offset() != reader.offset() || byteLog != whole)
        std::abort();
    // A document's root is an object or an array: the first event opens it.
    const int firstEvent = whole.empty() ? -1 : whole.front() - '0';
    const bool document = readable && (firstEvent == korr::JsonReader::ObjectBegins ||
                                       firstEvent == korr::JsonReader::ArrayBegins);

    // The direct reading takes only documents, and builds what the events build.
    korr::Variant direct;
    if (korr::detail::parseJsonDirect(text, direct)) {
        korr::Variant events;
        try {
            korr::detail::parseJsonByEvents(text, events);
        } catch (const korr::JsonParserException&) {
            std::abort();
        }
        if (!document || !sameTree(direct, events))
            std::abort();
    } else if (!direct.isEmpty()) {
        std::abort();
    }

    korr::Variant value;
    try {
        korr::parseJson(text, value);
    } catch (const korr::JsonParserException& e) {
        if (document || e.line() < 1 || e.column() < 0 || e.offset() > size)
            std::abort();
        return 0;
    }
    if (!document || !(value.isObject() || value.isArray()))
        std::abort();

    bool ok = false;
    const korr::String written = value.toJson(&ok);
    if (ok) {
        try {
            korr::parseJson(korr::toUtf8String(written));
        } catch (const korr::JsonParserException&) {
            std::abort();
        }
    }
    return 0;
}
