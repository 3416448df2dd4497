#include "ecu/objects/ComString.h"

namespace vellora::legacy {
namespace {

template <class Source, class Target>
void copyStringFields(const Source& source, Target& target)
{
    target.setName(source.name());
    target.setAddress(source.baseAddress(), source.elementSize(), source.elementGap());
    // The third word carried the length of old records; it means nothing
    // to the other class.
    target.setAddressWord(0);
    target.setFlag(EcuObject::kReadOnly, source.flags() & EcuObject::kReadOnly);
    target.setFlag(EcuObject::kSigned, source.flags() & EcuObject::kSigned);
    target.setLength(source.length());
}

} // namespace

void ComString::copyTo(const ComString& source, EcuString& target)
{
    copyStringFields(source, target);
}

void ComString::copyTo(const EcuString& source, ComString& target)
{
    copyStringFields(source, target);
}

} // namespace vellora::legacy
