#pragma once
// vellora::FunctionTable: a lookup table from raw values to real values,
// shared between objects through std::shared_ptr.
//
// Entries are (raw, real) pairs kept in the order given; sort() orders them
// by raw value (reading a table sorts it).
//
// realFromRaw walks the neighbouring pairs in order and uses the first whose
// raw values enclose the value, interpolating linearly (with Var
// arithmetic) or, without interpolation, taking the nearer point (the lower
// at exactly one half). When no pair encloses it, the first-to-last pair is
// used with the fraction held to 0..1, so values beyond the table give the
// end point on that side. A raw value equal to the first point's, or a
// table of one point, gives the first point's real value; an empty table
// the int32 0. Neighbours of equal raw values enclose nothing (there is no
// slope between them), and a NaN raw value gives the first point: no
// division by zero, no undefined result.
//
// The inverse lookup interpolates back between neighbouring entries whose
// real values enclose the value, skipping pairs of equal real values, or
// along the first-to-last pair with the fraction held to 0..1 when none
// does; an empty table gives the int32 0, one entry its raw value.
//
// Neither lookup throws. One thread at a time.
//
// The archive form (the content of the element "function_table"): the
// attribute "interpolate", the extremes "lowraw", "highraw", "lowreal" and
// "highreal" (one-attribute typed numbers; reading recomputes them from the
// points) and the points as a sequence of "item" elements, each a table
// point ("raw_t", "raw", "real_t", "real"). Reading replaces the entries and
// sorts them by raw value. A binary archive holds the same fields in that
// order, the points as a count and the points.
//
// The byte form (writeBinary), little-endian: u16 point count, lowreal and
// highreal as int32, every point's real value as int32, lowraw and highraw
// as float, every point's raw value as float. Reals are truncated toward
// zero and held to the int32 range (NaN 0); raws go through the Var
// conversion to float.
#include "ecu/values/Var.h"

#include <memory>
#include <vector>

namespace korr {
class Archive;
}

namespace vellora {

class ByteWriter;

class FunctionTable
{
public:
    struct Entry
    {
        Var raw;
        Var real;
    };

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    bool interpolates() const { return interpolate_; }
    void setInterpolates(bool on) { interpolate_ = on; }

    // What a description gives for raw values the table does not cover:
    // a number (undefined when none) and a text. Kept with the table, not
    // used by the lookups.
    const Var& defaultValue() const { return defaultValue_; }
    const korr::String& defaultText() const { return defaultText_; }
    void setDefault(const Var& value, const korr::String& text)
    {
        defaultValue_ = value;
        defaultText_ = text;
    }

    // Appends and updates the extremes.
    void append(const Var& raw, const Var& real);
    // Replaces the raw or real value of an existing entry (an index beyond
    // the entries changes nothing) and recomputes the extremes.
    void setRaw(std::size_t index, const Var& raw);
    void setReal(std::size_t index, const Var& real);
    void clear();
    // Orders the entries by raw value (stable).
    void sort();
    // Sorts and drops every entry equal in both values to the one before it:
    // the form a definition keeps its points in.
    void sortAndDropDuplicates();
    // Sorts, drops entries whose raw value equals the previous one, then
    // drops every interior entry that lies within 0.001 (relative to the
    // span of its neighbours' real values) of the line through them.
    void simplify(double tolerance = 0.001);
    void recomputeExtremes();

    Var realFromRaw(const Var& raw) const;
    Var lookup(const Var& raw) const { return realFromRaw(raw); }
    Var inverse(const Var& real) const;

    // The smallest and largest of lowraw, highraw and every point's raw
    // value (undefined values left out; undefined when all are).
    Var rawMinimum() const;
    Var rawMaximum() const;

    // The byte form (above). More than 65535 points write the count's low
    // 16 bits, as the field holds no more.
    void writeBinary(ByteWriter& writer) const;

    void serialize(korr::Archive& archive);

    const Var& lowRaw() const { return lowRaw_; }
    const Var& highRaw() const { return highRaw_; }
    const Var& lowReal() const { return lowReal_; }
    const Var& highReal() const { return highReal_; }

private:
    std::vector<Entry> entries_;
    bool interpolate_ = true;
    Var defaultValue_;
    korr::String defaultText_;
    Var lowRaw_, highRaw_, lowReal_, highReal_;
};

using FunctionTablePtr = std::shared_ptr<FunctionTable>;

// The element "function_table" holding the table: written when there is a
// table; reading makes a new, empty table and reads it when the element
// exists, else leaves none. A binary archive has a presence byte first.
// Returns whether there is a table.
bool archiveFunctionTable(korr::Archive& archive, FunctionTablePtr& table);

} // namespace vellora
