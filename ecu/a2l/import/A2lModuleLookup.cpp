/*
 * Answers look-ups by name from an index built over one module. The two that take an identifier go
 * to the document's own functions while the index is absent or not enabled, and otherwise report a
 * missing name themselves; the others ask the index alone and give null without a message, so
 * reacting to a missing name is up to the caller.
 */
#include "ecu/a2l/import/A2lModuleLookup.h"

#include "ecu/a2l/References.h"
#include "ecu/a2l/import/A2lImportMessages.h"
#include "ecu/a2l/import/ModuleIndex.h"

namespace vellora {

A2lModuleLookup::A2lModuleLookup(A2lImportMessages& messages) : messages_(messages) {}

// Defined here because the header only forward-declares ModuleIndex, and unique_ptr needs the
// complete type to delete it.
A2lModuleLookup::~A2lModuleLookup() = default;

void A2lModuleLookup::setModule(const A2L::MODULE& module, bool hashed)
{
    // A further call replaces the index and destroys the previous one.
    index_ = std::make_unique<loadera2l::ModuleIndex>(module, hashed);
}

A2L::COMPU_METHOD* A2lModuleLookup::findConversion(const A2L::Object& at,
                                                   const A2L::Identifier& name)
{
    if (!index_ || !index_->enabled())
        return A2L::findConversion(at, name);
    // An object outside a module also gives null without a message.
    if (name.value() == "NO_COMPU_METHOD" || !A2L::enclosingModule(&at))
        return nullptr;
    A2L::COMPU_METHOD* found = index_->compuMethods.find(name.value());
    // Without a reporter, report() throws for 2005, which lies within 1 to 3999, so an unknown
    // name then leaves by A2L::ReporterError instead of a null result.
    if (!found)
        messages_.report(A2L::Message(std::string(name.value()), 2005, name.location()));
    return found;
}

A2L::RECORD_LAYOUT* A2lModuleLookup::findRecordLayout(const A2L::Object& at,
                                                      const A2L::Identifier& name)
{
    if (!index_ || !index_->enabled())
        return A2L::findRecordLayout(at, name);
    if (!A2L::enclosingModule(&at))
        return nullptr;
    A2L::RECORD_LAYOUT* found = index_->recordLayouts.find(name.value());
    // As for conversions, 2005 raises the exception when there is no reporter.
    if (!found)
        messages_.report(A2L::Message(std::string(name.value()), 2005, name.location()));
    return found;
}

A2L::COMPU_TAB* A2lModuleLookup::findCompuTab(std::string_view name)
{
    return index_ ? index_->compuTabs.find(name) : nullptr;
}

A2L::COMPU_VTAB* A2lModuleLookup::findCompuVtab(std::string_view name)
{
    return index_ ? index_->compuVtabs.find(name) : nullptr;
}

A2L::COMPU_VTAB_RANGE* A2lModuleLookup::findCompuVtabRange(std::string_view name)
{
    return index_ ? index_->compuVtabRanges.find(name) : nullptr;
}

A2L::UNIT* A2lModuleLookup::findUnit(std::string_view name)
{
    return index_ ? index_->units.find(name) : nullptr;
}

A2L::MEASUREMENT* A2lModuleLookup::findMeasurementObject(std::string_view name)
{
    return index_ ? index_->measurements.find(name) : nullptr;
}

A2L::CHARACTERISTIC* A2lModuleLookup::findCharacteristicObject(std::string_view name)
{
    return index_ ? index_->characteristics.find(name) : nullptr;
}

A2L::AXIS_PTS* A2lModuleLookup::findAxisPtsObject(std::string_view name)
{
    return index_ ? index_->axisPts.find(name) : nullptr;
}

A2L::FUNCTION* A2lModuleLookup::findFunctionObject(std::string_view name)
{
    return index_ ? index_->functions.find(name) : nullptr;
}

A2L::GROUP* A2lModuleLookup::findGroupObject(std::string_view name)
{
    return index_ ? index_->groups.find(name) : nullptr;
}

} // namespace vellora
