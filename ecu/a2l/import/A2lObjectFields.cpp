#include "ecu/a2l/import/A2lObjectFields.h"

#include "core/foundation/base/FormatMessage.h"
#include "ecu/a2l/Keywords.h"
#include "ecu/a2l/String.h"
#include "ecu/a2l/import/A2lConversions.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/A2lMessage.h"
#include "ecu/a2l/import/A2lModuleLookup.h"
#include "ecu/a2l/import/LoaderA2L.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"

#include <utility>

namespace vellora {

A2lObjectFields::A2lObjectFields(Vdf& definition, A2lImportMessages& messages,
                                 A2lModuleLookup& lookup, A2lConversions& conversions)
    : definition_(definition), messages_(messages), lookup_(lookup), conversions_(conversions)
{}

void A2lObjectFields::setDataReference(EcuObject& object, const A2lAddress& address,
                                       std::uint8_t typeCode)
{
    object.setAddress(address.address, std::uint32_t(address.size));
    object.setPage(std::uint16_t(address.extension));
    if (typeCode != 0)
        object.setRawType(typeCode);
    setTypeFlags(object, typeCode);
}

void A2lObjectFields::setTypeFlags(EcuObject& object, std::uint8_t typeCode)
{
    const bool floating = (typeCode & 0x40) != 0;
    object.setFlag(EcuObject::kFloatingRaw, floating);
    object.setFlag(EcuObject::kSigned, (typeCode & 0x80) != 0);
    if (ComType* value = object.asComType())
        value->setFloatingPoint(floating);
}

void A2lObjectFields::setNames(EcuObject& object, std::string_view name,
                               std::string_view longIdentifier,
                               const A2L::DISPLAY_IDENTIFIER* displayIdentifier)
{
    korr::String wideName = a2lText(name);
    object.setName(wideName);
    object.setIdentifiers(std::move(wideName), a2lText(longIdentifier),
                          displayIdentifier ? a2lText(displayIdentifier->DisplayName.value())
                                            : object.displayIdentifier());
}

void A2lObjectFields::startConversion(ComType& object)
{
    object.resetConversionCache();
    object.setPhysicalDisplay(true);
}

void A2lObjectFields::applyConversionNamed(ComType& object, const A2L::Object& owner,
                                           const A2L::Identifier& conversion, std::string_view name)
{
    if (A2L::COMPU_METHOD* method = lookup_.findConversion(owner, conversion))
        conversions_.applyConversion(object, *method, name);
}

void A2lObjectFields::applyUnitAndFormat(ComType& object, const A2L::PHYS_UNIT* unit,
                                         const A2L::FORMAT* format)
{
    if (unit)
        conversions_.setUnitFromUtf8(object, unit->Unit.value());
    if (format)
        conversions_.applyFormat(object, format->FormatString.value(), format);
}

void A2lObjectFields::applyLimits(ComType& object, double lower, double upper)
{
    object.setRawRange(object.scaledToRaw(lower), object.scaledToRaw(upper));
    object.setPhysicalMin(lower);
    object.setPhysicalMax(upper);
}

void A2lObjectFields::applyExtendedLimits(ComType& object, const A2L::EXTENDED_LIMITS* limits)
{
    if (limits)
        object.setExtendedRawRange(object.scaledToRaw(limits->LowerLimit.value),
                                   object.scaledToRaw(limits->UpperLimit.value));
}

void A2lObjectFields::applyLinks(EcuObject& object, const A2L::SYMBOL_LINK* symbol,
                                 const A2L::MODEL_LINK* model)
{
    if (symbol) {
        object.setAttribute("_v", a2lText(symbol->SymbolName.value()));
        if (symbol->Offset.value != 0)
            object.setAttribute("_voff", korr::formatMessage("%0", symbol->Offset.value));
    }
    if (model)
        object.setAttribute("_mlnk", a2lText(model->ModelLink.value()));
}

void A2lObjectFields::applyCalibrationAccess(EcuObject& object,
                                             const A2L::CALIBRATION_ACCESS* access)
{
    if (!access)
        return;
    const std::string_view type = access->Type.name();
    if (type == "CALIBRATION") {
        object.setFlag(EcuObject::kReadOnly, false);
    } else if (type == "NO_CALIBRATION") {
        object.setFlag(EcuObject::kReadOnly, true);
    } else if (type == "NOT_IN_MCD_SYSTEM") {
        object.setFlag(EcuObject::kReadOnly, true);
        object.setFlag(EcuObject::kHidden, true);
    } else {
        object.setFlag(EcuObject::kReadOnly, true);
        messages_.reportAt(4004, std::string(type), access);
    }
}

void A2lObjectFields::applyDisplayBase(ComType& object, const A2L::List<A2L::IF_DATA>& ifData)
{
    for (const A2L::IF_DATA& block : ifData) {
        if (block.name() != "KORR")
            continue;
        if (const A2L::Identifier* base = A2L::asIdentifier(block.content.valueAfter("BASE"))) {
            const std::string_view value = base->value();
            if (value == "HEX" || value == "BINARY") {
                object.setDisplayFormat(korr::String());
                object.setPhysicalDisplay(false);
                object.setDisplayBase(value == "HEX" ? ComType::DisplayBase::Hexadecimal
                                                     : ComType::DisplayBase::Binary);
            }
        }
        if (const A2L::Dynamic::Impl* item = block.content.valueAfter("FORMAT"))
            if (const A2L::String* text = item->as<A2L::String>())
                object.setDisplayFormat(a2lText(text->value()));
    }
}

void A2lObjectFields::reportIgnored(std::string_view name, const A2L::Object& at,
                                    std::initializer_list<std::pair<bool, const char*>> keywords)
{
    for (const auto& [present, keyword] : keywords)
        if (present)
            messages_.reportAt(4004, korr::formatMessage("%0: Ignored %1", name, keyword).toUtf8(),
                               &at);
}

bool A2lObjectFields::checkElementCount(EcuObject& object, std::string_view name,
                                        const A2L::Object& at)
{
    std::vector<std::uint64_t> counts;
    for (int i = 0; i < object.axisCount(); ++i)
        if (MetaObject* axis = object.axis(i))
            counts.push_back(std::uint64_t(axis->siteCount()));
    if (checkedElementCount(counts))
        return true;
    reportElementCount(name, at);
    return false;
}

void A2lObjectFields::reportElementCount(std::string_view name, const A2L::Object& at,
                                         std::uint64_t limit)
{
    messages_.reportAt(4004, a2lMessage("%0: Too many elements (more than %1)", name, limit), &at);
}

bool A2lObjectFields::checkDeposit(const A2L::DEPOSIT* deposit, A2lImportMessages& messages)
{
    if (!deposit || deposit->Mode.name() == "ABSOLUTE")
        return true;
    messages.reportAt(4004, "DEPOSIT mode other than ABSOLUTE is not supported", deposit);
    return false;
}

void A2lObjectFields::removeObject(VdfItem& item)
{
    LoaderA2L::DeleteVisitor remover(definition_);
    item.accept(remover);
}

} // namespace vellora
