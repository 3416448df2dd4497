#pragma once
// korr::TelemetryDetails: the "Telemetry Details" report of a telemetry
// stream, the document the serial and CAN setup pages show and print: a
// title, sections of rows (one per value a stream byte or word carries,
// each with the other objects at the same memory as alias rows) and a footer
// (HTML line breaks allowed).
//
// A row's ten texts are, in order: name, units, gain ("16 Bit" for a word,
// "8 x 256 (msb)" for a byte at an even offset, "8 x 1 (lsb)" at an odd
// one), scalar and offset of a linear scaling ("{rational}" for both
// otherwise), minimum, maximum, "Yes"/"No" for signed, the bit mask ("-"
// without one) and the scaling equation of the bytes sent (the object's
// scaling of the stream value times 256^(object size - bytes)), followed by
// the enumeration as a table when there is one. A row that sends fewer
// bytes than the object holds is truncated; its byte cell ends in "*".
//
// toHtml writes the document whole; texts are written as they are (they are
// HTML already: names and units of the definition, the footer's breaks).
// Plain values; main thread (objects are read when a row is built).
#include "core/foundation/base/String.h"

#include <array>
#include <vector>

namespace vellora {
class EcuObject;
class Var;
} // namespace vellora

namespace korr {

class TelemetryDetails
{
public:
    enum Text : unsigned
    {
        Name,
        Units,
        Gain,
        Scalar,
        Offset,
        Minimum,
        Maximum,
        Signed,
        BitMask,
        Equation,
        TextCount
    };

    struct Row
    {
        std::array<String, TextCount> texts;
        // Stream bytes the row covers: 1 or 2.
        unsigned bytes = 1;
        // The row's first byte in the stream (0-based).
        unsigned offset = 0;
        bool truncated = false;
        std::vector<Row> aliases;
    };

    struct Section
    {
        String title;
        std::vector<Row> rows;
    };

    String title;
    std::vector<Section> sections;
    String footer;

    // The row of an object sent in `bytes` stream bytes from `offset`; with
    // `withAliases` every other object of its definition at the same memory
    // follows as an alias row.
    static Row row(vellora::EcuObject& object, unsigned bytes, unsigned offset,
                   bool withAliases = true);
    // A row named by the fixed value ("0x" and upper-case digits, two per
    // byte of the value's size).
    static Row fixedRow(const vellora::Var& value, unsigned bytes, unsigned offset);
    // A row named "EMPTY".
    static Row emptyRow(unsigned bytes, unsigned offset);

    // The document as HTML, appended to `out`.
    void toHtml(String& out) const;
    String toHtml() const;
};

} // namespace korr
