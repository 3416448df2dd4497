#pragma once
// Scalings and function tables as items of the structured store (the
// calibration and log containers), and back.
//
// - A scaling that passes its validity test (a linear one) becomes an item
//   101, any other an item 288; both are named by value 1002 (name + "_SC").
//   Item 101 holds the gain (1011) and offset (1012) as doubles and has no
//   value 1142 (1142 = 1 marks the inverse form, gain and offset then
//   giving raw from physical). Item 288 holds the four coefficients of
//   (a x + b) / (c x + d) as doubles: a 1011, b 1012, c 1143, d 1144.
// - A function table becomes an item 102 named name + "_FT", with its
//   interpolation flag (1007, byte) and one child item 108 per entry: the
//   raw value as 16 bits (1025), its store type code (6056, 8-bit, see
//   storageTypeCode), its 8 payload bytes (13502) and the physical value
//   (1031, double).
// Readers take what they find; missing values keep the defaults (gain 1,
// offset 0). Items are used by one thread at a time, like their session.
#include "ecu/values/FunctionTable.h"
#include "ecu/values/RationalFunction.h"
#include "platform/zephrin5/Zephrin5Item.h"

namespace vellora {

constexpr std::uint16_t kScalingItem = 101;
constexpr std::uint16_t kRationalScalingItem = 288;
constexpr std::uint16_t kFunctionTableItem = 102;

// A linear scaling is valid for the gain-and-offset form.
inline bool isValidLinearScaling(const RationalFunction& scaling)
{
    return scaling.isLinear();
}

// Appends the item under `parent` and returns it (no item on failure).
Zephrin5::Item writeScalingItem(const Zephrin5::Item& parent, const korr::String& name,
                                const RationalFunction& scaling);
Zephrin5::Item writeFunctionTableItem(const Zephrin5::Item& parent, const korr::String& name,
                                      const FunctionTable& table);
// The same values written into an existing item (a sensor item carries its
// scaling and table itself): the linear form deletes 1142, 1143 and 1144;
// the table's entries replace every child item 108. False when the store
// refuses.
bool writeScalingValues(const Zephrin5::Item& item, const RationalFunction& scaling);
bool writeFunctionTableValues(const Zephrin5::Item& item, const FunctionTable& table);
// By the item's kind: 288 the rational form, any other the linear one.
RationalFunction readScalingItem(const Zephrin5::Item& item);
// In the form given, whatever the item's kind (a sensor item names its kind
// in a value of its own).
RationalFunction readScalingItem(const Zephrin5::Item& item, bool rationalForm);
FunctionTable readFunctionTableItem(const Zephrin5::Item& item);

} // namespace vellora
