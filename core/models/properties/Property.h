#pragma once
// Properties: named, typed, editable values that objects expose to the
// property grid, to property forms and to saved layouts.
//
// Property is the abstract base with the flags and the listener list.
// PropertyBase2<Access, T, Policy> implements the text, Variant, editor and
// default operations for a value type T through a value policy (see
// PropertyPolicy.h); Property2 binds one to a getter and a setter of its
// owner; MultiProperty edits one property of several objects at once.
// PropertyCategory is the heading row that groups properties, and
// PropertyWeakProxy stands in for a property of an object that may go away.
//
//   auto width = korr::makeProperty(korr::SignedIntPolicy(),
//       korr::describeProperty("width", translate("Width"), translate("The width.")),
//       [this] { return width_; }, [this](int w) { setWidth(w); });
//
// An owner calls expire() on its properties when it goes away: writes are
// then ignored and reading a Property2 throws ObjectExpiredException.
//
// Properties belong to the main thread and nothing locks. Listeners may add
// and remove themselves (or others) while they are being notified.
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ExceptionReporter.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/foundation/ui/PropertyEditors.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class wxWindow;

namespace korr {

class Archive;
class Model;
class Property;
class PropertyCategory;

class BasicGridCellRenderer;

namespace ui {
class GridCellRenderInfo;
} // namespace ui

// A distinct type per integer, used as a tag.
template <int N>
struct IntToType
{
    static constexpr int value = N;
};

class PropertyListener
{
public:
    virtual ~PropertyListener() = default;
    virtual void propertyChanged(Property* property) = 0;
};

// What a property is: shared by every property made from one definition.
class PropertyDescription
{
public:
    // The property of several objects may not be edited at once.
    static constexpr unsigned kNoMultiEdit = 0x1;

    // `id` is the short key of archives and scripts ("width"), `name` the
    // translated display text ("Width"), `hint` a sentence.
    PropertyDescription(String id, String name, String hint = String(), unsigned flags = 0)
        : id_(std::move(id)), name_(std::move(name)), hint_(std::move(hint)), flags_(flags)
    {}

    const String& id() const { return id_; }
    const String& name() const { return name_; }
    const String& hint() const { return hint_; }
    unsigned flags() const { return flags_; }

private:
    String id_;
    String name_;
    String hint_;
    unsigned flags_;
};

using PropertyDescriptionPtr = std::shared_ptr<const PropertyDescription>;

inline PropertyDescriptionPtr describeProperty(String id, String name, String hint = String(),
                                               unsigned flags = 0)
{
    return std::make_shared<const PropertyDescription>(std::move(id), std::move(name),
                                                       std::move(hint), flags);
}

// Where an editor goes: the model whose cell is edited (null for a form), the
// parent window, and whether it sits inside a grid cell.
struct EditorRequest
{
    Model* host = nullptr;
    wxWindow* parent = nullptr;
    bool inGridCell = false;
};

class Property : public RefCountedGuardedObject
{
public:
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    // This property as a category, or null.
    virtual PropertyCategory* asCategory();
    virtual const String& id() const = 0;
    virtual const String& name() const = 0;
    virtual const String& hint() const = 0;
    virtual String valueText() const = 0;
    virtual void setValueText(const String& text) = 0;
    virtual Variant value() const = 0;
    virtual void setValue(const Variant& value) = 0;
    // An editor window for the value, or null.
    virtual wxWindow* createEditor(Model* host, wxWindow* parent) = 0;
    // Default: createEditor(request.host, request.parent).
    virtual wxWindow* createEditor(const EditorRequest& request);
    // An editor outside any model (a form): createEditor(nullptr, parent).
    wxWindow* createEditorWith(wxWindow* parent) { return createEditor(nullptr, parent); }
    // Default: the installed editor factory destroys the window.
    virtual void destroyEditor(Model* host, wxWindow* editor);
    // Draws the value in a grid cell. Default: the renderer's default drawing.
    virtual void drawValue(BasicGridCellRenderer& renderer,
                           ui::GridCellRenderInfo& context);
    // A value shown as a check box in grid cells: 0 off, 1 on, 2 the edited
    // objects differ; -1 (the default) for every other value.
    virtual int checkBoxState() const;
    virtual bool isDefault() const = 0;
    // Default: not isDefault().
    virtual bool shouldSave() const;
    virtual bool hasValue() const;
    virtual bool isAvailable() const;
    virtual void setAvailable(bool available);
    virtual bool isExpanded() const;
    virtual void setExpanded(bool expanded);
    virtual bool isCategory() const;
    virtual bool isUnset() const;
    virtual bool isValueGreyed() const;
    virtual void setUnset(bool unset);
    virtual bool canUnset() const;
    // setUnset(true), then isUnset().
    virtual bool unset();
    // Announces the current value. Nothing here.
    virtual void valueChanged();
    virtual bool isExpired() const;
    virtual void expire() = 0;
    // The attribute "value": loading gives its text (empty when it is
    // missing) to setValueText and then marks the property unset when it was
    // missing; saving writes valueText().
    virtual void serialize(Archive& archive);
    virtual bool isMulti() const;
    // Whether every object a multi-property edits holds the same value.
    virtual bool isUniform() const;
    // Default: the two value texts are identical.
    virtual bool equals(const Property& other) const;
    // A property that edits `count` properties at once, or null.
    virtual RefCountedGuardedPtr<Property> makeMulti(Property* const* properties, int count);
    virtual bool isEnabled() const;
    // Stores the flag, then notifies the listeners.
    virtual void setEnabled(bool enabled);
    // Whether the value may be looked at but not changed. Forms show the
    // editor of a read-only or locked property greyed. Both false here.
    virtual bool isReadOnly() const;
    // Locked by its owner (a layout lock, a value held by another source).
    virtual bool isLocked() const;
    // Runs the availability test: true when it changed isAvailable().
    virtual bool updateAvailability();

