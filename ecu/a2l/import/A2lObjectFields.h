#pragma once
// vellora::A2lObjectFields: the fields that measurements, characteristics and
// axis points share when the A2L import turns them into ECU objects: the
// data reference and type flags, the names, the conversion, unit and display
// format, the limits, the links to the model, the calibration access, the
// display base of IF_DATA "KORR", the messages for ignored keywords and the
// bound on an object's element count; and the checks and steps every kind
// needs (the DEPOSIT mode, the removal of an object that failed after it was
// created). What cannot be mapped is reported (4004) and left out.
// Single-threaded.
#include "ecu/a2l/import/A2lAddress.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace A2L {
class CALIBRATION_ACCESS;
class DEPOSIT;
class DISPLAY_IDENTIFIER;
class EXTENDED_LIMITS;
class FORMAT;
class IF_DATA;
class Identifier;
class MODEL_LINK;
class Object;
class PHYS_UNIT;
class SYMBOL_LINK;
template <class T>
class List;
} // namespace A2L

namespace vellora {

class A2lConversions;
class A2lImportMessages;
class A2lModuleLookup;
class ComType;
class EcuObject;
class Vdf;
class VdfItem;

class A2lObjectFields
{
public:
    A2lObjectFields(Vdf& definition, A2lImportMessages& messages, A2lModuleLookup& lookup,
                    A2lConversions& conversions);
    A2lObjectFields(const A2lObjectFields&) = delete;
    A2lObjectFields& operator=(const A2lObjectFields&) = delete;

    // Address, size, extension (as the page), the raw type when known and
    // the type flags.
    static void setDataReference(EcuObject& object, const A2lAddress& address,
                                 std::uint8_t typeCode);
    // The floating-point and signed flags of a data type code.
    static void setTypeFlags(EcuObject& object, std::uint8_t typeCode);
    // Name, source name and long name; the display name when given.
    static void setNames(EcuObject& object, std::string_view name, std::string_view longIdentifier,
                         const A2L::DISPLAY_IDENTIFIER* displayIdentifier);
    // Resets the cached conversion and switches the physical display on.
    static void startConversion(ComType& object);
    // The COMPU_METHOD `conversion` names, when the module has one.
    void applyConversionNamed(ComType& object, const A2L::Object& owner,
                              const A2L::Identifier& conversion, std::string_view name);
    void applyUnitAndFormat(ComType& object, const A2L::PHYS_UNIT* unit, const A2L::FORMAT* format);
    // Physical limits to the raw range (through the conversion) and the
    // physical range.
    static void applyLimits(ComType& object, double lower, double upper);
    static void applyExtendedLimits(ComType& object, const A2L::EXTENDED_LIMITS* limits);
    // "_v", "_voff" (when not 0) and "_mlnk".
    static void applyLinks(EcuObject& object, const A2L::SYMBOL_LINK* symbol,
                           const A2L::MODEL_LINK* model);
    void applyCalibrationAccess(EcuObject& object, const A2L::CALIBRATION_ACCESS* access);
    // IF_DATA "KORR": BASE HEX or BINARY, FORMAT "text".
    static void applyDisplayBase(ComType& object, const A2L::List<A2L::IF_DATA>& ifData);
    // 4004 "<name>: Ignored <keyword>" at `at` for each keyword present.
    void reportIgnored(std::string_view name, const A2L::Object& at,
                       std::initializer_list<std::pair<bool, const char*>> keywords);
    // The product of the object's axis sizes is at most kMaxA2lElements;
    // else 4004 at `at` and false.
    bool checkElementCount(EcuObject& object, std::string_view name, const A2L::Object& at);
    // 4004 "<name>: Too many elements (more than <limit>)" at `at`.
    void reportElementCount(std::string_view name, const A2L::Object& at,
                            std::uint64_t limit = kMaxA2lElements);

    // Absent or ABSOLUTE: true. Any other mode reports 4004 "DEPOSIT mode
    // other than ABSOLUTE is not supported" at the keyword: false.
    bool checkDeposit(const A2L::DEPOSIT* deposit) { return checkDeposit(deposit, messages_); }
    static bool checkDeposit(const A2L::DEPOSIT* deposit, A2lImportMessages& messages);
    // Removes an object that failed after it was created from the
    // definition (LoaderA2L::DeleteVisitor).
    void removeObject(VdfItem& item);

private:
    Vdf& definition_;
    A2lImportMessages& messages_;
    A2lModuleLookup& lookup_;
    A2lConversions& conversions_;
};

} // namespace vellora
