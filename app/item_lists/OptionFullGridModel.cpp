#include "app/item_lists/OptionFullGridModel.h"

#include "app/calmodel/AbstractVdfObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/VdfObjectModel.h"
#include "app/item_lists/OptionGridModel.h"
#include "ecu/objects/MetaObject.h"

namespace txcore {

using korr::ModelIndex;

OptionFullGridModel::OptionFullGridModel(korr::ISession* session)
{
    if (session)
        setSource(session);
}

OptionFullGridModel::~OptionFullGridModel()
{
    detach();
}

void OptionFullGridModel::detach()
{
    for (const auto& connection : connections_)
        connection.disconnect();
    connections_.clear();
    live_.clear();
    options_ = nullptr;
}

void OptionFullGridModel::setSource(korr::ISession* session)
{
    detach();
    VdfItemGridModel::setSource(session);
    korr::ModelManager* manager = session ? session->modelManager() : nullptr;
    korr::AbstractVdfObjectModel* options = manager ? manager->optionModel() : nullptr;
    if (!options)
        return;
    options_ = options;
    connections_.push_back(
        options->rowsInserted.connect(this, [this](const ModelIndex& parent, int first, int last) {
            if (parent.isRoot())
                emitRowsInserted(ModelIndex::root(), first, last);
        }));
    connections_.push_back(
        options->rowsRemoved.connect(this, [this](const ModelIndex& parent, int first, int last) {
            if (parent.isRoot())
                emitRowsRemoved(ModelIndex::root(), first, last);
        }));
    connections_.push_back(options->reset.connect(this, [this] { emitReset(); }));
    std::vector<vellora::MetaObject*> objects;
    for (int row = 0; row < itemCount(); ++row)
        objects.push_back(itemAt(row));
    watchOptions(ecu(), objects, live_, [this] { markDirty(); });
    emitReset();
}

int OptionFullGridModel::itemCount() const
{
    return options_ ? options_->objectCount() : 0;
}

vellora::MetaObject* OptionFullGridModel::itemAt(int row) const
{
    if (!options_ || row < 0 || row >= options_->objectCount())
        return nullptr;
    return options_->objectAt(row);
}

korr::String OptionFullGridModel::itemName(int row) const
{
    vellora::MetaObject* object = itemAt(row);
    return object ? object->text(vellora::MetaObject::TextKind::Name) : korr::String();
}

} // namespace txcore
