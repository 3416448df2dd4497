/*
 * Maps message codes to fixed display names through a single switch.
 */
#include "ecu/a2l/CodeName.h"

namespace A2L {

// The result is a string literal: it is never null, lives as long as the program and must not be
// freed.
const char* codeName(int code)
{
    switch (code) {
    case 0:
        return "None";
    case 1:
        return "Internal";
    case 1000:
        return "SyntaxError";
    case 1001:
        return "Unexpected Symbol";
    case 1002:
        return "Unicode Encoding";
    case 2000:
        return "Expected ASAP2_VERSION";
    case 2001:
        return "Expected PROJECT";
    case 2002:
        return "Expected A2ML Declaration";
    case 2003:
        return "Unknown Enum Value";
    case 2004:
        return "Duplicate Name in AML";
    case 2005:
        return "Undeclared identifier";
    case 2006:
        return "Undeclared AML identifier";
    case 2007:
        // Differs from the name of 4009 only in its capitals, so tell the two apart by code and
        // not by comparing text.
        return "Invalid string length";
    case 3000:
        return "Failed to open file";
    case 3001:
        return "Failed to read from file";
    case 3002:
        return "Node not bound";
    // The name is printed as the users have always seen it.
    case 3003:
        return "Attemped to access null Ptr field";
    case 3004:
        return "Expected Ptr or List element";
    case 3005:
        return "Expected tag";
    case 3006:
        return "Enum class not defined";
    case 3007:
        return "Invalid enum identifier";
    case 3008:
        return "Enum class duplicate definition";
    case 3009:
        return "Object already created";
    case 3010:
        return "Required object";
    case 3011:
        return "Illegal identifier";
    case 3012:
        return "Enum value not set";
    case 4000:
        return "Warning";
    case 4001:
        return "Ignored unexpected node";
    case 4002:
        return "Inexact floating point type conversion";
    case 4003:
        return "Integer out of range of underlying type";
    case 4004:
        return "Feature not supported";
    // 2004 is the separate code for a duplicate inside AML; this name carries no such hint.
    case 4005:
        return "Duplicate name";
    case 4006:
        return "System constant not defined";
    case 4007:
        return "Invalid format string";
    case 4008:
        return "Ignored IF_DATA";
    case 4009:
        return "Invalid String Length";
    // Gaps inside a range end here too: 1003 and 4010 both give "Error". A new code therefore
    // needs its own case, or its reports print this general word without any other sign that the
    // name is lacking.
    default:
        return "Error";
    }
}

} // namespace A2L
