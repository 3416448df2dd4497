#pragma once
// txcore::VdfSearchResult: one file the definition search found, and the
// record-list model of the search results (columns "Name", "Date modified",
// "Path"). The "Date modified" column sorts by the file time itself, so two
// files of the same shown minute keep their true order; every cell's tooltip
// is the installed-definition tooltip of the row. Main thread (the
// model); a result may be built on any thread.
#include "core/models/model/RandomAccessModel.h"
#include "ecu/install/EcuInstallHandler.h"

#include <cstdint>
#include <string>

namespace txcore {

struct VdfSearchResult : vellora::InstalledEcu
{
    VdfSearchResult() = default;
    // From the file alone: both paths are the file, the identity is the
    // first the file declares (empty when it cannot be read: the row is
    // still made), the times come from the file system.
    explicit VdfSearchResult(const korr::String& path, const vellora::EcuServices& services =
                                                           *vellora::EcuServices::defaults());

    // The modification time as local date and time.
    korr::String dateText;
    // The last-write time as a file time (0 when unknown).
    std::int64_t modifiedTime = 0;
    // "FileSha1" of the identity, else the file's SHA-1 in hexadecimal.
    std::string fingerprint;
};

struct VdfSearchResultTraits : korr::FieldTraits<VdfSearchResult>
{
    enum Column
    {
        columnName = 0,
        columnDate = 1,
        columnPath = 2
    };

    VdfSearchResultTraits();
    // The date column by the file time, the others by their texts.
    int compare(const VdfSearchResult& a, const VdfSearchResult& b, int column) const;
};

using VdfSearchResultsModel = korr::DequeModel<VdfSearchResult, VdfSearchResultTraits>;

// True when the model holds fewer than two rows or every row's fingerprint
// equals that of row 0.
bool allResultsIdentical(const VdfSearchResultsModel& model);

} // namespace txcore
