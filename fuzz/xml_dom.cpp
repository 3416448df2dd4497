// XML text read into a DOM. The first byte chooses the options (escaping,
// pretty writing, code page); the rest is the stream. Whatever parses must be
// written as text that parses again, with the same elements, attributes and
// element texts when escaping is on.
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/streams/Stream.h"
#include "core/foundation/xml/XmlText.h"

#include <cstddef>
#include <cstdint>

namespace {

// Compares two trees written and read back; false on the first difference.
bool same(const korr::DomNode& a, const korr::DomNode& b, bool values)
{
    const korr::DomComposite* ca = a.asComposite();
    const korr::DomComposite* cb = b.asComposite();
    if (!ca || !cb)
        return true;
    const korr::DomElement* ea = a.asElement();
    const korr::DomElement* eb = b.asElement();
    if ((ea == nullptr) != (eb == nullptr))
        return false;
    if (ea) {
        if (ea->name() != eb->name())
            return false;
        if (values && ea->attributes().size() != eb->attributes().size())
            return false;
        for (std::size_t i = 0; values && i < ea->attributes().size(); ++i)
            if (ea->attributes()[i].name != eb->attributes()[i].name ||
                ea->attributes()[i].value != eb->attributes()[i].value)
                return false;
        const korr::DomText* ta = ea->childCount() == 1 ? ea->firstChild()->asText() : nullptr;
        const korr::DomText* tb = eb->childCount() == 1 ? eb->firstChild()->asText() : nullptr;
        if (values && ta && (!tb || ta->text() != tb->text()))
            return false;
    }
    // Child elements pair up in order; texts and CDATA may merge or move.
    const korr::DomNode* x = ca->firstChild();
    const korr::DomNode* y = cb->firstChild();
    for (;;) {
        while (x && !x->asElement())
            x = x->nextSibling();
        while (y && !y->asElement())
            y = y->nextSibling();
        if (!x || !y)
            return x == y;
        if (!same(*x, *y, values))
            return false;
        x = x->nextSibling();
        y = y->nextSibling();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    static const std::int32_t kCodePages[] = {65001, 28591, 1200, 1201};
    korr::XmlWriterOptions options;
    options.setThrowOnError(false);
    options.setEscapeText((mode & 1) == 0);
    options.setPretty((mode & 2) != 0);
    options.setIndentWithTabs((mode & 16) == 0);
    options.setCodePage(kCodePages[(mode >> 2) & 3]);

    korr::DomPtr dom(new korr::Dom);
    korr::TConstMemRefStream input(data + 1, static_cast<std::uint32_t>(size - 1));
    if (!options.read(*dom, input).ok)
        return 0;

    options.setCodePage(65001);
    korr::TStdStringStream output;
    options.write(*dom, output);
    output.seek(0, korr::TStream::FromStart);
    korr::Dom back;
    options.setThrowOnError(true);
    options.read(back, output); // throws, and so fails the run, when the output does not parse
    if (!same(dom->content(), back.content(), options.escapeTextEnabled()))
        __builtin_trap();

    // A deep copy writes the same text.
    const std::unique_ptr<korr::DomNode> copy = dom->content().clone();
    if (copy->childrenToString() != dom->content().childrenToString())
        __builtin_trap();
    return 0;
}
