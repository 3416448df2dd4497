#include "ecu/a2l/References.h"

#include "ecu/a2l/File.h"

namespace A2L {
namespace {

void reportUndeclared(const Object& object, const Identifier& identifier)
{
    for (const Object* p = &object; p; p = p->parent()) {
        if (p->kind() != File::kKind)
            continue;
        if (Reporter* reporter = static_cast<const File*>(p)->document().reporter())
            reporter->report(Report(std::string(identifier.value()), 2005, identifier.location()));
        return;
    }
}

template <class T>
T* findNamed(const List<T>& list, const Object& object, const Identifier& identifier)
{
    for (T& element : list)
        if (element.Name.value() == identifier.value())
            return &element;
    reportUndeclared(object, identifier);
    return nullptr;
}

} // namespace

MODULE& module(const PROJECT& project, std::size_t index)
{
    if (index >= project.MODULE.size())
        throw NullOptionalError();
    return project.MODULE[index];
}

IF_DATA* findIfData(const MODULE& module, std::string_view name)
{
    for (IF_DATA& ifData : module.IF_DATA)
        if (ifData.name() == name)
            return &ifData;
    return nullptr;
}

COMPU_METHOD* findConversion(const Object& object, const Identifier& identifier)
{
    const MODULE* module = enclosingModule(&object);
    if (!module || identifier.value() == "NO_COMPU_METHOD")
        return nullptr;
    return findNamed(module->COMPU_METHOD, object, identifier);
}

RECORD_LAYOUT* findRecordLayout(const Object& object, const Identifier& identifier)
{
    const MODULE* module = enclosingModule(&object);
    if (!module)
        return nullptr;
    return findNamed(module->RECORD_LAYOUT, object, identifier);
}

COMPU_METHOD* findConversion(const MEASUREMENT& measurement)
{
    return findConversion(measurement, measurement.Conversion);
}

COMPU_METHOD* findConversion(const CHARACTERISTIC& characteristic)
{
    return findConversion(characteristic, characteristic.Conversion);
}

RECORD_LAYOUT* findRecordLayout(const CHARACTERISTIC& characteristic)
{
    return findRecordLayout(characteristic, characteristic.Deposit);
}

COMPU_METHOD* findConversion(const AXIS_PTS& axisPoints)
{
    return findConversion(axisPoints, axisPoints.Conversion);
}

RECORD_LAYOUT* findRecordLayout(const AXIS_PTS& axisPoints)
{
    return findRecordLayout(axisPoints, axisPoints.DepositAr);
}

} // namespace A2L
