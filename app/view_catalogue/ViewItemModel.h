#pragma once
// txcore::ViewItemModel: the catalogue of view items of one session, which
// the view explorer of the work pages shows (one model per session; a
// session made without view items has none). The session makes it while it
// is built and attaches itself with setSession.
//
// The tree, built from the definition of the session's calibration:
//
//   <definition name><version>          ("view-explorer.png")
//     All, All (Grouped)                every object, in groups by kind
//     Categorised                       the definition's categories
//     Profiles                          "Main Profile" and one folder per profile
//     User                              the user's own folder (archived)
//     Views                             one entry per view kind
//
// The entries of a user object leave the tree when the session's model
// manager removes the object, whichever session is current elsewhere.
//
// The tree is rebuilt only when the calibration's definition changes (its
// constantsChanged signal); a definition restricted to firmware, or none,
// gives an empty tree. Categories form their own tree by their parent
// index; a category whose parents loop or whose parent index is past the
// count goes under "Categorised" (the loop is cut there).
//
// Archive (inside the session's element "views"): the attribute
// "show_user_folder_only" (absent: off), the element "user" (read only, the
// older name) and "user_ex" holding the User folder. While no tree is built
// (no definition yet) the element's content is kept as it was read, written
// back unchanged and given to the User folder of the next tree built.
//
// Indexes carry the parent entry as their node. Main thread only.
#include "app/view_catalogue/AbstractViewItem.h"
#include "core/foundation/archivexml/KeptElement.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"

#include <vector>

namespace korr {
class Archive;
class ISession;
} // namespace korr
namespace vellora {
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class IViewSession;
class ViewItemCategory;
class ViewItemRoot;

class ViewItemModel : public korr::Model
{
public:
    ViewItemModel();
    ~ViewItemModel() override;
    ViewItemModel(const ViewItemModel&) = delete;
    ViewItemModel& operator=(const ViewItemModel&) = delete;

    // Attaches the model to its session (null detaches), takes the
    // session's calibration interface and rebuilds.
    void setSession(IViewSession* session);
    IViewSession* session() const { return session_; }
    // The session as the entries see it, or null.
    korr::ISession* entrySession() const;
    // The calibration interface of the session while it lives, else null.
    vellora::ICalibration* calibrationInterface() const;

    // Builds the tree again when the definition changed; emits rebuilt.
    void rebuild();
    void clear();
    korr::Signal<> rebuilt;
    // How many trees were built (tests and diagnostics).
    int buildCount() const { return buildCount_; }

    bool showUserFolderOnly() const { return showUserFolderOnly_; }
    void setShowUserFolderOnly(bool on);
    korr::Signal<bool> showUserFolderOnlyChanged;

    void serialize(korr::Archive& archive);
    // The kept content while no tree is built (see korr::KeptElement::xml).
    const korr::String& keptContent() const { return kept_.xml(); }

    // The invisible root of the tree; it knows this model.
    ViewItemRoot* root() const;
    AbstractViewItem* definitionFolder() const { return definitionFolder_.get(); }
    AbstractViewItem* viewsFolder() const { return viewsFolder_.get(); }
    AbstractViewItem* allFolder() const { return allFolder_.get(); }
    AbstractViewItem* allGroupedFolder() const { return allGroupedFolder_.get(); }
    AbstractViewItem* categorisedFolder() const { return categorisedFolder_.get(); }
    AbstractViewItem* profilesFolder() const { return profilesFolder_.get(); }
    AbstractViewItem* userFolder() const { return userFolder_.get(); }

