#include "ecu/calibration/VdfItemMatchers.h"

#include "ecu/objects/EcuObject.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <typeinfo>

namespace vellora {

namespace {

wchar_t foldedUnit(wchar_t ch);

// Equal ignoring case, each unit lowered on its own.
bool sameFolded(const korr::String& a, const korr::String& b)
{
    const std::size_t length = a.length();
    if (length != b.length())
        return false;
    const wchar_t* x = a.wc_str();
    const wchar_t* y = b.wc_str();
    for (std::size_t i = 0; i < length; ++i)
        if (x[i] != y[i] && foldedUnit(x[i]) != foldedUnit(y[i]))
            return false;
    return true;
}

bool amongAlternatives(const korr::String& name, const MetaObject& object)
{
    for (int i = 0, n = object.oldNameCount(); i < n; ++i)
        if (sameFolded(object.oldName(i), name))
            return true;
    return false;
}

// The object's name, read in place where it is stored.
const korr::String& nameOf(const MetaObject& object, korr::String& holder)
{
    if (const VdfItem* item = object.asVdfItem())
        return item->storedName();
    holder = object.name();
    return holder;
}

wchar_t foldedUnit(wchar_t ch)
{
    if (ch >= L'A' && ch <= L'Z')
        return wchar_t(ch + (L'a' - L'A'));
    if (ch < 0x80)
        return ch;
    return wchar_t(std::towlower(wint_t(ch)));
}

// Appends the folded text to `out` and answers its hash (FNV-1a over the
// folded units).
std::uint64_t appendFolded(const korr::String& text, std::wstring& out)
{
    const std::size_t start = out.size();
    out.append(text.wc_str(), text.length());
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t *ch = out.data() + start, *end = out.data() + out.size(); ch != end; ++ch) {
        *ch = foldedUnit(*ch);
        hash = (hash ^ std::uint64_t(std::uint32_t(*ch))) * 0x100000001b3ull;
    }
    return hash;
}

// The objects of a list lie apart in memory: their names are asked for a
// few places ahead of their use, in steps (the object, the name's record,
// its text).
void prefetchName(const std::vector<MetaObject*>& objects, std::size_t at)
{
    if (at + 2 < objects.size() && objects[at + 2])
        __builtin_prefetch(objects[at + 2]);
    if (at + 1 < objects.size() && objects[at + 1])
        if (const VdfItem* item = objects[at + 1]->asVdfItem()) {
            const char* record = reinterpret_cast<const char*>(&item->storedName());
            __builtin_prefetch(record);
            __builtin_prefetch(record + 64);
        }
    if (at < objects.size() && objects[at])
        if (const VdfItem* item = objects[at]->asVdfItem())
            __builtin_prefetch(item->storedName().wc_str());
}

std::size_t tableSizeFor(std::size_t entries)
{
    std::size_t size = 16;
    while (size < entries * 2)
        size *= 2;
    return size;
}

} // namespace

std::wstring foldedName(const korr::String& text)
{
    std::wstring out(text.wc_str(), text.length());
    for (wchar_t& ch : out)
        ch = foldedUnit(ch);
    return out;
}

bool ProfileSelection::admits(const MetaObject& object) const
{
    const EcuObject* ecuObject = object.asEcuObject();
    static const std::vector<std::int32_t> none;
    const std::vector<std::int32_t>& profiles = ecuObject ? ecuObject->profiles() : none;
    bool anyEntry = false;
    for (std::int32_t entry : entries) {
        if (entry == kSkip)
            continue;
        anyEntry = true;
        if (entry == kAll)
            return true;
        if (entry == kNone) {
            if (profiles.empty())
                return true;
            continue;
        }
        if (entry >= 0 && std::find(profiles.begin(), profiles.end(), entry) != profiles.end())
            return true;
    }
    // Skip entries alone select as an empty list does.
    return !anyEntry;
}

// ---- By name ----

bool VdfNameMatcher::matches(MetaObject* item, MetaObject* candidate)
{
    if (!item || !candidate)
        return false;
    korr::String itemHolder, candidateHolder;
    const korr::String& itemName = nameOf(*item, itemHolder);
    const korr::String& candidateName = nameOf(*candidate, candidateHolder);
    return sameFolded(itemName, candidateName) || amongAlternatives(itemName, *candidate) ||
           amongAlternatives(candidateName, *item);
}

void VdfNameMatcher::prepare(const std::vector<MetaObject*>* candidates)
{
    buildIndex(candidates, {});
}

