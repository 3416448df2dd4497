#pragma once
// ValidateCalPane: the "Calibration Checker" tool window. It lists every
// calibration value object of the session's ECU that has an address and an
// extended lower or upper limit, with whether all its values lie inside
// those limits ("Valid?"), the rows tinted green (valid) or red (invalid).
// Valid rows are hidden while "Hide Valid Items" is on (the default); a
// value that becomes invalid pops the pane out of its auto-hide strip while
// "Popup Invalid" is on (the default). Rows sort by the header's column.
//
// The list follows the ECU: a calibration reset or a new definition rebuilds
// it, the definition's coming reset clears it, and a change of calibration
// bytes rechecks only the rows whose objects overlap the changed ranges.
// Objects outside the calibration regions (or in live regions) are also
// watched through the ECU's data listeners. An object whose check throws is
// left out. There is one pane per process ("ValidateCalPane" in the view
// registry). Main thread only.
#include "app/views/AppViewPanel.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/memory/DataListenerRegistry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korr {
class ModelProxyHide;
class ModelProxySort;
namespace gui::wx {
class ModelGridAuto;
}
} // namespace korr

namespace vellora {
class ComType;
class Ecu;
class EcuObject;
class ICalibration;
} // namespace vellora

namespace txcore {

struct ValidateCalNode
{
    vellora::EcuObject* object = nullptr;
    bool valid = false;
};

struct ValidateCalNodeTraits : korr::FieldTraits<ValidateCalNode>
{
    ValidateCalNodeTraits();
};

using ValidateCalModel = korr::DequeModel<ValidateCalNode, ValidateCalNodeTraits>;

// Whether every value of the object lies inside its extended limits in the
// calibration; false without a calibration.
bool valuesWithinExtendedLimits(vellora::ComType& object, vellora::ICalibration* calibration);

class ValidateCalPane : public AppViewPanel
{
public:
    explicit ValidateCalPane(wxWindow* parent);
    ~ValidateCalPane() override;

    ValidateCalModel& model() { return *model_; }
    korr::ModelProxyHide& hideProxy() { return *hideProxy_; }
    korr::ModelProxySort& sortProxy() { return *sortProxy_; }
    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    vellora::Ecu* ecu() const { return ecu_; }

    bool hideValid() const;
    void setHideValid(bool on);
    bool popupInvalid() const { return popupInvalid_; }
    void setPopupInvalid(bool on) { popupInvalid_ = on; }

    // Follows the ECU (null: stops following, keeping the rows).
    void setEcu(vellora::Ecu* ecu);
    void rebuild();
    void clearRows();
    void revalidateRange(const vellora::ChangeDetail& changed);
    void revalidateRanges(const std::vector<vellora::ChangeDetail>& changed);
    // Sorts by the column (1 ascending, 2 descending, else none), keeping
    // the selected rows selected.
    void sortBy(int column, int direction);

    // How many row checks ran since the pane was made (the benchmark's
    // and the tests' count).
    std::uint64_t checksRun() const { return checksRun_; }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    // ---- AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void collectReferencedObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour& colour) override {}
    korr::gui::wx::Icon icon() override;

private:
    // Checks one row; true when its `valid` changed.
    bool check(int row);
    // Rechecks the rows overlapping any range; pops up on a valid-to-
    // invalid change.
    void revalidate(const vellora::ChangeDetail* ranges, std::size_t count);
    void removeListeners();
    // The rows' address ranges, and the rows in the order of their starts.
    void indexRows();
    void onData(const vellora::DataListenerRecord& record, std::uint32_t, std::uint32_t);

    vellora::Ecu* ecu_ = nullptr;
    std::unique_ptr<ValidateCalModel> model_;
    std::unique_ptr<korr::ModelProxyHide> hideProxy_;
    std::unique_ptr<korr::ModelProxySort> sortProxy_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    bool hideValid_ = true;
    bool popupInvalid_ = true;
    std::vector<vellora::DataListener> listeners_;
    korr::SignalConnectionTemporary ecuConnections_[4];
    std::uint64_t checksRun_ = 0;
    struct Span
    {
        std::uint64_t start;
        std::uint64_t end;
    };
    std::vector<Span> spans_;
    std::vector<int> byStart_;
    std::uint64_t widest_ = 0;
};

} // namespace txcore
