/*
 * Opening an edit runs through a record that sits behind the caller's type-erased slot. The record
 * holds the selector as a plain pointer beside a weak reference to its window, and the window
 * decides whether the pointer may still be used. One maker serves the whole process, and
 * installing it also switches the opener on or off.
 */
#include "app/value_editors/MetaObjectIdEditor.h"

#include <memory>
#include <utility>
#include <wx/weakref.h>
#include <wx/window.h>

namespace korr {
namespace {

MetaObjectIdSelectorMaker& installedMaker()
{
    static MetaObjectIdSelectorMaker maker;
    return maker;
}

// The record the properties sharing a policy keep for their editors.
struct SelectorRecord
{
    wxWeakRef<wxWindow> window;
    IMetaObjectIdSelector* selector = nullptr;
    SignalConnectionTemporary picked;
};

} // namespace

void installMetaObjectIdEditor(MetaObjectIdSelectorMaker maker)
{
    installedMaker() = std::move(maker);
    setMetaObjectIdEditorOpener(installedMaker() ? &openMetaObjectIdEditor : nullptr);
}

wxWindow* openMetaObjectIdEditor(MetaObjectIdEditing& editing)
{
    const MetaObjectIdSelectorMaker& maker = installedMaker();
    if (!maker || !editing.candidates || !editing.parent || !editing.editorRecord)
        return nullptr;
    std::shared_ptr<void>& slot = *editing.editorRecord;
    if (!slot)
        slot = std::make_shared<SelectorRecord>();
    // The cast is unchecked, so nothing but a SelectorRecord may be put in this slot. The local
    // copy keeps the record alive for the whole call.
    const std::shared_ptr<SelectorRecord> record = std::static_pointer_cast<SelectorRecord>(slot);

    // The old handler still carries the previous property's callback. Left connected, a choice
    // announced during the steps below would set that property.
    record->picked.disconnect();
    record->picked = SignalConnectionTemporary();

    IMetaObjectIdSelector* selector = record->window ? record->selector : nullptr;
    const bool kept = selector != nullptr;
    if (kept) {
        wxWindow* window = selector->window();
        if (window->GetParent() != editing.parent)
            window->Reparent(editing.parent);
        window->Show();
    } else {
        selector = maker(editing.parent);
        if (!selector)
            return nullptr;
        selector->setCandidates(editing.candidates);
    }

    wxWeakRef<wxWindow> alive(selector->window());
    record->picked = selector->objectChosen().connect(
        [picked = editing.picked, alive, selector](vellora::MetaObject* object) {
            if (picked)
                picked(object);
            // Tested after picked(), which may have closed the editor and taken the selector with
            // it.
            if (alive)
                selector->setSearchText(String());
        });
    selector->setCurrentObject(editing.current);
    if (!kept) {
        record->window = selector->window();
        record->selector = selector;
    }
    selector->setSearchText(editing.searchText ? editing.searchText() : String());
    return selector->window();
}

} // namespace korr
