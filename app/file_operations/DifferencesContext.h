#pragma once
// txcore::DifferencesContext: what every differences model of one compare
// panel shares: the two calibrations being compared (the source, and the
// destination the panel calls "Current ECU"), whether user scalars stay on
// while comparing and converting (compareUserScaled) and while formatting
// values (displayUserScaled), and the script columns with one compiled
// ColumnScriptContext per entry, in entry order.
//
// Every change of the column list recompiles: the compiled contexts are
// cut to the number of entries (those at the end go), missing ones are
// made, and each compiles its entry's script anew, so a context stays with
// its position and a column stopped by the script time limit runs again.
//
// UserScalarsOff switches the user scalars of both definitions off for its
// scope (unless told to keep them) and restores them. Main thread only.
#include "app/file_operations/ColumnScripts.h"
#include "app/scripting/ColumnScriptContext.h"
#include "core/foundation/base/GuardedObject.h"

#include <vector>

namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class IScriptHost;

class DifferencesContext
{
public:
    // `host` (may be null) outlives the context: the script columns' host.
    explicit DifferencesContext(IScriptHost* host = nullptr);
    ~DifferencesContext();
    DifferencesContext(const DifferencesContext&) = delete;
    DifferencesContext& operator=(const DifferencesContext&) = delete;

    vellora::ICalibration* source = nullptr;
    vellora::ICalibration* destination = nullptr;
    bool compareUserScaled = false;
    bool displayUserScaled = false;

    ColumnScriptModel& columns() { return *columns_; }
    const ColumnScriptModel& columns() const { return *columns_; }
    int columnCount() const { return columns_->count(); }
    korr::String columnName(int entry) const;

    // The compiled contexts, one per entry after the last change.
    int compiledCount() const { return int(compiled_.size()); }
    const ColumnScriptContext* compiled(int entry) const;

    // The cell text of script column `entry` for the two elements: false
    // with "Bad column" for an entry without a context, else the context's
    // answer ("Compile Error", "Runtime Error").
    bool evaluate(int entry, const ColumnScriptTarget& source,
                  const ColumnScriptTarget& destination, korr::String& text);

    // The recompile the list's signals run.
    void recompile();

private:
    IScriptHost* host_;
    korr::RCPtr<ColumnScriptModel> columns_;
    std::vector<korr::RCPtr<ColumnScriptContext>> compiled_;
    std::vector<korr::SignalConnectionTemporary> connections_;
};

class UserScalarsOff
{
public:
    // Switches them off on both definitions (either may be null) unless
    // `keep`.
    UserScalarsOff(vellora::Vdf* first, vellora::Vdf* second, bool keep = false);
    UserScalarsOff(vellora::ICalibration* first, vellora::ICalibration* second, bool keep = false);
    ~UserScalarsOff();
    UserScalarsOff(const UserScalarsOff&) = delete;
    UserScalarsOff& operator=(const UserScalarsOff&) = delete;

private:
    vellora::Vdf* vdfs_[2] = {};
    bool was_[2] = {};
};

} // namespace txcore
