#pragma once
// The interface of objects whose properties the properties panel shows: the
// panel asks hasProperties, then takes the provider's shared property model.
// A provider creates its model when it is first asked and keeps it; callers
// may hold the shared pointer past the provider's end (the properties then
// read as expired). Main thread only.
#include <memory>

namespace korr {

class PropertyModel;

class IPropertyProvider
{
public:
    virtual ~IPropertyProvider() = default;

    virtual bool hasProperties() = 0;
    virtual std::shared_ptr<PropertyModel> propertyModel() = 0;
};

} // namespace korr
