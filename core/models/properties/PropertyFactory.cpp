/*
 * Builds property descriptions from help entries and keeps a property's archived value as text.
 */
#include "core/models/properties/PropertyFactory.h"

#include "core/foundation/archive/Archive.h"

namespace korr {

PropertyDescriptionPtr describeProperty(const HelpIdData& help, unsigned flags)
{
    return describeProperty(String::fromUtf8(help.id), help.title, help.tip, flags);
}

bool serializeValueElement(Archive& archive, Property& property)
{
    // Only a load can return false: the element was not read and the property keeps its value.
    if (archive.loading()) {
        String text;
        if (!transferElement(archive, L"value", text))
            return false;
        property.setValueText(text);
        return true;
    }
    String text = property.valueText();
    transferElement(archive, L"value", text);
    return true;
}

} // namespace korr
