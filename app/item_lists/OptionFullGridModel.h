#pragma once
// txcore::OptionFullGridModel: every option of the session's ECU definition,
// read-only, over the session's option list (its rows and resets are the
// list's). The options with an ECU location are watched for their live
// values when the model takes the session while the ECU is on line; a later
// connection adds no watches to this model. Main thread only.
#include "app/live_data/EcuObjectMonitor.h"
#include "app/workspace/grids/VdfItemGridModel.h"
#include "core/foundation/base/GuardedObject.h"

#include <memory>
#include <vector>

namespace korr {
class AbstractVdfObjectModel;
} // namespace korr

namespace txcore {

class OptionFullGridModel : public VdfItemGridModel
{
public:
    explicit OptionFullGridModel(korr::ISession* session = nullptr);
    ~OptionFullGridModel() override;

    bool insertRow(int, const korr::ModelIndex& = korr::ModelIndex::root()) override
    {
        return false;
    }
    bool insertItems(int, int) override { return false; }
    void clearItems() override {}
    void setItemAt(int, vellora::MetaObject*) override {}
    void serializeItems(korr::Archive&) override {}
    int itemCount() const override;
    vellora::MetaObject* itemAt(int row) const override;
    korr::String itemName(int row) const override;
    void setSource(korr::ISession* session) override;

    int liveCount() const { return static_cast<int>(live_.size()); }

private:
    void detach();

    korr::GuardedPtr<korr::AbstractVdfObjectModel> options_;
    std::vector<korr::SignalConnectionTemporary> connections_;
    std::vector<std::unique_ptr<EcuObjectMonitor>> live_;
};

} // namespace txcore