void VdfNameMatcher::enter(Table& table, std::size_t start, std::uint64_t hash,
                           std::uint32_t position)
{
    const std::size_t length = texts_.size() - start;
    if (start > kFree || length > kFree || table.empty()) {
        texts_.resize(start);
        unique_ = false;
        return;
    }
    // One probe finds the text entered before or the free slot for it.
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = std::size_t(hash) & mask;; at = (at + 1) & mask) {
        Entry& entry = table[at];
        if (entry.position == kFree) {
            entry = Entry{hash, position, std::uint32_t(start), std::uint32_t(length)};
            return;
        }
        if (entry.hash == hash && entry.length == length &&
            std::wmemcmp(texts_.data() + entry.text, texts_.data() + start, length) == 0) {
            texts_.resize(start);
            unique_ = false;
            return;
        }
    }
}

void VdfNameMatcher::enterKept(Table& table, std::size_t start, std::size_t length,
                               std::uint64_t hash, std::uint32_t position)
{
    if (start > kFree || length > kFree || table.empty())
        return;
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = std::size_t(hash) & mask;; at = (at + 1) & mask) {
        Entry& entry = table[at];
        if (entry.position == kFree) {
            entry = Entry{hash, position, std::uint32_t(start), std::uint32_t(length)};
            return;
        }
        if (entry.hash == hash && entry.length == length &&
            std::wmemcmp(texts_.data() + entry.text, texts_.data() + start, length) == 0)
            return;
    }
}

std::uint32_t VdfNameMatcher::find(const Table& table, const wchar_t* text, std::size_t length,
                                   std::uint64_t hash) const
{
    if (table.empty())
        return kFree;
    const std::size_t mask = table.size() - 1;
    for (std::size_t at = std::size_t(hash) & mask;; at = (at + 1) & mask) {
        const Entry& entry = table[at];
        if (entry.position == kFree)
            return kFree;
        if (entry.hash == hash && entry.length == length &&
            std::wmemcmp(texts_.data() + entry.text, text, length) == 0)
            return entry.position;
    }
}

void VdfNameMatcher::buildIndex(const std::vector<MetaObject*>* candidates,
                                const std::function<bool(const MetaObject&)>& admitted)
{
    names_.clear();
    alternatives_.clear();
    texts_.clear();
    unique_ = !admitted;
    prepared_ = candidates;
    preparedData_ = candidates ? candidates->data() : nullptr;
    preparedSize_ = candidates ? candidates->size() : 0;
    if (!candidates || candidates->size() > std::numeric_limits<std::uint32_t>::max() / 4) {
        // Too many to index: every lookup scans.
        prepared_ = nullptr;
        preparedData_ = nullptr;
        preparedSize_ = 0;
        return;
    }
    names_.assign(tableSizeFor(candidates->size()), Entry{});
    // The alternative names are entered after the walk, in the same order,
    // once their number is known (without any the table stays empty and
    // lookups end at once).
    struct Pending
    {
        std::uint64_t hash;
        std::size_t start;
        std::size_t length;
        std::uint32_t position;
    };
    std::vector<Pending> pending;
    for (std::uint32_t i = 0; i < candidates->size(); ++i) {
        prefetchName(*candidates, i + 1);
        MetaObject* candidate = (*candidates)[i];
        if (!candidate || (admitted && !admitted(*candidate)))
            continue;
        // Positions ascend: the first one entered stays.
        const std::size_t start = texts_.size();
        enter(names_, start, appendFolded(nameOf(*candidate, holder_), texts_), i);
        for (int k = 0, n = candidate->oldNameCount(); k < n; ++k) {
            const std::size_t from = texts_.size();
            const std::uint64_t hash = appendFolded(candidate->oldName(k), texts_);
            pending.push_back(Pending{hash, from, texts_.size() - from, i});
        }
    }
    if (!pending.empty())
        unique_ = false;
    alternatives_.assign(pending.empty() ? 0 : tableSizeFor(pending.size()), Entry{});
    for (const Pending& p : pending)
        enterKept(alternatives_, p.start, p.length, p.hash, p.position);
}

bool VdfNameMatcher::indexedMatch(MetaObject* item, const std::vector<MetaObject*>& candidates,
                                  MetaObject*& partner)
{
    partner = nullptr;
    if (!item || !prepared_ || &candidates != prepared_ || candidates.data() != preparedData_ ||
        candidates.size() != preparedSize_)
        return false;
    // With every name its own and no alternative names anywhere, the one
    // candidate whose name is the item's is the answer; in a definition of
    // the same build it stands where the item does.
    if (unique_ && item->oldNameCount() == 0) {
        const int index = item->vdfIndex();
        if (index >= 0 && std::size_t(index) < candidates.size() &&
            candidates[std::size_t(index)]) {
            MetaObject* guess = candidates[std::size_t(index)];
            korr::String guessHolder;
            if (sameFolded(nameOf(*item, holder_), nameOf(*guess, guessHolder))) {
                partner = guess;
                return true;
            }
        }
    }
    // The lowest position of the three rules' hits is the scan's answer.
    std::uint32_t best = kFree;
    scratch_.clear();
    const std::uint64_t hash = appendFolded(nameOf(*item, holder_), scratch_);
    best = std::min(best, find(names_, scratch_.data(), scratch_.size(), hash));
    best = std::min(best, find(alternatives_, scratch_.data(), scratch_.size(), hash));
    for (int k = 0, n = item->oldNameCount(); k < n; ++k) {
        scratch_.clear();
        const std::uint64_t alternative = appendFolded(item->oldName(k), scratch_);
        best = std::min(best, find(names_, scratch_.data(), scratch_.size(), alternative));
    }
    partner = best < candidates.size() ? candidates[best] : nullptr;
    return true;
}

