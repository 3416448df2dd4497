#pragma once
// The compact control that chooses one calibration object: a text field
// showing the chosen object's name and taking typed names, a drop-down grid
// of the candidates (sorted by name) and a browse action ("...", Alt+Down)
// that opens the object selection dialog. The candidates are the rows of
// several object lists strung together (MetaObjectSelectorModel).
//
// A new choice is announced on the picker's index signal, then as the
// object (null for no row), the row number and the (list key, object) pair;
// the announcements stop when the control dies meanwhile. Choosing an
// object also resets the byte pack to the object's element size (at most
// eight bytes), all bytes selected, unless the choice came from the dialog,
// which hands its own byte pack. With multiple selection the dialog's first
// choice becomes the control's and all of them are emitted on
// `objectsChosen`. Enter in the text field emits `activated`; each choice
// made in the dialog `dialogChosen`.
//
// Keys in the text field: Up and Down step the choice (Alt+Down browses),
// Left and Right bring the focus back from the drop-down grid into the
// field; the rest goes to the picker. Typing searches the candidates by
// name and shows the completion list under the control.
//
// `AbstractMetaObjectSelector` holds the behaviour; `MetaObjectSelector`
// is the control itself. `registerMetaObjectSelector` (start-up calls it)
// makes these controls the editors of object-id properties. Main thread
// only.
#include "app/calmodel/MetaObjectSelectorModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/BytePack.h"
#include "gui/controls/GridPicker.h"

#include <utility>
#include <vector>
#include <wx/weakref.h>

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace korr {

class ModelProxySort;
class VdfObjectSelectDialog;

namespace gui::wx {
class TextEdit;
}

class AbstractMetaObjectSelector : public gui::wx::GridPicker
{
public:
    using Keyed = std::pair<String, vellora::MetaObject*>;

    explicit AbstractMetaObjectSelector(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~AbstractMetaObjectSelector() override;

    void setLists(const std::vector<AbstractMetaObjectListModel*>& lists);
    void setList(AbstractMetaObjectListModel* list) { setLists({list}); }
    const std::vector<GuardedPtr<AbstractMetaObjectListModel>>& lists() const { return lists_; }

    // The object's row (row 0 for null; no row for an object no list
    // holds), announced.
    void selectObject(vellora::MetaObject* object);
    // The same without any announcement.
    void setObject(vellora::MetaObject* object);
    // Quietly the object's row among the lists of that key; row 0 for null.
    void selectKeyed(const String& key, vellora::MetaObject* object);

    vellora::MetaObject* currentObject() const;
    Keyed currentKeyed() const;
    // The first live list whose key equals `key` exactly, or null.
    AbstractMetaObjectListModel* listForKey(const String& key) const;

    void setDialogTitle(const String& title) { dialogTitle_ = title; }
    const String& dialogTitle() const { return dialogTitle_; }
    void setMultipleSelection(bool on) { multiple_ = on; }
    bool multipleSelection() const { return multiple_; }
    void setShowByteSelector(bool on) { showBytes_ = on; }
    bool showByteSelector() const { return showBytes_; }
    void setBytePack(const BytePack& pack) { bytes_ = pack; }
    const BytePack& bytePack() const { return bytes_; }

    MetaObjectSelectorModel* candidates() const { return model_.get(); }
    ModelProxySort* sortedCandidates() const { return sorted_.get(); }
    gui::wx::TextEdit* textField() const { return textField_; }
    // The dialog while browse shows it, else null.
    VdfObjectSelectDialog* openDialog() const { return dialog_.get(); }

    // -- the picker's operations
    bool select(const ModelIndex& index) override;
    void setCurrentIndex(const ModelIndex& index) override;
    // Browse: the selection dialog, modal.
    void openPopup() override;
    void step(int rows) override;
    // The field shows the text; an empty text selects no row, another
    // one the candidate of that name.
    void setSearchText(const String& text);
    void emitCurrentChanged(const ModelIndex& index) override;
    bool SetFont(const wxFont& font) override;
    void SetFocus() override;

    // The key rule above (public for tests).
    void onTextKey(wxKeyEvent& event);

    Signal<vellora::MetaObject*> objectSelected;
    Signal<int> rowSelected;
    Signal<const Keyed&> keyedSelected;
    Signal<const std::vector<vellora::MetaObject*>&> objectsChosen;
    Signal<> activated;
    Signal<> dialogChosen;

private:
    void refreshText();
    void onTextEdited(const String& text);
    void browse();

    std::vector<GuardedPtr<AbstractMetaObjectListModel>> lists_;
    RCPtr<MetaObjectSelectorModel> model_;
    RCPtr<ModelProxySort> sorted_;
    wxWeakRef<VdfObjectSelectDialog> dialog_;
    bool multiple_ = false;
    GuardedPtr<vellora::Vdf> definition_;
    String dialogTitle_;
    bool showBytes_ = false;
    BytePack bytes_{255, 1};
    bool applyingDialog_ = false;
    bool fillingText_ = false;
    gui::wx::TextEdit* textField_ = nullptr;
};

class MetaObjectSelector : public AbstractMetaObjectSelector
{
public:
    explicit MetaObjectSelector(wxWindow* parent, wxWindowID id = wxID_ANY)
        : AbstractMetaObjectSelector(parent, id)
    {}
};

// Installs the maker of object-id property editors: a MetaObjectSelector
// over the property's candidate list.
void registerMetaObjectSelector();

} // namespace korr
