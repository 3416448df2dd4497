#include "app/view_catalogue/ViewItemModel.h"

#include "app/view_catalogue/ViewItem.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/objects/ICalibration.h"

namespace txcore {

namespace {

const wchar_t* const kShowUserFolderOnly = L"show_user_folder_only";

} // namespace

ViewItemModel::ViewItemModel() : root_(new ViewItemRoot(this)) {}

ViewItemModel::~ViewItemModel()
{
    calibrationGone_.disconnect();
}

void ViewItemModel::setSession(IViewSession* session)
{
    session_ = session;
    vellora::ICalibration* calibration = session ? session->calibration() : nullptr;
    if (calibration == calibration_)
        return;
    calibrationGone_.disconnect();
    calibration_ = calibration;
    if (calibration_)
        calibrationGone_ = calibration_->destroyed.connect(
            this, [this](vellora::ICalibration*) { calibration_ = nullptr; });
}

ViewItemRoot* ViewItemModel::root() const
{
    return static_cast<ViewItemRoot*>(root_.get());
}

void ViewItemModel::emitReset()
{
    korr::Model::emitReset();
}

korr::ModelIndex ViewItemModel::indexOf(AbstractViewItem* entry) const
{
    if (!entry || entry == root_.get())
        return korr::ModelIndex();
    AbstractViewItem* parent = entry->parent() ? entry->parent() : root_.get();
    return korr::ModelIndex(parent->indexOf(entry), 0, parent);
}

void ViewItemModel::addItem(AbstractViewItem* entry, AbstractViewItem* parent)
{
    if (!entry || !parent || !parent->addChild(entry))
        return;
    const int row = entry->row();
    emitRowsInserted(indexOf(parent), row, row);
    emitReset();
}

void ViewItemModel::addItems(const ViewItemList& entries, AbstractViewItem* parent)
{
    if (!parent)
        return;
    const int before = parent->childCount();
    int added = 0;
    for (const ViewItemPtr& entry : entries) {
        if (!entry || entry->parent() == parent)
            continue;
        if (parent->addChild(entry.get()))
            ++added;
    }
    if (added == 0)
        return;
    emitRowsInserted(indexOf(parent), before, before + added - 1);
    emitReset();
}

void ViewItemModel::removeItem(AbstractViewItem* entry)
{
    if (!entry || !entry->parent())
        return;
    const ViewItemPtr keep(entry);
    AbstractViewItem* parent = entry->parent();
    const int row = entry->row();
    const korr::ModelIndex parentIndex = indexOf(parent);
    parent->removeChild(entry);
    entry->setParentForArchive(nullptr);
    emitRowsRemoved(parentIndex, row, row);
    emitReset();
}

vellora::ICalibration* ViewItemModel::calibrationInterface() const
{
    return calibration_;
}

void ViewItemModel::setShowUserFolderOnly(bool on)
{
    if (on == showUserFolderOnly_)
        return;
    showUserFolderOnly_ = on;
    showUserFolderOnlyChanged(on);
}

void ViewItemModel::serialize(korr::Archive& archive)
{
    bool on = archive.loading() ? false : showUserFolderOnly_;
    korr::transferAttribute(archive, kShowUserFolderOnly, on);
    if (!archive.loading()) {
        kept_.write(archive);
        return;
    }
    kept_.read(archive);
    setShowUserFolderOnly(on);
}

} // namespace txcore
