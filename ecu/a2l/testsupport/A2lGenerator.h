#pragma once
// A seeded generator of large A2L descriptions for tests and benchmarks: one
// project and module with MOD_PAR, MOD_COMMON, an XCP IF_DATA, record
// layouts, conversion methods (linear, rational, formula and verbal tables
// with their COMPU_VTABs), measurements and characteristics (values,
// curves and maps with their axes), each with IF_DATA when asked, and comments
// and dotted names as tools write them; on request axis points, functions
// and groups. The same options give the same text
// on every run; the text loads without a message. Pure function.
#include <cstdint>
#include <string>

namespace A2L {

struct A2lGeneratorOptions
{
    std::uint32_t seed = 1;
    int measurements = 300000;
    int characteristics = 100000;
    int compuMethods = 20000;
    // AXIS_PTS objects (input quantities are generated measurements); with
    // some, every other curve takes a COM_AXIS on one of them.
    int axisPts = 0;
    // FUNCTIONs and GROUPs naming generated characteristics and
    // measurements (groups nest one level through SUB_GROUP).
    int functions = 0;
    int groups = 0;
    // IF_DATA blocks in every measurement and characteristic.
    bool ifData = true;
    // Lines end in CR LF (else LF).
    bool crlf = true;
};

std::string generateA2l(const A2lGeneratorOptions& options);

} // namespace A2L
