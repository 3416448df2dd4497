#pragma once
// The object an option editor edits, named by the key of the object list it
// was chosen from (its model id: "options", "parameters" ...) and the
// object (ModelIdMetaObject), and the value policy of the property that
// holds it (MultiMetaObjectPropertyPolicy).
//
// The policy's text is the model id, ":" and the object's name; a text
// names the object of that name in the list of that key among the policy's
// lists (a text without ":" is looked up by name in every list, in order).
// Stored: the attribute "value" with the text and the element "id" with
// the attributes "model" and "name"; loading looks "id" up in the lists, or
// parses "value" when there is no "id". The editor is an object selector
// (a drop-down over the lists, with the browse dialog) opened on the
// current object; choosing one sets the property. Several views' objects
// are edited at once through the property framework's multi-property: it
// shows no value when they differ and writes each view whose object
// differs. Main thread only.
#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyPolicy.h"
#include "ecu/objects/MetaObject.h"

#include <functional>
#include <vector>

class wxWindow;

namespace txcore {

struct ModelIdMetaObject
{
    korr::String modelId;
    korr::GuardedPtr<vellora::MetaObject> object;

    vellora::MetaObject* get() const { return object.get(); }
    friend bool operator==(const ModelIdMetaObject& a, const ModelIdMetaObject& b)
    {
        return a.modelId == b.modelId && a.object.get() == b.object.get();
    }
};

// The lists' object of the text form "model id:name", or none.
ModelIdMetaObject
findObjectReference(const std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>& lists,
                    const korr::String& text);
// The same by model id and name.
ModelIdMetaObject
findObjectReference(const std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>& lists,
                    const korr::String& modelId, const korr::String& name);
korr::String objectReferenceText(const ModelIdMetaObject& reference);

// The object selector over the lists, showing `current`; `picked` hears
// the user's choice. Made by the object selection library, installed by
// start-up; none installed: no editor.
using ObjectReferenceEditorMaker = std::function<wxWindow*(
    wxWindow* parent, const std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>& lists,
    const ModelIdMetaObject& current, std::function<void(const ModelIdMetaObject&)> picked)>;

// The object selector of the views' "Object" property: titled "Select
// Object", over the lists that are still alive.
ObjectReferenceEditorMaker objectSelectorEditor();

struct MultiMetaObjectPropertyPolicy : korr::PropertyPolicy
{
    using ValueType = ModelIdMetaObject;

    using Lists = std::vector<korr::GuardedPtr<korr::AbstractMetaObjectListModel>>;
    // The lists as the owner has them now (they follow its definition).
    std::function<Lists()> listsNow;
    ObjectReferenceEditorMaker editorMaker;

    Lists lists() const { return listsNow ? listsNow() : Lists(); }

    static korr::String toText(const ValueType& value) { return objectReferenceText(value); }
    bool fromText(const korr::String& text, ValueType& out) const
    {
        out = findObjectReference(lists(), text);
        return true;
    }
    static korr::Variant toVariant(const ValueType& value)
    {
        return korr::Variant(objectReferenceText(value));
    }
    bool fromVariant(const korr::Variant& value, ValueType& out) const
    {
        bool ok = false;
        const korr::String text = value.toString(&ok);
        if (ok)
            out = findObjectReference(lists(), text);
        return ok;
    }
    static bool isDefault(const ValueType&) { return false; }

    // Saving writes "value" and "id"; loading prefers "id". False when
    // loading found neither.
    bool serialize(korr::Archive& archive, ValueType& value) const;

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        const Lists offered = lists();
        if (!editorMaker || offered.empty() || !parent)
            return nullptr;
        korr::GuardedPtr<P> target(&property);
        return editorMaker(parent, offered, property.typedValue(),
                           [target](const ModelIdMetaObject& chosen) {
                               if (P* p = target.get())
                                   p->writeValue(chosen);
                           });
    }
};

// The property of a view's object reference, stored in the policy's form.
template <class Getter, class Setter>
class ObjectReferenceProperty
    : public korr::Property2<korr::PropertyAccessor<Getter, Setter>, MultiMetaObjectPropertyPolicy>
{
public:
    using Base =
        korr::Property2<korr::PropertyAccessor<Getter, Setter>, MultiMetaObjectPropertyPolicy>;
    using Base::Base;

    void serialize(korr::Archive& archive) override
    {
        if (this->isExpired())
            return;
        ModelIdMetaObject value = archive.loading() ? ModelIdMetaObject() : this->typedValue();
        if (this->policy().serialize(archive, value) && archive.loading())
            this->writeValue(value);
    }
};

template <class Getter, class Setter>
korr::RCPtr<ObjectReferenceProperty<std::decay_t<Getter>, std::decay_t<Setter>>>
makeObjectReferenceProperty(MultiMetaObjectPropertyPolicy policy,
                            korr::PropertyDescriptionPtr description, Getter&& getter,
                            Setter&& setter)
{
    using P = ObjectReferenceProperty<std::decay_t<Getter>, std::decay_t<Setter>>;
    return korr::RCPtr<P>(new P(std::move(policy), std::move(description),
                                std::forward<Getter>(getter), std::forward<Setter>(setter)));
}

} // namespace txcore
