/*
 * Pairs the run-time type of each listed class with an English display name in a local table, then
 * walks that table, translating each name and registering it for its type. Translation happens
 * during the call, so the language in force at that moment decides the registered text.
 */
#include "ecu/objects/ObjectKindNames.h"

#include "core/foundation/base/String.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuLogBuffer.h"
#include "ecu/objects/EcuRegister.h"
#include "ecu/objects/EcuString.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/LogMapTarget.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/ParameterTable.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfItem.h"

#include <typeinfo>

namespace vellora {

void registerObjectKindNames()
{
    // A std::type_info cannot be copied, so the entry holds a reference; the object that typeid
    // names lives until the program ends.
    struct Entry
    {
        const std::type_info& type;
        const char* name;
    };
    // Display names need not follow class names: Parameter appears as "Channel" and SecurityChar
    // as "Security".
    const Entry entries[] = {
        {typeid(EcuRegister), "ECU Register"}, {typeid(EcuLogBuffer), "Log Buffer"},
        {typeid(SecurityChar), "Security"},    {typeid(Option), "Option"},
        {typeid(Parameter), "Channel"},        {typeid(Table), "Table"},
        {typeid(Map), "Map"},                  {typeid(LogMap), "Log Map"},
        {typeid(LogMapTarget), "Log Map Target"}, {typeid(EcuString), "String"},
        {typeid(DataStream), "Data Stream"},   {typeid(UserScalar), "User Scalar"},
        {typeid(Enumeration), "Enumeration"},  {typeid(ParameterTable), "Channel Table"},
        {typeid(Profile), "Profile"},          {typeid(Category), "Category"},
    };
    for (const Entry& entry : entries)
        registerObjectTypeName(entry.type, korr::translate(entry.name));
}

} // namespace vellora
