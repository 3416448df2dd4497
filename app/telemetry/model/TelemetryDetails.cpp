/*
 * Builds the rows of the telemetry report from ECU objects and writes the finished document as
 * HTML. An object becomes a set of cell texts when its row is built, so writing the document later
 * reads no object again. The row builders share one contract: they fill the texts by index, and
 * the writer emits them in index order under a fixed heading line. Title, sections and footer are
 * set by the caller before toHtml runs.
 */
#include "app/telemetry/model/TelemetryDetails.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/Var.h"

#include <cmath>
#include <cstdio>

namespace korr {

namespace {

// Floating values in fixed notation with six decimals, integers in decimal.
String numberText(const vellora::Var& value)
{
    // An undefined value gives an empty cell, so a missing limit does not show as 0.
    if (value.isUndefined())
        return String();
    if (value.isFloating())
        return String("%1").arg(value.toDouble(), 'f', 6);
    if (value.isSigned())
        return String("%1").arg(static_cast<long long>(value.payload()));
    return String("%1").arg(static_cast<unsigned long long>(value.payload()));
}

String maskText(std::uint64_t mask, std::uint64_t size)
{
    // A mask of 0 means that the object has none, hence the dash instead of zeros.
    if (mask == 0)
        return String("-");
    // Two digits per object byte, with the size held to 1..8 so that the text fits the buffer:
    // mask 0xFF of a 2-byte object gives "0x00FF", and the longest text is 18 characters plus the
    // terminator.
    const int digits = int(2 * std::min<std::uint64_t>(std::max<std::uint64_t>(size, 1), 8));
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(mask));
    return String(text);
}

vellora::RationalFunction scalingOf(vellora::EcuObject& object)
{
    // An object that is not a ComType has no scaling to ask for and gets the default-constructed
    // function.
    if (const vellora::ComType* typed = object.asComType())
        return typed->scalingFunction();
    return vellora::RationalFunction();
}

String enumerationTable(const vellora::Enumeration& enumeration)
{
    String out("<br/><table>\r\n");
    for (const vellora::Enumeration::Entry& entry : enumeration.entries()) {
        out += "<tr>\r\n";
        out += "<td>";
        out += numberText(entry.value);
        out += "</td><td>";
        out += entry.name;
        out += "</td></tr>\r\n";
    }
    out += "</table>\r\n";
    return out;
}

TelemetryDetails::Row buildRow(vellora::EcuObject& object, unsigned bytes, unsigned offset)
{
    TelemetryDetails::Row row;
    row.bytes = bytes;
    row.offset = offset;
    auto& t = row.texts;
    t[TelemetryDetails::Name] = object.name();
    t[TelemetryDetails::Units] = object.units();
    if (bytes == 2)
        t[TelemetryDetails::Gain] = translate("16 Bit");
    else
        t[TelemetryDetails::Gain] =
            translate(offset % 2 ? String("8 x 1 (lsb)") : String("8 x 256 (msb)"));
    // The scalar and offset cells come from the object's own scaling, before the factor for
    // left-out bytes that goes into the equation below.
    const vellora::RationalFunction scaling = scalingOf(object);
    if (scaling.isLinear()) {
        t[TelemetryDetails::Scalar] = numberText(scaling.a());
        t[TelemetryDetails::Offset] = numberText(scaling.b());
    } else {
        t[TelemetryDetails::Scalar] = String("{rational}");
        t[TelemetryDetails::Offset] = String("{rational}");
    }
    t[TelemetryDetails::Minimum] = numberText(object.minimum());
    t[TelemetryDetails::Maximum] = numberText(object.maximum());
    t[TelemetryDetails::Signed] = object.isSigned() ? String("Yes") : String("No");
    const std::uint64_t size = object.byteSize();
    t[TelemetryDetails::BitMask] = maskText(object.mask(), size);
    // The bytes sent are the top of the value: the stream value stands for
    // the value divided by 256 per byte left out.
    vellora::RationalFunction equation = scaling;
    // A 2-byte object sent as one byte gets the factor 2^8 = 256, so the stream value 0x12 enters
    // the object's scaling as 0x1200. The factor is composed inside the scaling because it has to
    // act on the raw value first. The exponent stops at 64 for larger objects.
    if (size > bytes) {
        const double factor = std::ldexp(1.0, int(8 * std::min<std::uint64_t>(size - bytes, 8)));
        equation = scaling.compose(
            vellora::RationalFunction(vellora::Var::ofDouble(factor), vellora::Var::ofDouble(0.0),
                                      vellora::Var::ofDouble(0.0), vellora::Var::ofDouble(1.0)));
    }
    t[TelemetryDetails::Equation] = equation.text();
    if (const vellora::Enumeration* enumeration = object.enumeration())
        t[TelemetryDetails::Equation] += enumerationTable(*enumeration);
    row.truncated = bytes < size;
    return row;
}

void appendCell(String& out, const String& text)
{
    out += "<td valign=\"top\">";
    out += text;
    out += "</td>";
}

// Writes the first cell and then the texts in enum order: eleven cells, matching the eleven
// headings in toHtml. A new or moved Text entry needs the same change there.
void appendRow(String& out, const TelemetryDetails::Row& row, const String& first)
{
    out += "<tr>";
    appendCell(out, first);
    for (const String& text : row.texts)
        appendCell(out, text);
    out += "</tr>";
}

} // namespace

