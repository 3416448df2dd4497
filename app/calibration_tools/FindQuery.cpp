/*
 * Turns the texts and scripts of a search into stored criteria and applies them to the items of
 * one definition. set() stores the criteria and drops compiled scripts; search() compiles them
 * again when needed, lets the definition filter decide first, and then puts each item through the
 * name, address and object filters in that order. An address of -1 means "not set", and set() sees
 * to it that an end never stands without a start.
 */
#include "app/calibration_tools/FindQuery.h"

#include "app/scripting/FindScripts.h"
#include "core/foundation/base/WildcardList.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/VdfItem.h"

#include <utility>

namespace txcore {

namespace {

std::int64_t parseAddress(const korr::String& text)
{
    bool ok = false;
    return text.toInt64(&ok, -1);
}

} // namespace

FindQuery::FindQuery() = default;
FindQuery::~FindQuery() = default;

void FindQuery::set(const korr::String& name, const korr::String& startText,
                    const korr::String& endText, bool outputDependents, bool useWildcards,
                    const korr::String& definitionScript, const korr::String& objectScript)
{
    name_ = name.lower();
    start_ = -1;
    end_ = -1;
    if (!startText.empty())
        start_ = parseAddress(startText);
    if (!endText.empty())
        end_ = parseAddress(endText);
    // An end alone becomes a single address, and reversed ends are swapped: 0x200 to 0x100 is
    // searched as 0x100 to 0x200. addressMatches() relies on this, as it tests only start_ for a
    // missing range.
    if (end_ != -1) {
        if (start_ == -1)
            start_ = end_;
        else if (end_ < start_)
            std::swap(start_, end_);
    }
    outputDependents_ = outputDependents;
    useWildcards_ = useWildcards;
    if (useWildcards_)
        patterns_ = korr::WildcardList(name).patterns();
    scripts_.reset();
    definitionScript_ = definitionScript;
    objectScript_ = objectScript;
}

bool FindQuery::scriptsOnOwnIsolate() const
{
    return scripts_ && scripts_->usesOwnIsolate();
}

void FindQuery::prepareScripts()
{
    if (scripts_ || !hasScripts())
        return;
    // The isolate choice and the application object are read only here, so a change made after the
    // first search waits for the next set().
    scripts_ = std::make_unique<FindScripts>(ownIsolate_, app_);
    scripts_->compile(definitionScript_, objectScript_);
}

bool FindQuery::nameMatches(const vellora::VdfItem& item) const
{
    if (name_.empty())
        return true;
    const korr::String& itemName = item.name();
    if (useWildcards_) {
        for (const korr::String& pattern : patterns_)
            if (korr::WildcardList::matchWildcard(itemName.wc_str(), pattern.wc_str()))
                return true;
        return false;
    }
    return itemName.lower().find(name_) != wxString::npos;
}

bool FindQuery::addressMatches(const vellora::VdfItem& item) const
{
    if (start_ == -1)
        return true;
    const vellora::EcuDataRef ref = item.wholeDataRef();
    // Size 0 must be ruled out before the last byte is computed as end minus one. An item at
    // 0x1000 of size 0x10 covers 0x1000 to 0x100F: a search for 0x100F finds it, one for 0x1010
    // does not.
    if (!ref.hasAddress() || ref.size == 0)
        return false;
    const std::uint64_t first = std::uint32_t(start_);
    const std::uint64_t last = std::uint32_t(end_ == -1 ? start_ : end_);
    const std::uint64_t itemFirst = ref.address;
    const std::uint64_t itemLast = ref.end() - 1;
    return itemFirst <= last && first <= itemLast;
}

korr::RCPtr<korr::FindRecords> FindQuery::search(vellora::ICalibration& calibration,
                                                 const korr::String& path)
{
    // Must come before the test for an empty query, which looks at scripts_ to see whether there
    // are filter scripts.
    prepareScripts();
    auto records = korr::makeRC<korr::FindRecords>();
    if (name_.empty() && start_ == -1 && end_ == -1 && !scripts_)
        return records;
    vellora::Vdf* vdf = calibration.vdf();
    if (!vdf)
        return records;
    if (scripts_) {
        scripts_->setDefinition(vdf);
        if (!scripts_->definitionPasses())
            return records;
    }
    korr::RCPtr<korr::FindRecord> file;
    if (!path.empty())
        file = korr::FindRecord::fileRecord(path);
    int matches = 0;
    vdf->forEachItem([&](vellora::VdfItem& item) {
        if (!nameMatches(item) || !addressMatches(item))
            return;
        if (scripts_ && scripts_->hasObjectFilter() && !scripts_->objectPasses(item))
            return;
        auto record = korr::makeRC<korr::FindRecord>(item);
        if (outputDependents_)
            record->addDependents(item);
        ++matches;
        if (file)
            file->addChild(record);
        else
            records->records.push_back(record);
    });
    // A file without a match gets no record, so the list stays empty.
    if (file && matches > 0) {
        file->setSize(matches);
        records->records.push_back(file);
    }
    return records;
}

} // namespace txcore
