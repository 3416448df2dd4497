#pragma once
// txcore::ViewItemModel: the catalogue of view items of one session, which
// the view explorer of the work pages shows (one model per session; a
// session made without view items has none). The session makes it while it
// is built and attaches itself with setSession.
//
// In this form the catalogue offers no entries yet: it keeps the user's part
// of the catalogue that a layout brought (the element "views" of the
// session's part of a layout file) and writes it back unchanged, together
// with the show-user-folder-only switch, so that layouts keep it through
// being read and saved again. Reading a layout replaces what was kept;
// reading a layout without "views" does not reach the model.
//
// Errors: serialize passes the archive's exceptions on; what it keeps is the
// element as read, bounded by the input. Main thread only.
#include "app/view_catalogue/AbstractViewItem.h"
#include "core/foundation/archivexml/KeptElement.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"

namespace korr {
class Archive;
}
namespace vellora {
class ICalibration;
}

namespace txcore {

class IViewSession;
class ViewItemRoot;

class ViewItemModel : public korr::Model
{
public:
    ViewItemModel();
    ~ViewItemModel() override;
    ViewItemModel(const ViewItemModel&) = delete;
    ViewItemModel& operator=(const ViewItemModel&) = delete;

    // Attaches the model to its session (null detaches) and takes the
    // session's calibration interface.
    void setSession(IViewSession* session);
    IViewSession* session() const { return session_; }
    // The calibration interface of the session while it lives, else null.
    vellora::ICalibration* calibrationInterface() const;

    bool showUserFolderOnly() const { return showUserFolderOnly_; }
    // Stores the switch and emits showUserFolderOnlyChanged when it changed.
    void setShowUserFolderOnly(bool on);
    korr::Signal<bool> showUserFolderOnlyChanged;

    // Inside the session's element "views". Reading: the attribute
    // "show_user_folder_only" (absent: off) and the element's content, which
    // is kept as it is. Writing: the attribute, then the content kept (none
    // before a read). Binary archives carry the switch alone.
    void serialize(korr::Archive& archive);

    // The kept content (see korr::KeptElement::xml); empty when none is
    // kept.
    const korr::String& keptContent() const { return kept_.xml(); }

    // The invisible root of the tree; it knows this model.
    ViewItemRoot* root() const;
    void emitReset() override;

    // The index of an entry in notifications: its row under its parent (the
    // root when it has none).
    korr::ModelIndex indexOf(AbstractViewItem* entry) const;
    // addChild on the parent, then rowsInserted for its new row and a reset.
    void addItem(AbstractViewItem* entry, AbstractViewItem* parent);
    // Appends the entries that are not null and not children of the parent
    // yet, in order; one rowsInserted and a reset when any was appended.
    void addItems(const ViewItemList& entries, AbstractViewItem* parent);
    // Takes the entry out of its parent with rowsRemoved and a reset; an
    // entry without parent is left alone.
    void removeItem(AbstractViewItem* entry);

private:
    IViewSession* session_ = nullptr;
    // Cleared when the calibration announces its destruction.
    vellora::ICalibration* calibration_ = nullptr;
    korr::SignalConnectionTemporary calibrationGone_;
    bool showUserFolderOnly_ = false;
    // The element's content without its attributes: the switch is the
    // model's own.
    korr::KeptElement kept_{false};
    ViewItemPtr root_;
};

} // namespace txcore
