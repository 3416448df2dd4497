#pragma once
// A list of calibration objects bound to an ECU definition (guarded, not
// owned). Changing the definition announces the removal of the old rows,
// empties the row tables, calls onDefinitionChanged, announces the new rows
// and resets; a list whose definition is destroyed lets go of it the same
// way. Main thread only.
#include "app/calmodel/AbstractMetaObjectListModel.h"

namespace vellora {
class Vdf;
}

namespace korr {

class AbstractVdfObjectModel : public AbstractMetaObjectListModel
{
public:
    explicit AbstractVdfObjectModel(vellora::Vdf* definition = nullptr);
    ~AbstractVdfObjectModel() override;

    vellora::Vdf* definition() const { return definition_.get(); }
    // Nothing happens for the definition already held.
    virtual void setDefinition(vellora::Vdf* definition);
    // Called while the definition changes, before the new rows are
    // announced; derived lists fill their caches here.
    virtual void onDefinitionChanged(vellora::Vdf* definition) {}

private:
    void watch(vellora::Vdf* definition);

    GuardedPtr<vellora::Vdf> definition_;
    SignalConnectionTemporary releaseConnection_;
};

} // namespace korr
