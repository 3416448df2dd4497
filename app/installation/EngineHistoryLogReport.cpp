/*
 * Turns a loaded engine history log into one HTML page. engineHistoryLogReport reads the log's
 * data and settings blocks and hands finished cells to a file-local Table, which gathers rows as
 * text until they are wrapped in a single table element at the end. Table inserts cell text as it
 * stands, so names and values are escaped on the way in, through label() or htmlEscaped(). The bin
 * labels are the exception: they already hold entities and go into a row directly.
 */
#include "app/installation/EngineHistoryLogReport.h"

#include "core/foundation/base/NumberText.h"
#include "app/installation/EngineHistoryLogImage.h"

#include <cmath>
#include <cstdio>

namespace txcore {

namespace {

// Two decimals, trailing zeros and then a trailing point removed.
korr::String twoDecimals(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text(buffer);
    korr::trimFixedDecimals(text);
    return korr::String(text);
}

// Halves go away from zero: 0.125 becomes 0.13, where "%.2f" on its own may print 0.12. Bin edges
// pass through here before twoDecimals, so a shared edge reads the same in both neighbouring
// labels.
double rounded(double value)
{
    return std::round(value * 100.0) / 100.0;
}

class Table
{
public:
    explicit Table(const korr::String& cellColour) : cell_(cellColour) {}

    void title(const korr::String& text)
    {
        out += korr::String("<tr><td colspan=\"2\"><b>") + text + korr::String("</b></td></tr>");
    }
    void spacer() { out += korr::String("<tr><td><br/></td><td><br/></td></tr>"); }
    void header(std::initializer_list<const char*> labels)
    {
        out += korr::String("<tr><td><b>");
        bool first = true;
        for (const char* label : labels) {
            if (!first)
                out += korr::String("</b></td><td><b>");
            out += korr::translate(label);
            first = false;
        }
        out += korr::String("</b></td></tr>");
    }
    // Cells already escaped.
    void row(std::initializer_list<korr::String> cells)
    {
        out += korr::String("<tr>");
        for (const korr::String& text : cells)
            out += korr::String("<td bgcolor=\"") + cell_ + korr::String("\">") + text +
                   korr::String("</td>");
        out += korr::String("</tr>");
    }

