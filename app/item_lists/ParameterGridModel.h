#pragma once
// txcore::ParameterGridModel: the parameter list, one live ECU value per row
// with the lowest and highest value seen, its update rate and display limits
// (a korr::ParamEntry per row; a slot may be empty). Each row with an ECU
// object keeps one live request at the ECU while the row is active; every
// structural change takes all requests away and adds them again. With
// `expandable` each row with an object has two child rows, "minimum" and
// "maximum". The "Value" column follows the global hold mode (the current,
// lowest or highest value). Main thread only.
//
// The archive form is one "entry" element per row: "rate", "view_center_zero",
// "expanded", "dp" (kept to -1..8), "view", "alarm", "object" (the object's
// name), "wave" and "script" when those columns are shown.
//
// Live values arrive raw: the texts are the object's own (or the real value
// with the row's decimal places), the cell values real. A freezable list
// takes no new values while the ECU's values are frozen.
#include "app/calmodel/ParamEntry.h"
#include "app/live_data/EcuObjectMonitor.h"
#include "app/workspace/grids/VdfItemGridModel.h"

#include <functional>
#include <memory>
#include <vector>

namespace txcore {

class ParameterGridModel : public VdfItemGridModel
{
public:
    // Update rates a live request takes.
    static constexpr int kMaxRate = 7;
    static constexpr int kDefaultRate = 3;

    ParameterGridModel();
    ~ParameterGridModel() override;

    // ---- korr::Model ----
    korr::String text(const korr::ModelIndex& index, int role) const override;
    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    bool hasChildren(const korr::ModelIndex& index) const override;
    korr::ModelIndex
    index(int row, int column,
          const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelIndex parent(const korr::ModelIndex& index) const override;
    bool isExpanded(const korr::ModelIndex& index) const override;
    bool setExpandedState(const korr::ModelIndex& index, bool expanded) override;
    bool insertRow(int row, const korr::ModelIndex& parent = korr::ModelIndex::root()) override;
    bool removeRows(const korr::ModelSelection& selection) override;

    // ---- VdfItemGridModel ----
    void clearItems() override;
    void setItemAt(int row, vellora::MetaObject* object) override;
    int itemCount() const override;
    vellora::MetaObject* itemAt(int row) const override;
    korr::String itemName(int row) const override;
    bool insertItems(int row, int count) override;
    // Every non-null object at position i sets the entry at firstRow + i.
    bool setItems(const std::vector<vellora::MetaObject*>& objects, int firstRow) override;
    void serializeItems(korr::Archive& archive) override;
    // The rows move with their entries (rates, ranges, scripts).
    bool reorderItems(const std::vector<int>& order) override;
    void setSource(korr::ISession* session) override;

    // The value a cell draws (bars): kinds 1, 3, 4 and the child rows.
    double cellValue(const korr::ModelIndex& index) const;
    // The real value of a raw live value of the entry's object.
    static double realValue(const korr::ParamEntry& entry, double raw);
    // The entry of a row; null for an empty slot or out of range.
    korr::ParamEntry* entry(int row) const;
    // The same, shared (for what must learn that the entry went).
    std::shared_ptr<korr::ParamEntry> sharedEntry(int row) const;
    // The maker of the rows' channel script states (null: the session's,
    // and without one scripts are kept but never run); it outlives the model.
    void setChannelScriptEngine(korr::IChannelScriptEngine* engine);
    korr::IChannelScriptEngine* channelScriptEngine() const { return scriptEngine_; }

    // Whether the values shown are live: the ECU is on line, unless the
    // owner feeds the values from elsewhere (the simulator window from its
    // engine) and says so here. Values that are not live are drawn faint.
    void setLiveValues(std::function<bool()> live) { live_ = std::move(live); }
    bool valuesLive() const;

    void setFreezable(bool on);
    bool freezable() const { return freezable_; }
    void setExpandable(bool on);
    bool expandable() const { return expandable_; }
    // Expandable rows show their minimum and maximum in rows of their own.
    bool rowsHaveChildren() const override { return expandable_; }
    // The value and the lowest and highest value seen (kinds 1, 3 and 4).
    bool showsLiveValue(int kind) const override;
    void setActive(bool on);
    void setDecimalPlaces(int row, int places);
    void rerequest(int row, int rate);
    void setViewRange(int row, const korr::LimitRange& range);
    void setAlarmRange(int row, const korr::LimitRange& range);

    void addAllRequests();
    void removeAllRequests();
    // Rows whose request is at the ECU.
    int requestCount() const;

    // A live value of a row's object arrived.
    void onLiveValue(int row, double value);
    // Called after every live update of a row; nothing here.
    virtual void onUpdated(int row, vellora::MetaObject* object, double value);

private:
    struct Row
    {
        std::shared_ptr<korr::ParamEntry> entry;
        std::unique_ptr<EcuObjectMonitor> request;
        int requestRow = -1;
    };
    class ChildData;

    korr::String valueText(const korr::ParamEntry& entry, const std::optional<double>& v) const;

    void addRequest(std::size_t row, int rate);
    void removeRequest(Row& row);
    // The engine new rows get: the one handed in, else the session's.
    korr::IChannelScriptEngine* entryScriptEngine() const;

    std::vector<Row> rows_;
    std::function<bool()> live_;
    bool freezable_ = true;
    bool expandable_ = false;
    bool resetting_ = false;
    korr::SignalConnectionTemporary holdConnection_;
    korr::SignalConnectionTemporary extremesConnection_;
    korr::IChannelScriptEngine* scriptEngine_ = nullptr;
};

} // namespace txcore