MetaObject* VdfNameMatcher::firstMatch(MetaObject* item, const std::vector<MetaObject*>& candidates)
{
    // The index knows this class's rule only: a subclass with its own is
    // scanned.
    MetaObject* partner = nullptr;
    if (typeid(*this) == typeid(VdfNameMatcher) && indexedMatch(item, candidates, partner))
        return partner;
    return VdfItemMatcher::firstMatch(item, candidates);
}

// ---- By data reference ----

bool VdfDataRefMatcher::matches(MetaObject* item, MetaObject* candidate)
{
    if (!item || !candidate)
        return false;
    const EcuDataRef a = item->address(-1);
    const EcuDataRef b = candidate->address(-1);
    return a.address == b.address && a.size == b.size && a.page == b.page;
}

// ---- Binary compatible ----

bool BinaryCompatibleVdfItemMatcher::matches(MetaObject* item, MetaObject* candidate)
{
    if (!item || !candidate || !inner_.matches(item, candidate))
        return false;
    if (item->rawType() != candidate->rawType())
        return false;
    const int axes = item->axisCount();
    if (axes != candidate->axisCount())
        return false;
    for (int i = 0; i < axes; ++i) {
        MetaObject* a = item->axis(i);
        MetaObject* b = candidate->axis(i);
        if (!a || !b || a->siteCount() != b->siteCount())
            return false;
    }
    return true;
}

// ---- By name within profile selections ----

bool VdfNameAndProfileMatcher::selectionsFor(const Vdf* itemVdf, const Vdf* candidateVdf,
                                             const ProfileSelection*& itemSelection,
                                             const ProfileSelection*& candidateSelection) const
{
    itemSelection = candidateSelection = nullptr;
    if (itemVdf == first_.vdf && candidateVdf == second_.vdf) {
        itemSelection = &first_;
        candidateSelection = &second_;
    } else if (itemVdf == second_.vdf && candidateVdf == first_.vdf) {
        itemSelection = &second_;
        candidateSelection = &first_;
    }
    return itemSelection && itemVdf != candidateVdf;
}

bool VdfNameAndProfileMatcher::matches(MetaObject* item, MetaObject* candidate)
{
    if (!item || !candidate)
        return false;
    const ProfileSelection* itemSelection = nullptr;
    const ProfileSelection* candidateSelection = nullptr;
    if (!selectionsFor(item->vdf(), candidate->vdf(), itemSelection, candidateSelection))
        return false;
    return VdfNameMatcher::matches(item, candidate) && itemSelection->admits(*item) &&
           candidateSelection->admits(*candidate);
}

void VdfNameAndProfileMatcher::prepare(const std::vector<MetaObject*>* candidates)
{
    // Candidates of one definition (a walk's usual list) are judged by that
    // definition's selection alone, whatever the item: only those it admits
    // are indexed.
    indexedVdf_ = nullptr;
    const Vdf* vdf = nullptr;
    bool one = candidates && !candidates->empty();
    for (std::size_t i = 0; one && i < candidates->size(); ++i) {
        const MetaObject* candidate = (*candidates)[i];
        if (!candidate || (i > 0 && candidate->vdf() != vdf))
            one = false;
        else
            vdf = candidate->vdf();
    }
    if (!one || !vdf || (vdf != first_.vdf && vdf != second_.vdf)) {
        buildIndex(nullptr, {});
        return;
    }
    const ProfileSelection& selection = vdf == second_.vdf ? second_ : first_;
    buildIndex(candidates,
               [&selection](const MetaObject& candidate) { return selection.admits(candidate); });
    indexedVdf_ = vdf;
}

MetaObject* VdfNameAndProfileMatcher::firstMatch(MetaObject* item,
                                                 const std::vector<MetaObject*>& candidates)
{
    MetaObject* partner = nullptr;
    if (typeid(*this) == typeid(VdfNameAndProfileMatcher) && indexedVdf_ &&
        indexedMatch(item, candidates, partner)) {
        // The indexed list: every candidate is of the indexed definition.
        const ProfileSelection* itemSelection = nullptr;
        const ProfileSelection* candidateSelection = nullptr;
        if (!selectionsFor(item->vdf(), indexedVdf_, itemSelection, candidateSelection) ||
            !itemSelection->admits(*item))
            return nullptr;
        return partner;
    }
    return VdfItemMatcher::firstMatch(item, candidates);
}

} // namespace vellora
