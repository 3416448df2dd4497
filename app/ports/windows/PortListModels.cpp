#include "app/ports/windows/PortListModels.h"

#include "gui/graphics/LoadIcon.h"

namespace txcore {

PortListModelTraits::PortListModelTraits()
{
    for (int column = 0; column < PortInfoTraits::kColumns; ++column) {
        Field& field = addField(PortInfoTraits::columnTitle(column));
        field.displayTextFunction = [column](const korr::RCPtr<PortInfo>& port) {
            return port ? PortInfoTraits::text(*port, column) : korr::String();
        };
        field.textFunctions[korr::HintRole] = [](const korr::RCPtr<PortInfo>& port) {
            return port ? PortInfoTraits::toolTip(*port) : korr::String();
        };
        // The name column names its icon; it is no icon-only column, whose
        // cells the renderer would paint without their text.
        if (column == 0) {
            field.dataFunctions[korr::ImageRole] = [](const korr::RCPtr<PortInfo>& port) {
                const korr::String name =
                    port ? PortInfoTraits::iconName(*port, 0) : korr::String();
                return name.empty() ? korr::Variant() : korr::Variant(name);
            };
            field.dataFunctions[korr::SelectedImageRole] = field.dataFunctions[korr::ImageRole];
            // A port with a note draws its icon before the name.
            field.drawFunction = [](const korr::RCPtr<PortInfo>& port,
                                    korr::FieldTraitsDrawParams& params) {
                const korr::String name =
                    port ? PortInfoTraits::iconName(*port, 0) : korr::String();
                if (name.empty() || !params.info || !params.renderer)
                    return false;
                params.renderer->prepare(*params.info);
                params.renderer->setIcon(*params.info,
                                         korr::gui::wx::loadIcon(name.toUtf8()));
                return true;
            };
        }
    }
}

void PortListModel::clear()
{
    const int rows = count();
    while (!items_.empty())
        items_.pop_back();
    if (rows > 0)
        emitRowsRemoved(korr::ModelIndex::root(), 0, rows - 1);
    emitReset();
}

korr::RCPtr<korr::ui::IGridCellRenderer> PortListModel::renderer()
{
    if (!renderer_)
        renderer_ = createRenderer();
    return renderer_;
}

void PortListModel::assign(const PortListModel& other)
{
    korr::GuardedPtr<korr::Model> self(this);
    clear();
    if (!self)
        return;
    items_.assign(other.items().begin(), other.items().end());
    if (count() > 0)
        emitRowsInserted(korr::ModelIndex::root(), 0, count() - 1);
    if (self)
        emitReset();
}

} // namespace txcore
