#pragma once
// FindQuery: the criteria of a search in ECU definitions and the search of
// one definition by them. An item is found when it passes every criterion
// that is set: its name (a part of it in any case, or with wildcards one of
// the ";"-separated patterns matching the whole name), an address range
// that its memory overlaps (both ends included, compared as 32-bit values;
// an item without an address or of size 0 never overlaps), and an object
// filter script. A definition filter script decides first whether the
// definition is searched at all (FindScripts.h: a script that throws or does
// not compile lets nothing pass). A query without any criterion finds
// nothing.
//
// A search of a definition file puts the objects found below a record of
// the file; a search of the current calibration (empty path) lists them at
// the top level. Dependent objects, when asked for, follow as child records
// to any depth, an object already on the branch left out.
//
// The scripts are compiled on the first search after set(); a query that
// searches for a folder search keeps them on an isolate of its own. Main
// thread while it has scripts (FindThread runs their searches there);
// without scripts any one thread at a time.
#include "app/calmodel/FindModel.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {
class ICalibration;
class VdfItem;
} // namespace vellora

namespace txcore {

class AppScript;
class FindScripts;

class FindQuery
{
public:
    FindQuery();
    ~FindQuery();
    FindQuery(const FindQuery&) = delete;
    FindQuery& operator=(const FindQuery&) = delete;

    // Address texts go through the core number parser (decimal, "0x", "$",
    // a trailing "h", "0b"); an end alone is the start too, and an end below
    // the start swaps them. With wildcards the name is split at ";" into
    // patterns. Any compiled script is dropped.
    void set(const korr::String& name, const korr::String& startText,
             const korr::String& endText, bool outputDependents, bool useWildcards,
             const korr::String& definitionScript, const korr::String& objectScript);

    // The scripts run on an isolate of their own rather than the main
    // thread's (a search of definitions other than the current one).
    void setOwnIsolate(bool own) { ownIsolate_ = own; }
    // The application object scripts see as "app" (may be null).
    void setAppScript(AppScript* app) { app_ = app; }

    korr::RCPtr<korr::FindRecords> search(vellora::ICalibration& calibration,
                                          const korr::String& path);

    const korr::String& name() const { return name_; }
    std::int64_t startAddress() const { return start_; }
    std::int64_t endAddress() const { return end_; }
    bool outputDependents() const { return outputDependents_; }
    bool useWildcards() const { return useWildcards_; }
    const std::vector<korr::String>& patterns() const { return patterns_; }
    bool hasScripts() const { return !definitionScript_.empty() || !objectScript_.empty(); }
    // Whether the scripts, once compiled, are on an isolate of their own.
    bool scriptsOnOwnIsolate() const;

    // Whether the item passes the name and address criteria.
    bool nameMatches(const vellora::VdfItem& item) const;
    bool addressMatches(const vellora::VdfItem& item) const;

private:
    void prepareScripts();

    korr::String name_;
    std::int64_t start_ = -1;
    std::int64_t end_ = -1;
    bool outputDependents_ = false;
    bool useWildcards_ = false;
    std::vector<korr::String> patterns_{korr::String(L"*")};
    korr::String definitionScript_;
    korr::String objectScript_;
    bool ownIsolate_ = false;
    AppScript* app_ = nullptr;
    std::unique_ptr<FindScripts> scripts_;
};

// The criteria of a search, as the find window's callers name them.
using FindCriteria = FindQuery;

} // namespace txcore