    // --- korr::Model ---
    korr::String text(const korr::ModelIndex& index, int role) const override;
    int rowCount(const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelFlags flags(const korr::ModelIndex& index) const override;
    bool hasChildren(const korr::ModelIndex& index) const override;
    bool canExpand(const korr::ModelIndex& index) const override;
    korr::ModelIndex
    index(int row, int column,
          const korr::ModelIndex& parent = korr::ModelIndex::root()) const override;
    korr::ModelIndex parent(const korr::ModelIndex& index) const override;
    bool isExpanded(const korr::ModelIndex& index) const override;
    bool expandedState(const korr::ModelIndex& index) const override;
    bool setExpandedState(const korr::ModelIndex& index, bool expanded) override;
    void emitReset() override;
    // Renames an entry that may be renamed (display role only).
    bool setText(const korr::ModelIndex& index, int role, const korr::String& text);
    bool canDrop() const { return false; }

    AbstractViewItem* itemAt(const korr::ModelIndex& index) const;
    korr::gui::wx::Icon iconAt(const korr::ModelIndex& index) const;
    korr::gui::wx::Icon expandedIconAt(const korr::ModelIndex& index) const;

    // The index of an entry in notifications: its row under its parent (the
    // root when it has none).
    korr::ModelIndex indexOf(AbstractViewItem* entry) const;
    AbstractViewItem* addFolder(const korr::String& name, AbstractViewItem* parent);
    // addChild on the parent, then rowsInserted for its new row and a reset.
    void addItem(AbstractViewItem* entry, AbstractViewItem* parent);
    // Appends the entries that are not null and not children of the parent
    // yet, in order; one rowsInserted and a reset when any was appended.
    void addItems(const ViewItemList& entries, AbstractViewItem* parent);
    AbstractViewItem* addObjectItem(vellora::MetaObject* object, AbstractViewItem* parent);
    void addObjects(const std::vector<vellora::MetaObject*>& objects, AbstractViewItem* parent);
    // The entry of the user object of that name, made when there is none;
    // korr::Exception "Failed to find or create data model" when the model
    // manager can make none.
    AbstractViewItem* addFunctionObject(const korr::String& name, AbstractViewItem* parent);
    AbstractViewItem* addUserLogMap(const korr::String& name, AbstractViewItem* parent);
    // Takes the entry out of its parent with rowsRemoved and a reset; an
    // entry without parent is left alone.
    void removeItem(AbstractViewItem* entry);
    // Every object entry of the tree that stands for the object leaves it
    // (the session's model manager removes the object).
    void removeEntriesOf(vellora::MetaObject* object);
    // Whether an entry under the User folder refers to the object.
    bool userFolderContains(const vellora::MetaObject* object) const;

private:
    void build(vellora::Vdf& definition);
    void buildViewsFolder();
    void buildObjectGroups(AbstractViewItem* parent, int profile, bool grouped);
    void placeCategories(vellora::Vdf& definition);
    void sortTree(AbstractViewItem* entry);
    void readKeptIntoUserFolder();
    void rowsInsertedUnlessHeld(const korr::ModelIndex& parent, int first, int last);
    void rowsRemovedUnlessHeld(const korr::ModelIndex& parent, int first, int last);
    AbstractViewItem* addUserObject(const korr::String& name, const std::type_info& type,
                                    AbstractViewItem* parent);

    IViewSession* session_ = nullptr;
    // Cleared when the calibration announces its destruction.
    vellora::ICalibration* calibration_ = nullptr;
    korr::SignalConnectionTemporary calibrationGone_;
    korr::SignalConnectionTemporary definitionChanged_;
    // The session's model manager announcing a user object it removes.
    korr::SignalConnectionTemporary objectRemoved_;
    korr::GuardedPtr<vellora::Vdf> builtFor_;
    bool built_ = false;
    ViewItemPtr root_;
    ViewItemPtr definitionFolder_;
    ViewItemPtr viewsFolder_;
    ViewItemPtr allFolder_;
    ViewItemPtr allGroupedFolder_;
    ViewItemPtr categorisedFolder_;
    ViewItemPtr profilesFolder_;
    ViewItemPtr userFolder_;
    std::vector<korr::RCPtr<ViewItemCategory>> categoryItems_;
    bool showUserFolderOnly_ = false;
    mutable bool userObjectsStale_ = true;
    mutable std::vector<const vellora::MetaObject*> userObjects_;
    int hold_ = 0;
    bool resetPending_ = false;
    int buildCount_ = 0;
    // The element's content without its attributes while no tree holds it.
    korr::KeptElement kept_{false};
};

} // namespace txcore