TelemetryDetails::Row TelemetryDetails::row(vellora::EcuObject& object, unsigned bytes,
                                            unsigned offset, bool withAliases)
{
    Row result = buildRow(object, bytes, offset);
    if (!withAliases)
        return result;
    // An object without a definition gets no aliases. They are made with buildRow, not row, so an
    // alias carries no aliases of its own and two objects at one address cannot list each other
    // endlessly.
    if (vellora::Vdf* vdf = object.vdf())
        for (vellora::EcuObject* other : vdf->objectsAt(object.address()))
            if (other && other != &object)
                result.aliases.push_back(buildRow(*other, bytes, offset));
    return result;
}

// Only the name is filled; the other texts stay empty but still produce their cells, which keeps
// the columns aligned.
TelemetryDetails::Row TelemetryDetails::fixedRow(const vellora::Var& value, unsigned bytes,
                                                 unsigned offset)
{
    Row result;
    result.bytes = bytes;
    result.offset = offset;
    result.texts[Name] = value.toHexString();
    return result;
}

TelemetryDetails::Row TelemetryDetails::emptyRow(unsigned bytes, unsigned offset)
{
    Row result;
    result.bytes = bytes;
    result.offset = offset;
    result.texts[Name] = translate("EMPTY");
    return result;
}

void TelemetryDetails::toHtml(String& out) const
{
    out += "<html>";
    out += "<head><style type=\"text/css\">";
    out += "*{font-family:sans-serif;}";
    out += "</style></head>";
    out += "<body>";
    out += "<h2>Telemetry Details</h2>";
    out += "<p>" + title + "</p>";
    for (const Section& section : sections) {
        out += "<p>" + section.title + "</p>";
        out += "<table border=\"0\" cellspacing=\"5\" width=\"100%\">";
        if (section.rows.empty()) {
            out += "<thead><tr bgcolor=\"#EEEEEE\"><td>No Data</td></tr></thead>";
        } else {
            out += "<thead><tr bgcolor=\"#EEEEEE\"><td>Byte</td><td>Name</td><td>Units</td>"
                   "<td>Gain</td><td>Scalar</td><td>Offset</td><td>Min</td><td>Max</td>"
                   "<td>Signed?</td><td>Bitmask</td><td>Scaling Equation</td></tr></thead>";
            for (const Row& row : section.rows) {
                // Labels count from 1, and words count in pairs of bytes: offset 4 is "Byte 5" for
                // a one-byte row and "Word 3" for a two-byte row.
                String first = row.bytes == 1 ? String("Byte %1").arg(row.offset + 1)
                                              : String("Word %1").arg(row.offset / 2 + 1);
                if (row.truncated)
                    first += "*";
                appendRow(out, row, first);
                // The empty first cell shows that an alias shares the byte or word of the row
                // above.
                for (const Row& alias : row.aliases)
                    appendRow(out, alias, String());
            }
        }
        out += "</table>";
    }
    out += "<p>" + footer + "</p>";
    out += "</body></html>";
}

String TelemetryDetails::toHtml() const
{
    String out;
    toHtml(out);
    return out;
}

} // namespace korr
