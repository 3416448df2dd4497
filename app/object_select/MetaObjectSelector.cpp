/*
 * Keeps a text field, a drop-down grid and a modal dialog agreed on one current row. The current
 * index belongs to `model_`, the lists strung together, while the grid shows it through `sorted_`;
 * stepping therefore maps to the sorted order and back. Choices by the user go through `select`,
 * quiet ones through `setCurrentIndex`, and both bring the field's text up to date. Handlers of
 * the signals may destroy the control, so a guarded pointer is checked before members are used
 * again. Two flags mark the control's own work: `fillingText_` while it writes the field,
 * `applyingDialog_` while it takes over a dialog's answer.
 */
#include "app/object_select/MetaObjectSelector.h"

#include "app/calmodel/AbstractVdfObjectModel.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/value_editors/MetaObjectIdEditor.h"
#include "core/models/proxies/ModelProxySort.h"
#include "ecu/objects/MetaObject.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/TextEdit.h"

#include <algorithm>
#include <wx/dcscreen.h>
#include <wx/sizer.h>

namespace korr {

AbstractMetaObjectSelector::AbstractMetaObjectSelector(wxWindow* parent, wxWindowID id)
    : GridPicker(parent)
{
    if (id != wxID_ANY)
        SetId(id);
    model_ = new MetaObjectSelectorModel();
    sorted_ = new ModelProxySort();
    sorted_->setSourceModel(model_.get());
    sorted_->setSort(0, ModelSortMode::Ascending);

    textField_ = new gui::wx::TextEdit(innerPanel(), String(), wxBORDER_SIMPLE);
    textField_->setMargins(2, 2, 0, 0);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(textField_, 1, wxEXPAND);
    innerPanel()->SetSizer(sizer);
    textField_->textEdited.connect(this, [this](const String& text) { onTextEdited(text); });

    // The button is a square sized by the font: a character height of 16 gives 24 by 24.
    wxScreenDC dc;
    dc.SetFont(GetFont());
    const int height = dc.GetCharHeight() + 8;
    button()->SetMinSize(wxSize(height, height));
    // A tiny minimum width lets the sizer shrink the field in a narrow parent.
    textField_->SetMinSize(wxSize(2, wxDefaultCoord));
    // The base class's key handler has to go first, or the button's keys would be handled twice:
    // onTextKey passes on to the picker what it does not use. Unbind finds the handler only with
    // the same object pointer it was bound with, hence the cast.
    button()->Unbind(wxEVT_KEY_DOWN, &AbstractMetaObjectSelector::onControlKeyEvent,
                     static_cast<GridPicker*>(this));
    button()->Bind(wxEVT_KEY_DOWN, &AbstractMetaObjectSelector::onTextKey, this);
    textField_->Bind(wxEVT_KEY_DOWN, &AbstractMetaObjectSelector::onTextKey, this);
    textField_->Bind(wxEVT_MOUSEWHEEL, &AbstractMetaObjectSelector::onWheel,
                     static_cast<GridPicker*>(this));

    setGrid(new gui::wx::ModelGridAuto(this, wxVSCROLL | wxBORDER_NONE));
    grid()->setModel(sorted_.get());
    // Every row may be chosen; the completion list shows up to 200 rows.
    setSelectionValidator([](gui::wx::GridPicker&, const ModelIndex&) { return true; });
    completion().setMaxVisibleRows(200);
    completion().setFilterMode(1);
    GetSizer()->SetSizeHints(this);
}

AbstractMetaObjectSelector::~AbstractMetaObjectSelector()
{
    // This class's members are released before the base class destroys the child windows, so the
    // grid must let go of `sorted_` here.
    if (grid())
        grid()->setModel(nullptr);
}

void AbstractMetaObjectSelector::setLists(const std::vector<AbstractMetaObjectListModel*>& lists)
{
    lists_.clear();
    for (AbstractMetaObjectListModel* list : lists)
        lists_.emplace_back(list);
    // Only the first list decides the definition, which browse hands to the dialog for its
    // categories. It stays null if that list is not built on a definition.
    definition_ = nullptr;
    if (!lists.empty())
        if (auto* vdfList = dynamic_cast<AbstractVdfObjectModel*>(lists.front()))
            definition_ = vdfList->definition();
    // The old index is dropped before the rows change, as its row number means nothing in the new
    // lists.
    setCurrentIndex(ModelIndex());
    model_->setLists(lists_);
    grid()->setModel(nullptr);
    grid()->setModel(sorted_.get());
}

void AbstractMetaObjectSelector::selectObject(vellora::MetaObject* object)
{
    select(object ? model_->rowOf(object) : model_->index(0, 0));
}

void AbstractMetaObjectSelector::setObject(vellora::MetaObject* object)
{
    setCurrentIndex(object ? model_->rowOf(object) : model_->index(0, 0));
}

// The key tells the rows apart when more than one list holds the same object.
void AbstractMetaObjectSelector::selectKeyed(const String& key, vellora::MetaObject* object)
{
    setCurrentIndex(object ? model_->rowOfKeyed(key, object) : model_->index(0, 0));
}

vellora::MetaObject* AbstractMetaObjectSelector::currentObject() const
{
    return currentIndex().isValid() ? model_->objectForRow(currentIndex()) : nullptr;
}

// Finds the list a row falls in by taking off the row counts in turn. With lists of 3 and 5 rows,
// row 4 passes the first (4 - 3 = 1) and lies in the second, whose key is returned. The object
// itself is looked up by the undivided row.
AbstractMetaObjectSelector::Keyed AbstractMetaObjectSelector::currentKeyed() const
{
    if (!currentIndex().isValid())
        return {};
    int row = currentIndex().row();
    for (const GuardedPtr<AbstractMetaObjectListModel>& list : lists_) {
        if (!list)
            continue;
        const int count = list->rowCount();
        if (row < count)
            return {list->key(), model_->objectForRow(currentIndex())};
        row -= count;
    }
    return {};
}

AbstractMetaObjectListModel* AbstractMetaObjectSelector::listForKey(const String& key) const
{
    for (const GuardedPtr<AbstractMetaObjectListModel>& list : lists_)
        if (list && list->key() == key)
            return list.get();
    return nullptr;
}

void AbstractMetaObjectSelector::refreshText()
{
    if (lists_.empty())
        return;
    const String text =
        currentIndex().isValid() ? model_->text(currentIndex(), DisplayRole) : String();
    // While the flag is set, onTextEdited ignores the change; otherwise filling the field could
    // start a search.
    fillingText_ = true;
    textField_->setText(text);
    fillingText_ = false;
}

// Rewrites the field only when the row has changed, so text typed for the row already chosen stays
// as typed. The result is the base picker's answer.
bool AbstractMetaObjectSelector::select(const ModelIndex& index)
{
    const ModelIndex before = currentIndex();
    GuardedPtr<AbstractMetaObjectSelector> self(this);
    const bool taken = GridPicker::select(index);
    if (self && currentIndex() != before)
        refreshText();
    return taken;
}

// Refreshes the text even for an unchanged row, so the chosen name replaces whatever was typed.
void AbstractMetaObjectSelector::setCurrentIndex(const ModelIndex& index)
{
    GridPicker::setCurrentIndex(index);
    refreshText();
}

void AbstractMetaObjectSelector::openPopup()
{
    browse();
}

void AbstractMetaObjectSelector::step(int rows)
{
    const int count = sorted_->rowCount();
    if (count == 0)
        return;
    // With no current row, a step in either direction goes to the first sorted row. Otherwise the
    // move stops at the ends: with 10 rows, 3 down from row 8 gives row 9.
    int next = 0;
    if (currentIndex().isValid()) {
        const int at = sorted_->mapFromRoot(currentIndex()).row();
        next = std::clamp(at + rows, 0, count - 1);
    }
    select(sorted_->mapToRoot(sorted_->index(next, 0)));
}

void AbstractMetaObjectSelector::setSearchText(const String& text)
{
    // Text that came from typing is already in the field and is not written again.
    if (textField_->text() != text) {
        fillingText_ = true;
        textField_->setText(text);
        fillingText_ = false;
    }
    textField_->SetInsertionPointEnd();
    if (text.empty())
        select(ModelIndex());
    else
        selectByText(text);
}

void AbstractMetaObjectSelector::emitCurrentChanged(const ModelIndex& index)
{
    GuardedPtr<AbstractMetaObjectSelector> self(this);
    GridPicker::emitCurrentChanged(index);
    if (!self)
        return;
    vellora::MetaObject* object = index.isValid() ? model_->objectForRow(index) : nullptr;
    if (object && !applyingDialog_) {
        // The size is kept within 1 to 8: an object of size 0 gets 1, one of size 16 gets 8. A
        // choice taken from the dialog skips this and keeps the byte pack it was given.
        const std::uint32_t size = object->address().size;
        bytes_.setSize(std::clamp<std::uint32_t>(size, 1, 8));
        bytes_.setMask(255);
    }
    objectSelected(object);
    if (!self)
        return;
    rowSelected(index.isValid() ? index.row() : -1);
    if (!self)
        return;
    keyedSelected(currentKeyed());
}

bool AbstractMetaObjectSelector::SetFont(const wxFont& font)
{
    const bool changed = GridPicker::SetFont(font);
    if (textField_)
        textField_->SetFont(font);
    return changed;
}

void AbstractMetaObjectSelector::SetFocus()
{
    textField_->SetFocus();
}

// The caret is noted first because setSearchText moves it to the end, which would disturb typing
// in the middle of a name. Both the search and the completion list may run foreign code, so the
// control is checked after each.
void AbstractMetaObjectSelector::onTextEdited(const String& text)
{
    if (fillingText_)
        return;
    const long caret = textField_->GetInsertionPoint();
    GuardedPtr<AbstractMetaObjectSelector> self(this);
    setSearchText(text);
    if (!self)
        return;
    if (text.empty())
        closeCompletions();
    else
        showCompletions(text);
    if (!self)
        return;
    textField_->SetFocus();
    textField_->SetInsertionPoint(caret);
}

void AbstractMetaObjectSelector::onTextKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    GuardedPtr<AbstractMetaObjectSelector> self(this);
    wxWindow* focus = FindFocus();
    const bool inGrid = focus && grid() && (focus == grid() || grid()->IsDescendant(focus));
    // An open completion list takes precedence: the picker gets the key, and Up and Down do not
    // step the choice.
    if (isCompletionShown() && key != WXK_UP && key != WXK_DOWN) {
        onControlKey(event);
    } else if (isCompletionShown()) {
        onControlKey(event);
    } else if (key == WXK_UP) {
        step(-1);
    } else if (key == WXK_DOWN) {
        if (event.AltDown())
            browse();
        else
            step(1);
    } else if ((key == WXK_LEFT || key == WXK_RIGHT) && inGrid) {
        // The caret lands at the end for Left and at the start for Right.
        textField_->SetFocus();
        textField_->SetInsertionPoint(key == WXK_LEFT ? textField_->GetLastPosition() : 0);
    } else if (!onControlKey(event)) {
        // Without Skip the field would never receive the ordinary characters.
        event.Skip();
    }
    // Announced last, so that a choice the picker makes on Enter is already in place.
    if (self && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER))
        activated();
}

