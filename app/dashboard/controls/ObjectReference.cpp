/*
 * Converts between objects and their references, a model id plus an object name, for property
 * values, their editor and archives. Each lookup walks the model lists in order, skips lists that
 * no longer exist and ends in inList. A reference that cannot be resolved comes back empty and is
 * not reported as an error.
 */
#include "app/dashboard/controls/ObjectReference.h"

#include "app/object_select/MetaObjectSelector.h"

namespace txcore {

using korr::String;
using Lists = std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>;

namespace {

ModelIdMetaObject inList(korr::AbstractMetaObjectListModel& list, const String& name)
{
    // A negative index means the name is unknown. The returned id is the list's own key, so a bare
    // name also comes back with the model it was found in.
    const int index = list.indexOfName(name);
    vellora::MetaObject* object = index >= 0 ? list.objectAt(index) : nullptr;
    if (!object)
        return {};
    return ModelIdMetaObject{list.key(), korr::GuardedPtr<vellora::MetaObject>(object)};
}

} // namespace

ModelIdMetaObject findObjectReference(const Lists& lists, const String& modelId, const String& name)
{
    if (name.empty())
        return {};
    // The search goes on when a list with the right key lacks the object, so several lists may
    // share a key.
    for (const auto& guarded : lists) {
        korr::AbstractMetaObjectListModel* list = guarded.get();
        if (list && list->key() == modelId)
            if (ModelIdMetaObject found = inList(*list, name); found.get())
                return found;
    }
    return {};
}

ModelIdMetaObject findObjectReference(const Lists& lists, const String& text)
{
    const String trimmed = text.trimmed();
    // Splits at the first colon: "7:RPM" gives model "7" and name "RPM", and "7:a:b" gives name
    // "a:b". If that finds nothing, the whole text is tried as a name, so a name that itself holds
    // a colon can still match.
    const int colon = trimmed.Find(L':');
    if (colon != wxNOT_FOUND) {
        const String modelId = trimmed.mid(0, colon);
        const String name = trimmed.mid(std::size_t(colon) + 1);
        if (ModelIdMetaObject found = findObjectReference(lists, modelId, name); found.get())
            return found;
    }
    // A bare name (or a model id no list has): the first list that has it.
    for (const auto& guarded : lists)
        if (korr::AbstractMetaObjectListModel* list = guarded.get())
            if (ModelIdMetaObject found = inList(*list, trimmed); found.get())
                return found;
    return {};
}

String objectReferenceText(const ModelIdMetaObject& reference)
{
    // An object that has gone gives an empty text, even if the model id is still set.
    vellora::MetaObject* object = reference.get();
    if (!object)
        return String();
    return reference.modelId + String(":") + object->name();
}

ObjectReferenceEditorMaker objectSelectorEditor()
{
    return [](wxWindow* parent, const Lists& lists, const ModelIdMetaObject& current,
              std::function<void(const ModelIdMetaObject&)> picked) -> wxWindow* {
        auto* selector = new korr::MetaObjectSelector(parent);
        std::vector<korr::AbstractMetaObjectListModel*> raw;
        for (const auto& guarded : lists)
            if (guarded.get())
                raw.push_back(guarded.get());
        selector->setLists(raw);
        selector->setDialogTitle(korr::translate(String("Select Object")));
        selector->setObject(current.get());
        // Connected after setObject, so showing the current object cannot call picked. The handler
        // keeps its own copy of picked, since it runs long after this function has returned.
        selector->keyedSelected.connect(
            selector, [picked](const korr::AbstractMetaObjectSelector::Keyed& keyed) {
                picked(ModelIdMetaObject{keyed.first,
                                         korr::GuardedPtr<vellora::MetaObject>(keyed.second)});
            });
        return selector;
    };
}

bool MultiMetaObjectPropertyPolicy::serialize(korr::Archive& archive, ValueType& value) const
{
    if (!archive.loading()) {
        // Saved twice: as one "model:name" text and as separate attributes in the "id" element. If
        // the object has gone, the text and the name are empty but the model id is still written.
        String text = objectReferenceText(value);
        korr::transferAttribute(archive, L"value", text);
        korr::ArchiveElement element(L"id", archive);
        if (element) {
            String model = value.modelId;
            String name = value.get() ? value.get()->name() : String();
            korr::transferAttribute(archive, L"model", model);
            korr::transferAttribute(archive, L"name", name);
        }
        return true;
    }
    {
        // The separate attributes are preferred, as they need no splitting. Once the element is
        // there its answer stands: an unknown object makes the value empty and the "value" text is
        // not tried.
        korr::ArchiveElement element(L"id", archive);
        if (element) {
            String model;
            String name;
            korr::transferAttribute(archive, L"model", model);
            korr::transferAttribute(archive, L"name", name);
            value = findObjectReference(lists(), model, name);
            return true;
        }
    }
    String text;
    // Without either form the value is left unchanged and false is returned.
    if (!korr::transferAttribute(archive, L"value", text))
        return false;
    value = findObjectReference(lists(), text);
    return true;
}

} // namespace txcore
