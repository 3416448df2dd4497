/*
 * Translates between A2L type codes and keyword names in both directions, over one table for
 * keywords outside "/begin" and one for block keywords. A code is its group's base plus the
 * position of the name, so lookups by code index a table directly and lookups by name search for
 * the position and add the base. The order of the tables is therefore part of the numbering. Type
 * words and objects are first reduced to a single code. A miss gives an empty name or 0 instead of
 * an error.
 */
#include "ecu/a2l/KeywordNames.h"

#include "ecu/a2l/Object.h"
#include "ecu/a2l/TokenCursor.h"

namespace A2L {
namespace {

// In byte order: the index plus 0x4001 is the code.
const char* const kTaggedKeywords[] = {
    "A2ML_VERSION",
    "ADDRESS_TYPE",
    "ADDR_EPK",
    "ALIGNMENT_BYTE",
    "ALIGNMENT_FLOAT16_IEEE",
    "ALIGNMENT_FLOAT32_IEEE",
    "ALIGNMENT_FLOAT64_IEEE",
    "ALIGNMENT_INT64",
    "ALIGNMENT_LONG",
    "ALIGNMENT_WORD",
    "ANNOTATION_LABEL",
    "ANNOTATION_ORIGIN",
    "ARRAY_SIZE",
    "AR_PROTOTYPE_OF",
    "ASAP2_VERSION",
    "AXIS_PTS_4",
    "AXIS_PTS_5",
    "AXIS_PTS_REF",
    "AXIS_PTS_X",
    "AXIS_PTS_Y",
    "AXIS_PTS_Z",
    "AXIS_RESCALE_X",
    "BIT_MASK",
    "BYTE_ORDER",
    "CALIBRATION_ACCESS",
    "CALIBRATION_HANDLE_TEXT",
    "COEFFS",
    "COEFFS_LINEAR",
    "COMPARISON_QUANTITY",
    "COMPU_TAB_REF",
    "CONSISTENT_EXCHANGE",
    "CONVERSION",
    "CPU_TYPE",
    "CURVE_AXIS_REF",
    "CUSTOMER",
    "CUSTOMER_NO",
    "DATA_SIZE",
    "DEFAULT_VALUE",
    "DEFAULT_VALUE_NUMERIC",
    "DEPOSIT",
    "DISCRETE",
    "DISPLAY_IDENTIFIER",
    "DIST_OP_4",
    "DIST_OP_5",
    "DIST_OP_X",
    "DIST_OP_Y",
    "DIST_OP_Z",
    "ECU",
    "ECU_ADDRESS",
    "ECU_ADDRESS_EXTENSION",
    "ECU_CALIBRATION_OFFSET",
    "ENCODING",
    "EPK",
    "ERROR_MASK",
    "EXTENDED_LIMITS",
    "FIX_AXIS_PAR",
    "FIX_AXIS_PAR_DIST",
    "FIX_NO_AXIS_PTS_4",
    "FIX_NO_AXIS_PTS_5",
    "FIX_NO_AXIS_PTS_X",
    "FIX_NO_AXIS_PTS_Y",
    "FIX_NO_AXIS_PTS_Z",
    "FNC_VALUES",
    "FORMAT",
    "FORMULA_INV",
    "FRAME_MEASUREMENT",
    "FUNCTION_VERSION",
    "GUARD_RAILS",
    "IDENTIFICATION",
    "INPUT_QUANTITY",
    "LAYOUT",
    "LEFT_SHIFT",
    "LIMITS",
    "MATRIX_DIM",
    "MAX_GRAD",
    "MAX_REFRESH",
    "MODEL_LINK",
    "MONOTONY",
    "NO_AXIS_PTS_4",
    "NO_AXIS_PTS_5",
    "NO_AXIS_PTS_X",
    "NO_AXIS_PTS_Y",
    "NO_AXIS_PTS_Z",
    "NO_OF_INTERFACES",
    "NO_RESCALE_X",
    "NUMBER",
    "OFFSET_4",
    "OFFSET_5",
    "OFFSET_X",
    "OFFSET_Y",
    "OFFSET_Z",
    "PHONE_NO",
    "PHYS_UNIT",
    "PROJECT_NO",
    "READ_ONLY",
    "READ_WRITE",
    "REF_MEMORY_SEGMENT",
    "REF_UNIT",
    "RESERVED",
    "RIGHT_SHIFT",
    "RIP_ADDR_4",
    "RIP_ADDR_5",
    "RIP_ADDR_W",
    "RIP_ADDR_X",
    "RIP_ADDR_Y",
    "RIP_ADDR_Z",
    "ROOT",
    "SHIFT_OP_4",
    "SHIFT_OP_5",
    "SHIFT_OP_X",
    "SHIFT_OP_Y",
    "SHIFT_OP_Z",
    "SIGN_EXTEND",
    "SI_EXPONENTS",
    "SRC_ADDR_4",
    "SRC_ADDR_5",
    "SRC_ADDR_X",
    "SRC_ADDR_Y",
    "SRC_ADDR_Z",
    "STATIC_ADDRESS_OFFSETS",
    "STATIC_RECORD_LAYOUT",
    "STATUS_STRING_REF",
    "STEP_SIZE",
    "SUPPLIER",
    "SYMBOL_LINK",
    "SYMBOL_TYPE_LINK",
    "SYSTEM_CONSTANT",
    "UNIT_CONVERSION",
    "USER",
    "VAR_MEASUREMENT",
    "VAR_NAMING",
    "VAR_SELECTION_CHARACTERISTIC",
    "VAR_SEPARATOR",
    "VERSION",
};
// In byte order: the index plus 0x5001 is the code.
const char* const kBlockKeywords[] = {
    "A2ML",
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
    "VIRTUAL_CHARACTERISTIC",
};
constexpr int kTaggedCount = sizeof kTaggedKeywords / sizeof kTaggedKeywords[0];
constexpr int kBlockCount = sizeof kBlockKeywords / sizeof kBlockKeywords[0];
// The counts fix the ends of the two code ranges, 0x4086 and 0x503E. A name inserted in the middle
// moves the code of each name after it, so codes written as numbers elsewhere would have to move
// with it. The check sees the counts only, not the order or an exchanged name.
static_assert(kTaggedCount == 134 && kBlockCount == 62);

} // namespace

const char* keywordName(std::uint16_t code)
{
    // The upper bound is exclusive: 0x4001 + 134 is 0x4087, so 0x4086 still gives VERSION while
    // 0x4087 falls through.
    if (code >= 0x4001 && code < 0x4001 + kTaggedCount)
        return kTaggedKeywords[code - 0x4001];
    if (code >= 0x5001 && code < 0x5001 + kBlockCount)
        return kBlockKeywords[code - 0x5001];
    // An empty string and not null, because keywordName(const Object&) builds a string_view
    // straight from this result.
    return "";
}

const char* typeWordName(std::uint32_t typeWord)
{
    const auto low = static_cast<std::uint16_t>(typeWord & 0xFFFF);
    // For 0x500B6001 the low half 0x6001 masks to 0x6000, so the high half 0x500B is looked up and
    // gives CHARACTERISTIC. This step is taken once: a high half that is itself a container code
    // lies in neither range and gives the empty name.
    if ((low & 0xF000) == 0x6000)
        return keywordName(static_cast<std::uint16_t>(typeWord >> 16));
    return keywordName(low);
}

// The view refers to a string literal, so it stays valid after the object is gone.
std::string_view keywordName(const Object& object)
{
    return typeWordName(object.typeWord());
}

std::uint16_t blockKeywordKind(std::string_view name)
{
    const int index = findName(kBlockKeywords, kBlockCount, name);
    // MODULE stands at index 32 and gives 0x5021. 0 can mark a miss because the codes of this
    // group start at 0x5001.
    return index < 0 ? 0 : static_cast<std::uint16_t>(0x5001 + index);
}

std::uint16_t taggedKeywordKind(std::string_view name)
{
    const int index = findName(kTaggedKeywords, kTaggedCount, name);
    // Only this group is searched: MODULE gives 0 here, so a caller that does not know a keyword's
    // form has to ask both functions.
    return index < 0 ? 0 : static_cast<std::uint16_t>(0x4001 + index);
}

} // namespace A2L
