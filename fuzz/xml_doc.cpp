// XML bytes loaded into the compact document. Whatever loads must be written
// as text that loads again; from then on writing and loading change nothing
// (the first round may drop character data after the last tag). A copy of the
// document writes the same text, and reading any text either succeeds or
// fails cleanly.
#include "core/foundation/streams/Stream.h"
#include "core/foundation/xml/XmlDoc.h"

#include <cstddef>
#include <cstdint>

namespace {

std::string write(const korr::XmlDoc& doc, bool pretty)
{
    korr::TStdStringStream stream;
    korr::XmlDocWriter writer(stream);
    writer.pretty = pretty;
    writer.write(doc);
    return stream.take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    korr::XmlDoc doc;
    try {
        if (!doc.loadBytes(text, text + size).ok)
            return 0;
    } catch (const korr::XmlDocException&) {
        return 0;
    }

    for (std::uint32_t i = 1; i < doc.nodeCount(); ++i) {
        try {
            doc.name(i);
            doc.value(i);
        } catch (const korr::Exception&) {
            // Invalid UTF-8 in an escaped text.
        }
    }

    const std::string once = write(doc, false);
    korr::XmlDoc back;
    if (!back.loadBytes(once.data(), once.data() + once.size()).ok)
        __builtin_trap();
    const std::string twice = write(back, false);
    if (!back.loadBytes(twice.data(), twice.data() + twice.size()).ok)
        __builtin_trap();
    if (write(back, false) != twice)
        __builtin_trap();
    const std::string pretty = write(doc, true);
    if (!back.loadBytes(pretty.data(), pretty.data() + pretty.size()).ok)
        __builtin_trap();

    korr::XmlDoc copy;
    copy.copySubtree(0, doc, 0);
    if (write(copy, false) != once)
        __builtin_trap();
    return 0;
}
