#pragma once
// txcore::OptionGridModel: the user's own list of options, one row per
// reference to an option of the ECU definition. A row keeps the option's
// name (and the uuid it was stored with), so that a row whose option is gone
// stays in the list by name and a changed definition binds it again. While
// the session's ECU is on line every listed option with an ECU location is
// watched for its live value. Main thread only.
//
// The archive form is one "entry" element per row with the children "name"
// and, when not empty, "uuid"; loading also takes a "type".
#include "app/live_data/EcuObjectMonitor.h"
#include "app/workspace/grids/VdfItemGridModel.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellora {
class Option;
} // namespace vellora

namespace txcore {

class OptionGridModel : public VdfItemGridModel
{
public:
    struct Entry
    {
        korr::String name;
        korr::String type;
        korr::String uuid;
        vellora::Option* object = nullptr;
        bool resolved = false;
    };

    OptionGridModel();
    ~OptionGridModel() override;

    // ---- korr::Model ----
    // One empty row at the row (negative or past the end: at the end).
    bool insertRow(int row, const korr::ModelIndex& parent = korr::ModelIndex::root()) override;

    // ---- VdfItemGridModel ----
    // count 0 (or less): false and nothing emitted.
    bool insertItems(int row, int count) override;
    void clearItems() override;
    // Only an option is taken; anything else (or null) removes the row.
    void setItemAt(int row, vellora::MetaObject* object) override;
    int itemCount() const override { return static_cast<int>(entries_.size()); }
    // Null out of range and while the session has no definition.
    vellora::MetaObject* itemAt(int row) const override;
    korr::String itemName(int row) const override;
    void serializeItems(korr::Archive& archive) override;
    bool reorderItems(const std::vector<int>& order) override;
    void refreshLive() override;
    void setSource(korr::ISession* session) override;

    // Appends a row for an option (null: nothing).
    void append(vellora::MetaObject* object);
    void appendAll(const std::vector<vellora::MetaObject*>& objects);

    const std::vector<Entry>& entries() const { return entries_; }
    // The options watched for their live values.
    int liveCount() const { return static_cast<int>(live_.size()); }

private:
    static Entry entryFor(vellora::Option* option);
    void resolve(Entry& entry) const;
    void rebindAll();
    void rebuildLive();

    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<EcuObjectMonitor>> live_;
    korr::SignalConnectionTemporary definitionConnection_;
};

// Watches every option of `options` that has an ECU location on the ECU's
// comms API (nothing when the ECU is not on line); the watches call
// `changed` when a value arrives.
void watchOptions(vellora::Ecu* ecu, const std::vector<vellora::MetaObject*>& options,
                  std::vector<std::unique_ptr<EcuObjectMonitor>>& watches,
                  std::function<void()> changed);

} // namespace txcore