    // Registers a listener once; a new one goes to the end of the list.
    void addListener(PropertyListener* listener);
    // Safe while the listeners are being notified.
    void removeListener(PropertyListener* listener);
    bool hasListener(const PropertyListener* listener) const;
    // Calls every listener in order. A listener may destroy the property;
    // the rest are then not called.
    void notifyListeners();

    // Recomputes the availability when updateAvailability() runs.
    void setAvailabilityTest(std::function<bool()> test) { availabilityTest_ = std::move(test); }

protected:
    Property() = default;
    ~Property() override;

    // The attribute "value" in both directions. Returns whether the
    // attribute was present (always true when saving).
    bool serializeValueAttribute(Archive& archive);

private:
    bool notifying_ = false;
    std::vector<PropertyListener*> listeners_;
    bool enabled_ = true;
    bool available_ = true;
    std::function<bool()> availabilityTest_;
};

template <class Base>
class MultiProperty;

template <class Access, class T, class Policy>
class PropertyBase2 : public Property
{
public:
    using ValueType = T;
    using PolicyType = Policy;

    // Emitted with the new value after every change.
    Signal<T> changedSignal;

    PropertyBase2(Policy policy, PropertyDescriptionPtr description)
        : policy_(std::move(policy)), description_(std::move(description))
    {}

    const Policy& policy() const { return policy_; }
    Policy& policy() { return policy_; }
    const PropertyDescriptionPtr& description() const { return description_; }

    const String& id() const override { return description_->id(); }
    const String& name() const override { return description_->name(); }
    const String& hint() const override { return description_->hint(); }

    String valueText() const override { return policy_.toText(typedValue()); }
    void setValueText(const String& text) override
    {
        if (isExpired())
            return;
        T v{};
        if (policy_.fromText(text, v))
            writeConverted(v);
    }
    Variant value() const override { return policy_.toVariant(typedValue()); }
    // Texts are parsed by the policy; other values converted to T.
    void setValue(const Variant& value) override
    {
        if (isExpired())
            return;
        T v{};
        const bool ok = value.isString() || value.isUtf8String()
                            ? policy_.fromText(value.toString(), v)
                            : policy_.fromVariant(value, v);
        if (ok)
            writeConverted(v);
    }
    // The write path of editors and code: ignored when expired or unchanged;
    // a setter's exception is reported, not propagated.
    void writeValue(const T& value)
    {
        if (!isExpired())
            writeConverted(value);
    }

    wxWindow* createEditor(Model*, wxWindow* parent) override
    {
        return policy_.createEditor(*this, parent, policy_.editorStyle);
    }
    // A policy may give hosts of their own another editor than the grid's
    // (createRequestedEditor).
    wxWindow* createEditor(const EditorRequest& request) override
    {
        const int style = request.inGridCell ? ui::kEditorStyleInCell : ui::kEditorStyleThemed;
        if constexpr (requires { policy_.createRequestedEditor(*this, request.parent, style); })
            return policy_.createRequestedEditor(*this, request.parent, style);
        else
            return policy_.createEditor(*this, request.parent, style);
    }

    int checkBoxState() const override
    {
        if constexpr (requires { Policy::kCheckBox; }) {
            if (isExpired())
                return -1;
            if (!isUniform())
                return 2;
            return typedValue() ? 1 : 0;
        } else {
            return -1;
        }
    }
    bool isDefault() const override { return isUnset() || policy_.isDefault(typedValue()); }
    bool shouldSave() const override
    {
        switch (policy_.saveMode) {
        case 0:
            return false;
        case 1:
            return true;
        default:
            return !isDefault();
        }
    }

