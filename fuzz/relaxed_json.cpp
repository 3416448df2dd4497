// Reads untrusted bytes as relaxed JSON: the whole-text reading and the
// byte-by-byte reading must agree on the outcome and its place, the reader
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

    // A document's root is an object or an array: the first event opens it.
    int firstEvent = -1;
    korr::JsonReader reader(
        [](void* context, int event, korr::JsonReader&) {
            int& first = *static_cast<int*>(context);
            if (first < 0)
                first = event;
        },
        &firstEvent);
    const bool readable = reader.readAll(text);
    if (reader.depth() > korr::JsonReader::maxDepth)
        std::abort();
    korr::JsonReader bytes;
    bool byByte = true;
    for (std::size_t i = 0; i < size && byByte; ++i)
        byByte = bytes.read(data[i]);
    byByte = byByte && bytes.finish();
    if (byByte != readable || bytes.line() != reader.line() || bytes.column() != reader.column() ||
        bytes.offset() != reader.offset())
        std::abort();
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
