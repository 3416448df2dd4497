#pragma once
// The list of an ECU definition's objects of one kind, for T = Parameter,
// Option, Table, Map, ParameterTable, LogMap, LogMapTarget and UserScalar
// (the list of log-map targets counts the definition's log maps and takes
// each log map's target). Without a definition the list holds no objects.
// An object belongs to the list only when it is an item of this very
// definition at its own index. Main thread only.
//
// sharedParameterModel keeps one program-wide parameter list for pickers
// that belong to no session: asked for another definition it lets the old
// list go and makes a new one.
#include "app/calmodel/AbstractVdfObjectModel.h"

namespace vellora {
class LogMap;
class LogMapTarget;
class Map;
class Option;
class Parameter;
class ParameterTable;
class Table;
class UserScalar;
} // namespace vellora

namespace korr {

template <class T>
class VdfObjectModel : public AbstractVdfObjectModel
{
public:
    explicit VdfObjectModel(vellora::Vdf* definition = nullptr) : AbstractVdfObjectModel(definition)
    {}

    vellora::MetaObject* objectAt(int index) const override;
    int objectCount() const override;
    int indexOfName(const String& name) const override;
    int indexOf(const vellora::MetaObject* object) const override;
};

extern template class VdfObjectModel<vellora::Parameter>;
extern template class VdfObjectModel<vellora::Option>;
extern template class VdfObjectModel<vellora::Table>;
extern template class VdfObjectModel<vellora::Map>;
extern template class VdfObjectModel<vellora::ParameterTable>;
extern template class VdfObjectModel<vellora::LogMap>;
extern template class VdfObjectModel<vellora::LogMapTarget>;
extern template class VdfObjectModel<vellora::UserScalar>;

// A counted reference to the program-wide parameter list of the definition
// (a list without objects for null).
RCPtr<VdfObjectModel<vellora::Parameter>> sharedParameterModel(vellora::Vdf* definition);

} // namespace korr
