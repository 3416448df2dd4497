#pragma once
// korr::TMetaObjectID<T>: a stored reference to a calibration object of class
// T by its own name, its class name and its identifier text, resolved
// against the current definition. The pointer dies with its definition, the
// name stays: after a change of definition the owner resolves the id again,
// and an id whose object has gone is "missing" but keeps its name, so that a
// later definition that has the object finds it again.
//
// An empty id has an empty name and is never missing. Two ids are equal when
// both point to the same object, or else when name, class name and
// identifier are equal. In an archive an id is the attribute "name" and,
// when not empty, "uuid"; the class name is not stored and a read id is
// unresolved.
//
// korr::MetaObjectIDPropertyPolicy<T>: the value policy of a property of
// such an id: its text (the name), the id a typed text names (the first
// object of the candidate list whose display name or an alternative name
// equals it, ignoring case; else the resolved empty id), its stored form
// (the attribute "value" with the name, then an element "id"; older files
// have "value" alone) and its editor: the selector window of the editor
// installed by a higher layer (setMetaObjectIdEditorOpener), kept and
// reused by the later edits of properties sharing the policy. Main thread
// only.
#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/PropertyPolicy.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfItem.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace korr {

namespace meta_object_id_detail {

// The object of class T of that name in the definition, ignoring case and
// matching alternative names.
template <class T>
T* lookup(const vellora::Vdf& vdf, const String& name)
{
    if constexpr (std::is_same_v<T, vellora::Map>)
        return vdf.findMap(name, false, true);
    else if constexpr (std::is_same_v<T, vellora::Parameter>)
        return vdf.findParameter(name, false, true);
    else if constexpr (std::is_same_v<T, vellora::Option>)
        return vdf.findOption(name, false, true);
    else if constexpr (std::is_same_v<T, vellora::Table>)
        return vdf.findTable(name, false, true);
    else if constexpr (std::is_same_v<T, vellora::LogMap>)
        return vdf.findLogMap(name, false, true);
    else if constexpr (std::is_same_v<T, vellora::UserScalar>)
        return vdf.findUserScalar(name, false);
    else
        return dynamic_cast<T*>(vdf.findItem(name));
}

// The object's run-time class name.
inline String classNameOf(const vellora::MetaObject& object)
{
    if (const vellora::VdfItem* item = object.asVdfItem())
        return String(item->className());
    return String(typeid(object).name());
}

bool sameTextIgnoringCase(const String& a, const String& b);

} // namespace meta_object_id_detail

template <class T>
class TMetaObjectID
{
public:
    TMetaObjectID() = default;

    static TMetaObjectID fromObject(T* object)
    {
        TMetaObjectID id;
        id.assign(object);
        id.object_ = object;
        id.resolved_ = true;
        return id;
    }
    // Name, class name and identifier from the object; none empties them.
    void assign(T* object)
    {
        if (!object) {
            name_ = typeName_ = uuid_ = String();
            return;
        }
        name_ = object->name();
        typeName_ = meta_object_id_detail::classNameOf(*object);
        uuid_ = object->text(vellora::MetaObject::TextKind::ClassText);
    }
    // Looks the name up among the definition's objects of class T; an
    // empty name or no definition finds none.
    void resolve(const vellora::Vdf* vdf)
    {
        resolved_ = true;
        object_ = (vdf && !name_.empty()) ? meta_object_id_detail::lookup<T>(*vdf, name_) : nullptr;
    }
    // False for an empty id; a resolved one is missing when it found no
    // object. Asking an unresolved non-empty id throws std::runtime_error.
    bool isMissing() const
    {
        if (name_.empty())
            return false;
        if (!resolved_)
            throw std::runtime_error("TMetaObjectID::isMissing() called before resolve()");
        return object_ == nullptr;
    }
    bool isEmpty() const { return name_.empty(); }
    bool isResolved() const { return resolved_; }
    T* object() const { return object_; }
    const String& name() const { return name_; }
    const String& typeName() const { return typeName_; }
    const String& uuid() const { return uuid_; }
    void setName(const String& name) { name_ = name; }

    // "name", and "uuid" when not empty (read whenever present).
    void serialize(Archive& archive)
    {
        transferAttribute(archive, L"name", name_);
        if (archive.loading()) {
            transferAttribute(archive, L"uuid", uuid_);
            typeName_ = String();
            object_ = nullptr;
            resolved_ = false;
        } else if (!uuid_.empty()) {
            transferAttribute(archive, L"uuid", uuid_);
        }
    }

    friend bool operator==(const TMetaObjectID& a, const TMetaObjectID& b)
    {
        if (a.object_ && b.object_)
            return a.object_ == b.object_;
        return a.name_ == b.name_ && a.typeName_ == b.typeName_ && a.uuid_ == b.uuid_;
    }

private:
    String name_;
    String typeName_;
    String uuid_;
    T* object_ = nullptr;
    bool resolved_ = false;
};

// What the editor of an object-id property works with. The policy fills it
// in; the editor installed from above opens the selector window with it.
struct MetaObjectIdEditing
{
    wxWindow* parent = nullptr;
    AbstractMetaObjectListModel* candidates = nullptr;
    // The current value's object, or null.
    vellora::MetaObject* current = nullptr;
    // The selector's search text: the name of a missing value, else empty.
    // Throws the id's error for a value that was never resolved.
    std::function<String()> searchText;
    // The user chose an object (null: none).
    std::function<void(vellora::MetaObject*)> picked;
    // The editor's own record, shared by the property and all its editors
    // (the kept selector, the connection of the current editor's handler).
    std::shared_ptr<void>* editorRecord = nullptr;
};

