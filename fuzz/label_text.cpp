// Arbitrary bytes, read as UTF-8, as a label's text the way a layout, the
// user or a script hands it over: cut to the label's bound, read from its
// escaped property form, scanned for placeholders and references and
// expanded. Nothing crashes or hangs; the escaped form reads back to the
// same text; the scan's records lie inside the text in order and end where
// the scan stopped; the expansion keeps everything from that point on; a
// text without "$" expands to itself.
#include "app/dashboard/controls/LabelPlaceholderParser.h"
#include "app/dashboard/controls/LabelText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using korr::String;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4 * txcore::kMaxLabelTextLength)
        return 0;
    const String input = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const String text = txcore::boundLabelText(input);
    require(text.length() <= txcore::kMaxLabelTextLength);

    const String stored = txcore::unescapeLabelText(text);
    require(stored.length() <= text.length());
    require(txcore::unescapeLabelText(txcore::escapeLabelText(stored)) == stored);

    const std::wstring wide = stored.toStdWString();
    txcore::LabelPlaceholderRecorder recorder;
    const std::size_t stop = txcore::scanLabelPlaceholders(wide, recorder);
    require(stop <= wide.size());
    require(stop == wide.size() || wide[stop] >= 128);
    std::size_t at = 0;
    for (const txcore::LabelPlaceholder& r : recorder.records()) {
        require(r.begin >= at && r.begin < r.end && r.end <= stop);
        require(r.nameBegin >= r.begin && r.nameBegin <= r.nameEnd && r.nameEnd <= r.end);
        at = r.end;
    }
    for (const txcore::LabelReference& r : txcore::findLabelReferences(wide))
        require(r.begin < r.end && r.end <= wide.size() && r.nameBegin >= r.begin + 2 &&
                r.nameEnd + 1 == r.end);

    const String shown = txcore::expandLabelText(
        stored, [](const String& name) { return name.length() % 2 ? String("u") : String(); });
    require(shown.toStdWString().ends_with(wide.substr(stop)));
    if (wide.find(L'$') == std::wstring::npos)
        require(shown == stored);
    return 0;
}
