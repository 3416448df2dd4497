// Reads untrusted bytes as the notes of a log. Text that does not read
// leaves empty notes; notes that read write a text that reads back to the
// same elements and attributes.
#include "analysis/logs/LogNotes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The same elements with the same attributes, in order; texts between
// elements are left out (pretty printing indents around them).
bool sameElements(const korr::DomComposite& a, const korr::DomComposite& b)
{
    const korr::DomNode* x = a.firstChild();
    const korr::DomNode* y = b.firstChild();
    for (;;) {
        while (x && !x->asElement())
            x = x->nextSibling();
        while (y && !y->asElement())
            y = y->nextSibling();
        if (!x || !y)
            return !x && !y;
        const korr::DomElement& ex = *x->asElement();
        const korr::DomElement& ey = *y->asElement();
        if (ex.name() != ey.name() || ex.attributes().size() != ey.attributes().size())
            return false;
        for (std::size_t i = 0; i < ex.attributes().size(); ++i)
            if (ex.attributes()[i].name != ey.attributes()[i].name ||
                ex.attributes()[i].value != ey.attributes()[i].value)
                return false;
        if (!sameElements(ex, ey))
            return false;
        x = x->nextSibling();
        y = y->nextSibling();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumo::LogNotes notes;
    if (!notes.fromText(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)))) {
        if (notes.dom().rootElement() || notes.mainElement())
            std::abort();
        return 0;
    }
    (void)notes.loggedDate();
    (void)notes.createdDate();
    notes.setTotalSamples(size);
    // The first text may still hold what reading normalises (white space in
    // attribute values); the second must be stable.
    lumo::LogNotes again(lumo::LogNotes::kEmpty);
    if (!again.fromText(notes.toText()))
        std::abort();
    lumo::LogNotes third(lumo::LogNotes::kEmpty);
    if (!third.fromText(again.toText()) ||
        !sameElements(again.dom().content(), third.dom().content()))
        std::abort();
    return 0;
}