    korr::String out;

private:
    korr::String cell_;
};

// The English text is the key of the translation, so it is translated first and the result
// escaped; escaping first would change the key.
korr::String label(const char* text)
{
    return htmlEscaped(korr::translate(text));
}

} // namespace

// Works one character at a time on the source, so the "&" of an entity it has just written is not
// escaped again. A second pass over the result would do that: "<" would end up as "&amp;lt;".
korr::String htmlEscaped(const korr::String& text)
{
    korr::String out;
    for (std::size_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
        case L'&':
            out += korr::String("&amp;");
            break;
        case L'<':
            out += korr::String("&lt;");
            break;
        case L'>':
            out += korr::String("&gt;");
            break;
        case L'"':
            out += korr::String("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

korr::String ehlTimestampText(const EHLTimestamp& time)
{
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Guards the lookup in kMonths below, which uses month - 1 as its index; an unset time (month
    // 0) ends here too.
    if (time.month < 1 || time.month > 12)
        return korr::translate("Invalid");
    // Hour 7, minute 5, second 9, day 3, month 2, year 20 give "07:05:09, 3 Feb 20": only the
    // clock part is padded, and the year is printed as stored.
    return korr::String("%0:%1:%2, %3 %4 %5")
        .arg(unsigned(time.hour), 2, 10, '0')
        .arg(unsigned(time.minute), 2, 10, '0')
        .arg(unsigned(time.second), 2, 10, '0')
        .arg(unsigned(time.day))
        .arg(korr::translate(kMonths[time.month - 1]))
        .arg(unsigned(time.year));
}

korr::String ehlRunDistanceText(std::uint32_t raw, double scalar)
{
    // Tested before scaling, since the marker times a scalar would read like a real distance.
    if (raw == EHLDataBlock::kUnknownDistance)
        return korr::String("~ [m]");
    // Raw 12345 with scalar 0.5 gives "6172.5 [m]"; with scalar 0 it gives "12345 [m]".
    const double metres = scalar == 0.0 ? double(raw) : double(raw) * scalar;
    return twoDecimals(metres) + korr::String(" [m]");
}

// The first and last bins are open-ended, so the n - 2 between them carry the width. Start 500,
// width 250 and n 4 give "&lt; 500", "500...750", "750...1000" and "&gt; 1000".
korr::String ehlBinLabel(double start, double width, int i, int n)
{
    const double lower = rounded(start + (i - 1) * width);
    const double upper = rounded(start + i * width);
    // Tested before the last bin, so a single bin (n 1) is labelled as the first.
    if (i == 0)
        return korr::String("&lt; ") + twoDecimals(rounded(start));
    if (i == n - 1)
        return korr::String("&gt; ") + twoDecimals(lower);
    return twoDecimals(lower) + korr::String("...") + twoDecimals(upper);
}

korr::String engineHistoryLogReport(const EngineHistoryLogImage& log,
                                    const EHLReportColours& colours)
{
    korr::String html = korr::String("<html><body bgcolor=\"") + colours.window +
                        korr::String("\" text=\"") + colours.text + korr::String("\" link=\"") +
                        colours.link + korr::String("\">");
    // Leaves before data() and settings() are read; the body and html tags opened above are closed
    // on this path as well.
    if (!log.hasData()) {
        html += korr::String("<center><font color=\"#777777\"><b>") +
                korr::translate("No data loaded.") + korr::String("</b></font></center>");
        return html + korr::String("</body></html>");
    }
    const EHLDataBlock& data = log.data();
    const EHLSettingsBlock& settings = log.settings();
    Table t(colours.cell);
    t.title(label("Engine History Log"));
    t.row({label("Log Start"), htmlEscaped(ehlTimestampText(data.logStart))});
    t.row({label("Run Distance"),
           htmlEscaped(ehlRunDistanceText(data.runDistance, log.roadSpeedScalar()))});

    // Looked up ahead of the table so that its heading is not written above an empty list.
    bool anyExtreme = false;
    for (const EHLExtremeValue& extreme : data.extremes)
        anyExtreme = anyExtreme || extreme.time.isSet();
    if (log.version() == EHLVersionId::V1 && anyExtreme) {
        t.spacer();
        t.header({"Measurement", "Value", "Timestamp"});
        // In the order of data.extremes; the loop pairs name and value by index, so both must
        // change together.
        const char* const names[4] = {"Max coolant", "Max fuel pressure", "Min oil pressure",
                                      "Max oil temperature"};
        for (int i = 0; i < 4; ++i) {
            const EHLExtremeValue& extreme = data.extremes[std::size_t(i)];
            if (extreme.time.isSet())
                t.row({label(names[i]), htmlEscaped(extreme.value.text()),
                       htmlEscaped(ehlTimestampText(extreme.time))});
        }
    }
    if (log.version() == EHLVersionId::V1) {
        t.spacer();
        t.header({"Setting", "Value"});
        const char* const names[4] = {"Coolant filter", "Fuel pressure filter",
                                      "Oil pressure filter", "Oil temperature filter"};
        // Stops at four although filters has five elements: the fifth is unused and has no name
        // here.
        for (int i = 0; i < 4; ++i)
            t.row({label(names[i]), htmlEscaped(settings.filters[std::size_t(i)].text())});
    }
    for (int slot = 0; slot < kEhlSlotCount; ++slot) {
        const EHLHistogram& values = data.histograms[std::size_t(slot)];
        const EHLHistogramSettings& s = settings.histograms[std::size_t(slot)];
        // A slot without bins, or with a recorded width of 0, where every edge would fall on the
        // start, is left out with its settings.
        if (values.width.value.payload() == 0 || values.bins.empty())
            continue;
        t.spacer();
        t.title(htmlEscaped(
            korr::String(korr::translate("%0 Histogram")).arg(log.histogramName(slot))));
        t.row({label("Pedal filter"), htmlEscaped(s.pedalFilter.text())});
        t.row({label("RPM Filter"), htmlEscaped(s.rpmFilter.text())});
        t.row({label("Start"), htmlEscaped(s.binStart.text())});
        t.row({label("Bin Width"), htmlEscaped(s.binWidth.text())});
        t.row({label("Bin Count"), korr::toString(unsigned(s.binCount))});
        t.header({"Bin", "Cumulative Time [s]"});
        // The edges come from the start and width recorded with the bins, not from the settings
        // shown above them, which are a separate block and may differ.
        const double start = values.start.scaledNumber();
        const double width = values.width.scaledNumber();
        const int n = int(values.bins.size());
        // Bins hold milliseconds and the column shows seconds, so 1500 is listed as 1.5.
        for (int i = 0; i < n; ++i)
            t.row({ehlBinLabel(start, width, i, n),
                   korr::toString(double(values.bins[std::size_t(i)]) / 1000.0)});
    }
    html += korr::String("<table border=0 cellspacing=2 cellpadding=5 width=\"100%\">") + t.out +
            korr::String("</table>");
    return html + korr::String("</body></html>");
}

} // namespace txcore
