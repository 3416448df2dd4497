// Reads untrusted bytes as relaxed JSON: the whole-text reading and the
// byte-by-byte reading must agree on the outcome, its place and the events, the reader
// alone must agree with parseJson about whether the text reads as a document, parseJson must fail
// only with its own exception, and the JSON form of what it built must read
// back.
#include "core/foundation/json/JsonReader.h"
#include "core/foundation/values/ParseJson.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
