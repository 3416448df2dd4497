#include "ecu/definition/VdfNameIndex.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"

namespace vellora {
namespace {

inline wchar_t foldUnit(wchar_t ch)
{
    return korr::toLowerUnit(ch);
}

std::wstring_view viewOf(const korr::String& text)
{
    return std::wstring_view(text.wc_str(), text.length());
}

} // namespace

std::size_t VdfNameIndex::NoCaseHash::operator()(std::wstring_view text) const noexcept
{
    // FNV-1a over the folded units.
    std::size_t hash = 1469598103934665603ull;
    for (wchar_t ch : text) {
        hash ^= static_cast<std::size_t>(foldUnit(ch));
        hash *= 1099511628211ull;
    }
    return hash;
}

bool VdfNameIndex::NoCaseEqual::operator()(std::wstring_view a, std::wstring_view b) const noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldUnit(a[i]) != foldUnit(b[i]))
            return false;
    return true;
}

void VdfNameIndex::clear()
{
    exact_.clear();
    noCase_.clear();
    dynamic_.clear();
}

void VdfNameIndex::add(VdfItem* item)
{
    if (!item)
        return;
    if (!vdf_)
        vdf_ = item->vdf();
    if (item->hasDynamicName())
        dynamic_.push_back(item);
    const korr::String name = item->name();
    const std::wstring key(name.wc_str(), name.length());
    exact_[key].item = item;
    noCase_[key].item = item;
    for (const korr::String& old : item->oldNames()) {
        const std::wstring oldKey(old.wc_str(), old.length());
        exact_[oldKey].oldItem = item;
        noCase_[oldKey].oldItem = item;
    }
}

VdfItem* VdfNameIndex::findDynamic(const korr::String& name, bool exactCase) const
{
    if (dynamic_.empty() || !vdf_ || !vdf_->dynamicNamesEnabled())
        return nullptr;
    const std::wstring_view wanted = viewOf(name);
    for (VdfItem* item : dynamic_) {
        const korr::String shown = item->displayName(nullptr);
        if (exactCase ? viewOf(shown) == wanted : NoCaseEqual()(viewOf(shown), wanted))
            return item;
    }
    return nullptr;
}

VdfItem* VdfNameIndex::find(const korr::String& name, bool exactCase, bool withOldNames,
                            bool exactDisplayName) const
{
    if (exactDisplayName) {
        exactCase = true;
        withOldNames = false;
    }
    if (VdfItem* item = findDynamic(name, exactCase))
        return item;
    const std::wstring_view key = viewOf(name);
    const Entry* entry = nullptr;
    if (exactCase) {
        if (auto it = exact_.find(key); it != exact_.end())
            entry = &it->second;
    } else if (auto it = noCase_.find(key); it != noCase_.end()) {
        entry = &it->second;
    }
    if (!entry)
        return nullptr;
    return entry->item ? entry->item : (withOldNames ? entry->oldItem : nullptr);
}

} // namespace vellora
