/*
 * Turns a token kind into its printed name by using the kind's number as the index into a fixed
 * table.
 */
#include "ecu/a2l/Symbol.h"

#include "ecu/a2l/Error.h"

namespace A2L {

const char* to_string(int symbol)
{
    // The entries stand in the order of the Symbol values, 0 to 31 without gaps: entry 13 is ";"
    // for Semicolon and entry 31 is "array_dim" for ArrayDim. A new kind needs its entry at the
    // matching position, or the kinds behind it print under wrong names.
    static const char* const names[] = {"undefined",
                                        "begin",
                                        "end",
                                        "ident",
                                        "decimal",
                                        "hex",
                                        "string",
                                        "block_comment",
                                        "line_comment",
                                        "include",
                                        "include_path",
                                        "end_include",
                                        "whitespace",
                                        ";",
                                        "=",
                                        "{",
                                        "}",
                                        "(",
                                        ")",
                                        "[",
                                        "]",
                                        "*",
                                        "->",
                                        "+",
                                        "/",
                                        ",",
                                        ".",
                                        "|",
                                        "&",
                                        "^",
                                        "~",
                                        "array_dim"};
    // The upper bound follows the table's length, so a negative number or one from 32 up raises
    // the error instead of reading outside the table.
    if (symbol < 0 || symbol >= static_cast<int>(sizeof names / sizeof names[0]))
        throw InternalError("to_string: unhandled symbol");
    return names[symbol];
}

} // namespace A2L
