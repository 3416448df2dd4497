#pragma once
// vellora::A2lModuleLookup: the look-ups of module objects by name for one
// A2L import (conversions, tables, record layouts, units, measurements,
// characteristics, axis points, functions, groups). Each gives the first
// object of its name, as a scan in file order would find it, through
// per-module hash indexes (ModuleIndex.h); with the indexes off the look-ups
// scan in file order (the baseline of the benchmark).
//
// Until setModule() every look-up gives null, except findConversion and
// findRecordLayout, which then follow the document's own rules
// (ecu/a2l/References.h) as they do with the indexes off. The conversion
// look-up keeps the document's rules: "NO_COMPU_METHOD" gives null
// silently, and an unknown name reports 2005 at the identifier; so does an
// unknown record layout. The module must outlive the look-up;
// single-threaded.
#include <memory>
#include <string_view>

namespace A2L {
class AXIS_PTS;
class CHARACTERISTIC;
class COMPU_METHOD;
class COMPU_TAB;
class COMPU_VTAB;
class COMPU_VTAB_RANGE;
class FUNCTION;
class GROUP;
class Identifier;
class MEASUREMENT;
class MODULE;
class Object;
class RECORD_LAYOUT;
class UNIT;
} // namespace A2L

namespace vellora {

class A2lImportMessages;

namespace loadera2l {
class ModuleIndex;
}

class A2lModuleLookup
{
public:
    explicit A2lModuleLookup(A2lImportMessages& messages);
    ~A2lModuleLookup();
    A2lModuleLookup(const A2lModuleLookup&) = delete;
    A2lModuleLookup& operator=(const A2lModuleLookup&) = delete;

    // The module to look in; `hashed` off makes every look-up a scan.
    void setModule(const A2L::MODULE& module, bool hashed);

    A2L::COMPU_METHOD* findConversion(const A2L::Object& at, const A2L::Identifier& name);
    A2L::RECORD_LAYOUT* findRecordLayout(const A2L::Object& at, const A2L::Identifier& name);
    A2L::COMPU_TAB* findCompuTab(std::string_view name);
    A2L::COMPU_VTAB* findCompuVtab(std::string_view name);
    A2L::COMPU_VTAB_RANGE* findCompuVtabRange(std::string_view name);
    A2L::UNIT* findUnit(std::string_view name);
    A2L::MEASUREMENT* findMeasurementObject(std::string_view name);
    A2L::CHARACTERISTIC* findCharacteristicObject(std::string_view name);
    A2L::AXIS_PTS* findAxisPtsObject(std::string_view name);
    A2L::FUNCTION* findFunctionObject(std::string_view name);
    A2L::GROUP* findGroupObject(std::string_view name);

private:
    A2lImportMessages& messages_;
    std::unique_ptr<loadera2l::ModuleIndex> index_;
};

} // namespace vellora