void AbstractMetaObjectSelector::browse()
{
    if (lists_.empty())
        return;
    GuardedPtr<AbstractMetaObjectSelector> self(this);
    if (!dialog_)
        dialog_ = new VdfObjectSelectDialog(
            this, dialogTitle_.empty() ? String(translate("Select Object")) : dialogTitle_,
            definition_.get());
    VdfObjectSelectDialog* dialog = dialog_.get();
    std::vector<AbstractMetaObjectListModel*> lists;
    for (const GuardedPtr<AbstractMetaObjectListModel>& list : lists_)
        if (list)
            lists.push_back(list.get());
    // The order matters: changing the selection mode rebuilds the pages and loses the selection,
    // so the current object is selected last.
    dialog->setLists(lists);
    dialog->setMultipleSelection(multiple_);
    dialog->selectObject(currentObject());
    const wxRect rect = GetScreenRect();
    dialog->placeAt(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    const int answer = dialog->run();
    // The modal loop may have seen the control or the dialog destroyed. `self` is tested first
    // because `dialog_` is a member.
    if (self && dialog_ && answer == wxID_OK) {
        const bool was = applyingDialog_;
        applyingDialog_ = true;
        vellora::MetaObject* chosen = dialog->selectedObject();
        // An accepted dialog without an object, as after Select None, leaves no row chosen.
        select(chosen ? model_->rowOf(chosen) : ModelIndex());
        if (self && dialog_ && multiple_) {
            std::vector<vellora::MetaObject*> objects;
            dialog->selectedObjects(objects);
            objectsChosen(objects);
        }
        if (self)
            dialogChosen();
        if (self)
            applyingDialog_ = was;
    }
    if (self && dialog_) {
        // Ending the modal loop does not delete the dialog, so it is destroyed here and the next
        // browse builds a new one.
        dialog_->Destroy();
        dialog_ = nullptr;
    }
}

namespace {

// The object-id property editor's view of the control.
class IdSelector final : public MetaObjectSelector, public IMetaObjectIdSelector
{
public:
    explicit IdSelector(wxWindow* parent) : MetaObjectSelector(parent)
    {
        // Passes the choice on through the signal that the editor's interface offers.
        objectSelected.connect(this, [this](vellora::MetaObject* object) { chosen_(object); });
    }
    wxWindow* window() override { return this; }
    void setCandidates(AbstractMetaObjectListModel* list) override { setList(list); }
    void setCurrentObject(vellora::MetaObject* object) override
    {
        // Null means no row here, unlike setObject, which falls back to row 0.
        setCurrentIndex(object ? candidates()->rowOf(object) : ModelIndex());
    }
    // The editor clears the search after each choice and on opening: the
    // chosen object stays shown then.
    void setSearchText(const String& text) override
    {
        if (!text.empty())
            MetaObjectSelector::setSearchText(text);
    }
    const Signal<vellora::MetaObject*>& objectChosen() override { return chosen_; }

private:
    Signal<vellora::MetaObject*> chosen_;
};

} // namespace

void registerMetaObjectSelector()
{
    // The new control is a child window of `parent`, which deletes it.
    installMetaObjectIdEditor(
        [](wxWindow* parent) -> IMetaObjectIdSelector* { return new IdSelector(parent); });
}

} // namespace korr
