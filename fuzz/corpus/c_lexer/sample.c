/*
 * Strings together C tokens: a continued macro, escaped quotes, hex and exponent numbers, compound
 * operators.
 */
#include <stdio.h>
#define MAX(a, b) \
    ((a) > (b) ? (a) : (b))
/* block */ typedef unsigned long size_t;
static const char* s = "x\ty\q\"";
int main(void) { size_t n = 0x1F; double d = 1.5e-3; float f = 2.5f;
    n <<= 2; n->*p; a.*b; return RED; } // end
