/*
 * Stands in for a model without an object: what it does here is forward to the session, which may
 * be null, and keep the state views leave in it.
 */
#include "app/calmodel/MetaObjectModelPlaceholder.h"

#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/ISession.h"
#include "app/settings/UserSettings.h"

#include <algorithm>

namespace korr {

MetaObjectModelPlaceholder::MetaObjectModelPlaceholder(const ModelIdentity& identity,
                                                       ISession* session)
    : identity_(identity), session_(session)
{
    // The session is asked on each call of this function, not once here, so a changed preference
    // takes effect; without a session the default mode applies.
    range_.setPreference(
        [this] { return session_ ? session_->rangeModePreference() : RangeMode::defaultMode; });
}

MetaObjectModelPlaceholder::~MetaObjectModelPlaceholder() = default;

String MetaObjectModelPlaceholder::getTitle() const
{
    String title = identity_.name;
    if (!identity_.type.empty()) {
        title += " ";
        title += identity_.type;
    }
    return title;
}

vellora::Ecu* MetaObjectModelPlaceholder::getEcu() const
{
    return session_ ? session_->ecu() : nullptr;
}

void MetaObjectModelPlaceholder::attachView(IModelView* view)
{
    views_.push_back(view);
}

void MetaObjectModelPlaceholder::detachView(IModelView* view)
{
    // Drops every entry of the view, so one detach undoes repeated attaches, and an unknown view
    // changes nothing.
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

CorrectionSettings& MetaObjectModelPlaceholder::getLogMapCorrections()
{
    if (!corrections_)
        corrections_ = std::make_unique<CorrectionSettings>();
    return *corrections_;
}

} // namespace korr
