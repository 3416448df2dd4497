/*
 * Splits an output's name into label, qualifier, statistic and channel in one static call that
 * shares no state; startsWithNoCase serves only the test for a minimum or maximum prefix.
 */
#include "analysis/logger/setup/Wb10Output.h"

namespace lumo {
namespace {

bool startsWithNoCase(const korr::String& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        // The length test comes first, so a text shorter than the prefix fails without being read
        // past its end.
        if (i >= text.length() ||
            korr::toLowerUnit(wchar_t(text[i])) != korr::toLowerUnit(wchar_t(prefix[i])))
            return false;
    }
    return true;
}

} // namespace

Wb10Output Wb10Output::fromName(const korr::String& name, std::uint32_t source)
{
    Wb10Output out;
    out.source = source;
    out.name = name;
    const std::size_t open = name.find(L'(');
    if (open == korr::String::npos) {
        out.label = name;
    } else {
        // The label ends before the blank the names put ahead of "("; a name
        // that opens with "(" has nothing before it.
        out.label = open == 0 ? korr::String() : name.mid(0, open - 1).trimmed();
        const std::size_t close = name.find(L')', open + 1);
        if (close != korr::String::npos)
            out.qualifier = name.mid(open + 1, close - open - 1).trimmed();
    }
    out.channel = out.label;
    // "Max Oil Temp (A)" gives the label "Max Oil Temp", the qualifier "A", the statistic Maximum
    // and the channel "Oil Temp".
    if (out.label.length() >= 5) {
        if (startsWithNoCase(out.label, "min "))
            out.statistic = Minimum;
        else if (startsWithNoCase(out.label, "max "))
            out.statistic = Maximum;
        if (out.statistic != Value)
            out.channel = out.label.mid(4);
    }
    return out;
}

} // namespace lumo