    // Emits changedSignal, then notifies the listeners if the property
    // survived the signal. Nothing for an expired property.
    void valueChanged() override
    {
        if (isExpired())
            return;
        GuardedPtr<Property> self(this);
        changedSignal.emit(typedValue());
        if (self)
            notifyListeners();
    }
    bool isExpired() const override { return expired_; }
    void expire() override { expired_ = true; }
    void serialize(Archive& archive) override { serializeValueAttribute(archive); }

    // False unless `other` is of this instantiation; then the typed values.
    bool equals(const Property& other) const override
    {
        auto* o = dynamic_cast<const PropertyBase2*>(&other);
        return o && policy_.same(typedValue(), o->typedValue());
    }
    RefCountedGuardedPtr<Property> makeMulti(Property* const* properties, int count) override;

    virtual void setTypedValue(const T& value) = 0;
    virtual T typedValue() const = 0;

private:
    void writeConverted(const T& v)
    {
        // A multi-property whose objects differ takes even the value its
        // first object already holds.
        if (isUniform() && policy_.same(v, typedValue()))
            return;
        GuardedPtr<Property> self(this);
        try {
            setTypedValue(v);
        } catch (const std::exception& e) {
            ui::reportException(e);
        }
        if (self)
            valueChanged();
    }
    Policy policy_;
    PropertyDescriptionPtr description_;
    bool expired_ = false;
};

template <class Getter, class Setter>
struct PropertyAccessor
{};

template <class Accessor, class Policy>
class Property2;

// A property whose value lives in its owner, read by a getter and written by
// a setter.
template <class Getter, class Setter, class Policy>
class Property2<PropertyAccessor<Getter, Setter>, Policy>
    : public PropertyBase2<IntToType<1>, typename Policy::ValueType, Policy>
{
public:
    using Base = PropertyBase2<IntToType<1>, typename Policy::ValueType, Policy>;
    using T = typename Policy::ValueType;

    Property2(Policy policy, PropertyDescriptionPtr description, Getter getter, Setter setter)
        : Base(std::move(policy), std::move(description)), getter_(std::move(getter)),
          setter_(std::move(setter))
    {}

    // Throws ObjectExpiredException once the property expired.
    T typedValue() const override
    {
        if (this->isExpired())
            throw ObjectExpiredException();
        return getter_();
    }
    void setTypedValue(const T& value) override { setter_(value); }
    // An expired property (its owner gone) can no longer be written.
    bool isReadOnly() const override { return this->isExpired(); }

private:
    Getter getter_;
    Setter setter_;
};

template <class Policy, class Getter, class Setter>
RCPtr<Property2<PropertyAccessor<std::decay_t<Getter>, std::decay_t<Setter>>, Policy>>
makeProperty(Policy policy, PropertyDescriptionPtr description, Getter&& getter, Setter&& setter)
{
    using P = Property2<PropertyAccessor<std::decay_t<Getter>, std::decay_t<Setter>>, Policy>;
    return RCPtr<P>(new P(std::move(policy), std::move(description), std::forward<Getter>(getter),
                          std::forward<Setter>(setter)));
}

// One property of several objects. Its description and policy are those of
// the first member; it reads the first member that can still be read and
// writes every member that has not expired.
template <class Base>
class MultiProperty : public Base
{
public:
    using T = typename Base::ValueType;

    // `members` is not empty.
    explicit MultiProperty(std::vector<GuardedPtr<Base>> members)
        : Base(members.front()->policy(), members.front()->description()),
          members_(std::move(members))
    {}

    const std::vector<GuardedPtr<Base>>& members() const { return members_; }

    T typedValue() const override
    {
        if (const Base* first = firstReadable())
            return first->typedValue();
        throw ObjectExpiredException();
    }
    // Each member takes the value through its own write path, so each
    // announces its own change.
    void setTypedValue(const T& value) override
    {
        const std::vector<GuardedPtr<Base>> members = members_;
        for (const GuardedPtr<Base>& member : members) {
            if (Base* m = member.get())
                m->writeValue(value);
        }
    }
    bool isMulti() const override { return true; }
    bool isUniform() const override
    {
        const Base* first = firstReadable();
        if (!first)
            return true;
        const T value = first->typedValue();
        for (const GuardedPtr<Base>& member : members_) {
            const Base* m = member.get();
            if (m && !m->isExpired() && !this->policy().same(value, m->typedValue()))
                return false;
        }
        return true;
    }
    bool isAvailable() const override
    {
        for (const GuardedPtr<Base>& member : members_) {
            if (const Base* m = member.get(); m && !m->isAvailable())
                return false;
        }
        return true;
    }
    // Its own flag and every member's.
    bool isEnabled() const override
    {
        if (!Base::isEnabled())
            return false;
        for (const GuardedPtr<Base>& member : members_) {
            if (const Base* m = member.get(); m && !m->isEnabled())
                return false;
        }
        return true;
    }

private:
    const Base* firstReadable() const
    {
        for (const GuardedPtr<Base>& member : members_) {
            if (const Base* m = member.get(); m && !m->isExpired())
                return m;
        }
        return nullptr;
    }

