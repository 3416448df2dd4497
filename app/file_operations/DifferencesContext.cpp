/*
 * Keeps one compiled script per column entry, in step with the column list, and runs it for a pair
 * of elements. The constructor ties the list's insert, remove, change and reset signals to the
 * same recompile, so entry numbers and compiled positions agree after each edit. A separate scope
 * guard turns user scalars off on one or two definitions and, when it ends, turns back on those it
 * found on.
 */
#include "app/file_operations/DifferencesContext.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"

namespace txcore {

DifferencesContext::DifferencesContext(IScriptHost* host)
    : host_(host), columns_(new ColumnScriptModel)
{
    connections_.push_back(columns_->rowsInserted.connect([this] { recompile(); }));
    connections_.push_back(columns_->rowsRemoved.connect([this] { recompile(); }));
    connections_.push_back(columns_->changed.connect([this] { recompile(); }));
    connections_.push_back(columns_->reset.connect([this] { recompile(); }));
}

DifferencesContext::~DifferencesContext()
{
    // The handlers captured this, so they are cut off before the members they use are destroyed.
    for (const korr::SignalConnectionTemporary& connection : connections_)
        connection.disconnect();
}

korr::String DifferencesContext::columnName(int entry) const
{
    return columns_->isValidRow(entry) ? columns_->at(entry).name : korr::String();
}

const ColumnScriptContext* DifferencesContext::compiled(int entry) const
{
    if (entry < 0 || entry >= compiledCount())
        return nullptr;
    return compiled_[std::size_t(entry)].get();
}

void DifferencesContext::recompile()
{
    const std::size_t count = std::size_t(columns_->count());
    compiled_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Slots added by resize are null and get a new context; a slot that survived keeps its
        // context and just compiles again.
        if (!compiled_[i])
            compiled_[i] = korr::RCPtr<ColumnScriptContext>(new ColumnScriptContext(host_));
        compiled_[i]->compile(columns_->at(int(i)).script);
    }
}

bool DifferencesContext::evaluate(int entry, const ColumnScriptTarget& source,
                                  const ColumnScriptTarget& destination, korr::String& text)
{
    text.clear();
    if (entry < 0 || entry >= compiledCount() || !compiled_[std::size_t(entry)]) {
        text = korr::translate("Bad column");
        return false;
    }
    return compiled_[std::size_t(entry)]->evaluate(source, destination, text);
}

UserScalarsOff::UserScalarsOff(vellora::Vdf* first, vellora::Vdf* second, bool keep)
{
    if (keep)
        return;
    vdfs_[0] = first;
    // A definition shared by both sides is stored once, so it is switched and restored a single
    // time.
    vdfs_[1] = second == first ? nullptr : second;
    for (int i = 0; i < 2; ++i)
        if (vdfs_[i]) {
            was_[i] = vdfs_[i]->userScalarsActive();
            // Scopes can nest: an inner one finds the scalars off, records false and leaves them
            // off for the outer one to restore.
            if (was_[i])
                vdfs_[i]->setUserScalarsActive(false);
        }
}

UserScalarsOff::UserScalarsOff(vellora::ICalibration* first, vellora::ICalibration* second,
                               bool keep)
    : UserScalarsOff(first ? first->vdf() : nullptr, second ? second->vdf() : nullptr, keep)
{}

UserScalarsOff::~UserScalarsOff()
{
    for (int i = 1; i >= 0; --i)
        if (vdfs_[i] && was_[i])
            vdfs_[i]->setUserScalarsActive(true);
}

} // namespace txcore
