#include "app/conversion/ConversionTemplateEntry.h"

#include "core/foundation/paths/Paths.h"

#include <algorithm>

namespace txcore {

namespace {

template <class Member>
std::size_t removeMismatches(ConversionTemplateList& list, const vellora::EcuIdentity& identity,
                             Member member)
{
    const auto end =
        std::remove_if(list.begin(), list.end(), [&](const ConversionTemplateEntry& e) {
            return !vellora::EcuIdentity::matches(e.*member, identity);
        });
    const auto removed = std::size_t(list.end() - end);
    list.erase(end, list.end());
    return removed;
}

} // namespace

korr::String ConversionTemplateEntry::displayText() const
{
    return name + korr::String(" (") + korr::fileName(path) + korr::String(")");
}

std::size_t removeSourceMismatches(ConversionTemplateList& list,
                                   const vellora::EcuIdentity& identity)
{
    return removeMismatches(list, identity, &ConversionTemplateEntry::sourceIdentity);
}

std::size_t removeTargetMismatches(ConversionTemplateList& list,
                                   const vellora::EcuIdentity& identity)
{
    return removeMismatches(list, identity, &ConversionTemplateEntry::targetIdentity);
}

} // namespace txcore