// The editor of object-id properties; none installed gives no editor.
using MetaObjectIdEditorOpener = wxWindow* (*)(MetaObjectIdEditing& editing);
void setMetaObjectIdEditorOpener(MetaObjectIdEditorOpener opener);
MetaObjectIdEditorOpener metaObjectIdEditorOpener();

template <class T>
struct MetaObjectIDPropertyPolicy : PropertyPolicy
{
    using ValueType = TMetaObjectID<T>;

    // The list of objects offered; its definition is the one ids resolve in.
    GuardedPtr<AbstractMetaObjectListModel> candidates;
    const vellora::Vdf* definition = nullptr;
    // Copies of the policy share it.
    std::shared_ptr<std::shared_ptr<void>> editorRecord =
        std::make_shared<std::shared_ptr<void>>();

    static String toText(const ValueType& id) { return id.name(); }
    // Typed text: the id it names (the resolved empty id for none).
    bool fromText(const String& text, ValueType& out) const
    {
        out = find(text);
        return true;
    }
    static Variant toVariant(const ValueType& id) { return Variant(id.name()); }
    bool fromVariant(const Variant& value, ValueType& out) const
    {
        bool ok = false;
        const String text = value.toString(&ok);
        if (ok)
            out = find(text);
        return ok;
    }
    static bool isDefault(const ValueType&) { return false; }

    // The first candidate, in list order, whose display name or one of
    // whose alternative names equals the text ignoring case.
    ValueType find(const String& text) const
    {
        using meta_object_id_detail::sameTextIgnoringCase;
        const String wanted = text.trimmed();
        const AbstractMetaObjectListModel* list = candidates.get();
        if (list && !wanted.empty()) {
            for (int i = 0, n = list->objectCount(); i < n; ++i) {
                vellora::MetaObject* object = list->objectAt(i);
                T* typed = dynamic_cast<T*>(object);
                if (!typed)
                    continue;
                bool found = sameTextIgnoringCase(object->displayName(), wanted);
                for (int k = 0, m = object->oldNameCount(); !found && k < m; ++k)
                    found = sameTextIgnoringCase(object->oldName(k), wanted);
                if (found)
                    return ValueType::fromObject(typed);
            }
        }
        ValueType none;
        none.resolve(nullptr);
        return none;
    }

    // The attribute "value" with the name, then the element "id". Loading
    // reads "id" and resolves it in the definition (unresolved without
    // one), or else takes "value" as typed text. False when loading found
    // neither.
    bool serialize(Archive& archive, ValueType& id) const
    {
        if (!archive.loading()) {
            String value = id.name();
            transferAttribute(archive, L"value", value);
            ArchiveElement element(L"id", archive);
            if (element)
                id.serialize(archive);
            return true;
        }
        {
            ArchiveElement element(L"id", archive);
            if (element) {
                ValueType read;
                read.serialize(archive);
                if (definition)
                    read.resolve(definition);
                id = read;
                return true;
            }
        }
        String value;
        if (!transferAttribute(archive, L"value", value))
            return false;
        id = find(value);
        return true;
    }

    // A property's stored form, as above; a loaded id is set on it
    // (MetaObjectIDProperty).
    template <class P>
    void serializeProperty(Archive& archive, P& property) const
    {
        ValueType id = archive.loading() ? ValueType() : property.typedValue();
        if (serialize(archive, id) && archive.loading())
            property.writeValue(id);
    }

    // The installed editor's selector window, or null (no editor, no
    // candidate list or no parent).
    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int) const
    {
        MetaObjectIdEditorOpener opener = metaObjectIdEditorOpener();
        if (!opener || !candidates || !parent)
            return nullptr;
        const ValueType current = property.typedValue();
        MetaObjectIdEditing editing;
        editing.parent = parent;
        editing.candidates = candidates.get();
        editing.current = current.object();
        editing.searchText = [current] { return current.isMissing() ? current.name() : String(); };
        GuardedPtr<P> target(&property);
        editing.picked = [target](vellora::MetaObject* object) {
            if (P* p = target.get())
                p->writeValue(ValueType::fromObject(dynamic_cast<T*>(object)));
        };
        editing.editorRecord = editorRecord.get();
        return opener(editing);
    }
};

// A property of an object id bound to a getter and a setter of its owner,
// stored in the policy's form.
template <class T, class Getter, class Setter>
class MetaObjectIDProperty
    : public Property2<PropertyAccessor<Getter, Setter>, MetaObjectIDPropertyPolicy<T>>
{
public:
    using Base = Property2<PropertyAccessor<Getter, Setter>, MetaObjectIDPropertyPolicy<T>>;
    using Base::Base;

    void serialize(Archive& archive) override
    {
        if (!this->isExpired())
            this->policy().serializeProperty(archive, *this);
    }
};

template <class T, class Getter, class Setter>
RCPtr<MetaObjectIDProperty<T, std::decay_t<Getter>, std::decay_t<Setter>>>
makeMetaObjectIDProperty(MetaObjectIDPropertyPolicy<T> policy, PropertyDescriptionPtr description,
                         Getter&& getter, Setter&& setter)
{
    using P = MetaObjectIDProperty<T, std::decay_t<Getter>, std::decay_t<Setter>>;
    return RCPtr<P>(new P(std::move(policy), std::move(description),
                          std::forward<Getter>(getter), std::forward<Setter>(setter)));
}

} // namespace korr
