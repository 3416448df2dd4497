#include "ecu/a2l/KeywordNames.h"

#include "ecu/a2l/TokenCursor.h"

namespace A2L {
namespace {

// In byte order: the index plus 0x5001 is the kind code.
const char* const kBlockKeywords[] = {"A2ML",
                                      "ANNOTATION",
                                      "ANNOTATION_TEXT",
                                      "AR_COMPONENT",
                                      "AXIS_DESCR",
                                      "AXIS_PTS",
                                      "BIT_OPERATION",
                                      "BLOB",
                                      "CALIBRATION_HANDLE",
                                      "CALIBRATION_METHOD",
                                      "CHARACTERISTIC",
                                      "COMPU_METHOD",
                                      "COMPU_TAB",
                                      "COMPU_VTAB",
                                      "COMPU_VTAB_RANGE",
                                      "DEF_CHARACTERISTIC",
                                      "DEPENDENT_CHARACTERISTIC",
                                      "FIX_AXIS_PAR_LIST",
                                      "FORMULA",
                                      "FRAME",
                                      "FUNCTION",
                                      "FUNCTION_LIST",
                                      "GROUP",
                                      "HEADER",
                                      "IF_DATA",
                                      "INSTANCE",
                                      "IN_MEASUREMENT",
                                      "LOC_MEASUREMENT",
                                      "MAP_LIST",
                                      "MEASUREMENT",
                                      "MEMORY_LAYOUT",
                                      "MEMORY_SEGMENT",
                                      "MODULE",
                                      "MOD_COMMON",
                                      "MOD_PAR",
                                      "OUT_MEASUREMENT",
                                      "OVERWRITE",
                                      "PROJECT",
                                      "RECORD_LAYOUT",
                                      "REF_CHARACTERISTIC",
                                      "REF_GROUP",
                                      "REF_MEASUREMENT",
                                      "STRUCTURE_COMPONENT",
                                      "SUB_FUNCTION",
                                      "SUB_GROUP",
                                      "TRANSFORMER",
                                      "TRANSFORMER_IN_OBJECTS",
                                      "TRANSFORMER_OUT_OBJECTS",
                                      "TYPEDEF_AXIS",
                                      "TYPEDEF_BLOB",
                                      "TYPEDEF_CHARACTERISTIC",
                                      "TYPEDEF_MEASUREMENT",
                                      "TYPEDEF_STRUCTURE",
                                      "UNIT",
                                      "USER_RIGHTS",
                                      "VARIANT_CODING",
                                      "VAR_ADDRESS",
                                      "VAR_CHARACTERISTIC",
                                      "VAR_CRITERION",
                                      "VAR_FORBIDDEN_COMB",
                                      "VIRTUAL",
                                      "VIRTUAL_CHARACTERISTIC"};
constexpr int kBlockCount = sizeof kBlockKeywords / sizeof kBlockKeywords[0];
static_assert(kBlockCount == 62);

} // namespace

const char* keywordName(std::uint16_t kind)
{
    if (kind >= 0x5001 && kind < 0x5001 + kBlockCount)
        return kBlockKeywords[kind - 0x5001];
    // The tagged keywords the model has classes for so far.
    switch (kind) {
    case 0x4001:
        return "A2ML_VERSION";
    case 0x400F:
        return "ASAP2_VERSION";
    default:
        return "";
    }
}

std::uint16_t blockKeywordKind(std::string_view name)
{
    const int index = findName(kBlockKeywords, kBlockCount, name);
    return index < 0 ? 0 : static_cast<std::uint16_t>(0x5001 + index);
}

} // namespace A2L