    std::vector<GuardedPtr<Base>> members_;
};

template <class Access, class T, class Policy>
RefCountedGuardedPtr<Property>
PropertyBase2<Access, T, Policy>::makeMulti(Property* const* properties, int count)
{
    if (description_->flags() & PropertyDescription::kNoMultiEdit)
        return {};
    using Multi = MultiProperty<PropertyBase2>;
    std::vector<GuardedPtr<PropertyBase2>> members;
    for (int i = 0; i < count; ++i) {
        auto* p = dynamic_cast<PropertyBase2*>(properties[i]);
        if (!p)
            return {};
        // Multi-properties never nest: one contributes its members.
        if (auto* multi = dynamic_cast<Multi*>(p)) {
            for (const GuardedPtr<PropertyBase2>& member : multi->members())
                members.push_back(member);
        } else {
            members.emplace_back(p);
        }
    }
    if (members.empty())
        return {};
    return RefCountedGuardedPtr<Property>(new Multi(std::move(members)));
}

// A heading row that groups properties. It has no value.
class PropertyCategory : public Property
{
public:
    PropertyCategory(String id, String name, String hint = String());

    PropertyCategory* asCategory() override { return this; }
    const String& id() const override { return id_; }
    const String& name() const override { return name_; }
    const String& hint() const override { return hint_; }
    String valueText() const override { return String(); }
    void setValueText(const String&) override {}
    Variant value() const override { return Variant(); }
    void setValue(const Variant&) override {}
    wxWindow* createEditor(Model*, wxWindow*) override { return nullptr; }
    void destroyEditor(Model*, wxWindow*) override {}
    bool isDefault() const override { return true; }
    bool shouldSave() const override { return saved_; }
    bool hasValue() const override { return false; }
    bool isExpanded() const override { return expanded_; }
    void setExpanded(bool expanded) override { expanded_ = expanded; }
    bool isCategory() const override { return true; }
    void valueChanged() override {}
    void expire() override {}
    void serialize(Archive&) override {}

    // Keeps the category and everything under it out of archives.
    void excludeFromSave() { saved_ = false; }

private:
    String id_;
    String name_;
    String hint_;
    bool expanded_ = true;
    bool saved_ = true;
};

// Stands in for a property of an object that may go away: forwards every
// operation to the target while it lives, and afterwards behaves as an
// expired row with the proxy's own id, name and hint.
class PropertyWeakProxy : public PropertyCategory
{
public:
    // `standsAlone`: the proxy is a row of its own: it keeps its own
    // expanded state, and a proxy whose target is gone still counts as a
    // category and archives its own "value" attribute.
    PropertyWeakProxy(Property* target, String id, String name, String hint = String(),
                      bool standsAlone = false);

    Property* target() const { return target_.get(); }

    PropertyCategory* asCategory() override;
    const String& id() const override;
    const String& name() const override;
    const String& hint() const override;
    String valueText() const override;
    void setValueText(const String& text) override;
    Variant value() const override;
    void setValue(const Variant& value) override;
    wxWindow* createEditor(Model* host, wxWindow* parent) override;
    wxWindow* createEditor(const EditorRequest& request) override;
    void destroyEditor(Model* host, wxWindow* editor) override;
    void drawValue(BasicGridCellRenderer& renderer,
                   ui::GridCellRenderInfo& context) override;
    int checkBoxState() const override;
    bool isDefault() const override;
    bool shouldSave() const override;
    bool hasValue() const override;
    bool isAvailable() const override;
    void setAvailable(bool available) override;
    bool isExpanded() const override;
    void setExpanded(bool expanded) override;
    bool isCategory() const override;
    bool isUnset() const override;
    bool isValueGreyed() const override;
    void setUnset(bool unset) override;
    bool canUnset() const override;
    bool unset() override;
    void valueChanged() override;
    bool isExpired() const override;
    void expire() override;
    void serialize(Archive& archive) override;
    bool isMulti() const override;
    bool isUniform() const override;
    bool equals(const Property& other) const override;
    RefCountedGuardedPtr<Property> makeMulti(Property* const* properties, int count) override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    bool isReadOnly() const override;
    bool isLocked() const override;
    bool updateAvailability() override;

private:
    GuardedPtr<Property> target_;
    bool standsAlone_;
};

} // namespace korr
