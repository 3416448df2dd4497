#pragma once
// The lookups by which readers of a loaded file follow references between
// keywords.
//
// findConversion and findRecordLayout search the MODULE that encloses the
// referencing object (the first MODULE among its parents), in list order,
// for the first COMPU_METHOD or RECORD_LAYOUT whose Name equals the
// identifier's value byte for byte. "NO_COMPU_METHOD" names no conversion
// and gives null without a report. A name that matches nothing gives null
// and reports 2005 (the name as text, at the identifier's token) to the
// reporter of the file the object hangs under; an object outside any MODULE
// gives null without a report. With the default throwing reporter the
// report raises A2L::ReporterError. Single-threaded.
#include "ecu/a2l/Keywords.h"

#include <cstddef>
#include <string_view>

namespace A2L {

// The MODULE at that position of the PROJECT's list; A2L::NullOptionalError
// when there is none.
MODULE& module(const PROJECT& project, std::size_t index);
// The first IF_DATA of the MODULE with that name ("XCP"); null when none.
IF_DATA* findIfData(const MODULE& module, std::string_view name);

COMPU_METHOD* findConversion(const Object& object, const Identifier& identifier);
RECORD_LAYOUT* findRecordLayout(const Object& object, const Identifier& identifier);

COMPU_METHOD* findConversion(const MEASUREMENT& measurement);
COMPU_METHOD* findConversion(const CHARACTERISTIC& characteristic);
RECORD_LAYOUT* findRecordLayout(const CHARACTERISTIC& characteristic);
COMPU_METHOD* findConversion(const AXIS_PTS& axisPoints);
RECORD_LAYOUT* findRecordLayout(const AXIS_PTS& axisPoints);

} // namespace A2L
