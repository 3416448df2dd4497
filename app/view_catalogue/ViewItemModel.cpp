#include "app/view_catalogue/ViewItemModel.h"

#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/ICalibration.h"

namespace txcore {

namespace {

const wchar_t* const kShowUserFolderOnly = L"show_user_folder_only";
const wchar_t* const kViews = L"views";

} // namespace

ViewItemModel::ViewItemModel() = default;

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
    if (archive.loading()) {
        bool on = false;
        korr::transferAttribute(archive, kShowUserFolderOnly, on);
        kept_.clear();
        if (korr::RCPtr<korr::ArchiveMemento> memento = archive.createMemento()) {
            // A copy of the element of its own, so that the model does not
            // keep the whole layout document alive.
            korr::ArchiveXml copy(korr::ArchiveWrite);
            {
                korr::ArchiveElement root(kViews, copy);
                memento->copyTo(copy);
            }
            copy.writeToString(kept_, false);
        }
        setShowUserFolderOnly(on);
        return;
    }
    bool on = showUserFolderOnly_;
    korr::transferAttribute(archive, kShowUserFolderOnly, on);
    if (kept_.empty())
        return;
    korr::ArchiveXml source(korr::ArchiveRead);
    source.readFromString(kept_);
    korr::ArchiveElement root(kViews, source);
    if (!root)
        return;
    if (korr::RCPtr<korr::ArchiveMemento> memento = source.createMemento())
        memento->copyTo(archive);
}

} // namespace txcore
