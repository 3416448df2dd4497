#pragma once
// The item models of the port lists: korr::CanPortIDModel
// (app/ports/CanPortIDModel.h) and txcore::PortListModel, one
// row per enumerated port holding a counted reference to it, with the texts
// of txcore::PortInfoTraits ("Name", "Type"), the note as hint text and
// "warning.png" in the first column while the note is not empty. Main thread
// only.
#include "app/ports/CanPortIDModel.h"
#include "app/ports/PortInfo.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

namespace txcore {

struct PortListModelTraits : korr::FieldTraits<korr::RCPtr<PortInfo>>
{
    PortListModelTraits();
};

class PortListModel : public korr::DequeModel<korr::RCPtr<PortInfo>, PortListModelTraits>
{
public:
    // Removes the rows from the back, releasing each port, then reports the
    // removed range and a change. (append: the base's, one row at the end.)
    void clear();
    // Clears, then takes the rows of `other` in their order, reported as one
    // inserted range.
    void assign(const PortListModel& other);

    // The cell renderer, made on the first request and then shared; it
    // holds a guarded reference, so it paints plain text once the model is
    // gone.
    korr::RCPtr<korr::ui::IGridCellRenderer> renderer();

private:
    korr::RCPtr<korr::ui::IGridCellRenderer> renderer_;
};

} // namespace txcore
