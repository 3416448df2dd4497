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
