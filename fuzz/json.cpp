// Reads untrusted bytes as a JSON document with every JSON reader: the
// document model (whose two readers must agree and whose written text must
// read back), the event reader and the token reader.
#include "core/foundation/json/JsonEventReader.h"
#include "core/foundation/json/JsonTokenReader.h"
#include "core/foundation/json/JsonValue.h"
#include "testing/SameJsonTree.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The fast reader of plain JSON must agree with the extended reader.
    korr::JsonValue plain;
    if (korr::detail::readPlainJson(text, plain)) {
        korr::JsonValue extended;
        if (korr::detail::readExtendedJson(text, extended).code != korr::parsers::ErrorCode::None ||
            !korr::testing::sameJsonTree(plain, extended))
            std::abort();
    }

    korr::JsonValue value;
    if (value.parse(text).code == korr::parsers::ErrorCode::None &&
        value.type() != korr::JsonValue::Undefined) {
        for (const bool pretty : {false, true}) {
            std::string written;
            korr::write(written, value, pretty);
            korr::JsonValue again;
            if (again.parse(written).code != korr::parsers::ErrorCode::None)
                std::abort();
        }
    }

    korr::JsonEventReader events([](int, korr::JsonEventReader&) {});
    for (std::size_t i = 0; i < size && data[i] != 0; ++i)
        if (events.feed(data[i]) != 0)
            break;
    events.feed(0);

    korr::JsonTokenReader tokens(korr::String::fromUtf8(text));
    for (std::size_t steps = 0; tokens.kind() != korr::JsonTokenReader::End; ++steps) {
        if (steps > size + 1)
            std::abort(); // every step consumes input
        tokens.skipValue();
        tokens.accept(tokens.kind());
    }
    return 0;
}
