// The model's conversions of VARIANTs between their types.
#include "app/automation/VariantChange.h"

#include <gtest/gtest.h>

namespace korr::automation {

// Each result is converted once more, to text, so a single column of the table can hold the
// expected value of every target type. A true BOOL reads "-1" because that is the number
// VARIANT_BOOL uses for true.
TEST(VariantChange, ConversionsByTheModelsRules)
{
    automation::Variant cy;
    cy.vt = VT_CY;
    cy.cyVal = 25000; // 2.5
    automation::Variant target = Variant::ofI4(-9);
    struct Case
    {
        const char* what;
        Variant in;
        VarType to;
        HRESULT expected;
        const char* text; // the result read as text
    };
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, so neither cutting off nor
    // rounding up would pass both rows. The text of a failing row is not compared.
    const Case cases[] = {
        {"I4 to BOOL", Variant::ofI4(2), VT_BOOL, S_OK, "-1"},
        {"zero to BOOL", Variant::ofI4(0), VT_BOOL, S_OK, "0"},
        {"text True to BOOL", Variant::ofBstr(" true "), VT_BOOL, S_OK, "-1"},
        {"text number to BOOL", Variant::ofBstr("-1"), VT_BOOL, S_OK, "-1"},
        {"word to BOOL", Variant::ofBstr("abc"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        {"text to I4", Variant::ofBstr(" 42 "), VT_I4, S_OK, "42"},
        {"real text to I4", Variant::ofBstr("2.5"), VT_I4, S_OK, "2"},
        {"3.5 rounds to even", Variant::ofR8(3.5), VT_I4, S_OK, "4"},
        {"-1 to UINT", Variant::ofI4(-1), VT_UINT, DISP_E_OVERFLOW, ""},
        {"big to I4", Variant::ofUI8(1ull << 40), VT_I4, DISP_E_OVERFLOW, ""},
        {"currency to R8", cy, VT_R8, S_OK, "2.5"},
        {"empty to I4", Variant(), VT_I4, S_OK, "0"},
        {"empty to BSTR", Variant(), VT_BSTR, S_OK, ""},
        {"null to I4", Variant::ofNull(), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"error to BSTR", Variant::missing(), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
        {"by reference", Variant::ofReference(&target), VT_BSTR, S_OK, "-9"},
        {"null reference", Variant::ofReference(nullptr), VT_I4, E_INVALIDARG, ""},
        {"object to I4", Variant::ofDispatch(nullptr), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"array to BSTR", Variant::ofArray(SafeArray::ofVariants({})), VT_BSTR, DISP_E_TYPEMISMATCH,
         ""},
    };
    for (const Case& c : cases) {
        // Starts as a valid number so that a failure which left the output untouched would show: a
        // failed conversion has to leave it VT_EMPTY.
        Variant out = Variant::ofI4(7);
        EXPECT_EQ(changeType(c.in, c.to, out), c.expected) << c.what;
        if (c.expected != S_OK) {
            EXPECT_EQ(out.vt, VT_EMPTY) << c.what;
            continue;
        }
        EXPECT_EQ(out.vt, c.to) << c.what;
        Variant text;
        // The result must be readable as text before the comparison means anything, so a failure
        // here ends the test.
        ASSERT_EQ(changeType(out, VT_BSTR, text), S_OK) << c.what;
        EXPECT_EQ(text.bstrVal, String(c.text)) << c.what;
    }
}

// Unlike changeType with a separate output, which empties it on failure, the in-place form leaves
// both type and content as they were. On success the same variable takes the new type: "1e3"
// becomes the real 1000.
TEST(VariantChange, InPlaceKeepsTheValueOnFailure)
{
    Variant value = Variant::ofBstr("abc");
    EXPECT_EQ(changeTypeInPlace(value, VT_R8), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(value.bstrVal, String("abc"));
    value = Variant::ofBstr("1e3");
    EXPECT_EQ(changeTypeInPlace(value, VT_R8), S_OK);
    EXPECT_EQ(value.dblVal, 1000.0);
}

} // namespace korr::automation
