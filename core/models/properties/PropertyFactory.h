#pragma once
// Properties over the fields of a record: an options record (the log-map
// builder's, a dialog's settings) lists each of its fields in a property
// model, and the grid edits the record in place.
//
// FieldProperty<Policy> reads and writes one value of the policy's type
// through a getter and a setter over the field, and holds the owner's shared
// pointer, so the field outlives neither the record nor the property. Once
// expire() was called the property is read-only: writes are ignored and
// reading throws ObjectExpiredException. Its archive form is the text of the
// element "value"; a value read back goes through the ordinary write path.
//
// PropertyFactory makes such fields and adds them to a property model under
// its current category:
//
//   korr::PropertyFactory factory(model, options);
//   factory.setCategory("input", translate("Input"));
//   factory.createField(options->channel, "LogMap/channel", 0, channelPolicy);
//   factory.createField(options->scale, "LogMap/scale", 0, korr::RealPropertyPolicy());
//
// Descriptions come from the help entry of the given id (its id, title and
// tip); an id without an entry gets an empty one. Main thread only.
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/help/HelpId.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace korr {

// A description made from a help entry: its id (UTF-8), its title as the
// name and its tip as the hint.
PropertyDescriptionPtr describeProperty(const HelpIdData& help, unsigned flags = 0);

template <class Policy>
class FieldProperty : public PropertyBase2<IntToType<1>, typename Policy::ValueType, Policy>
{
public:
    using Base = PropertyBase2<IntToType<1>, typename Policy::ValueType, Policy>;
    using T = typename Policy::ValueType;
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    FieldProperty(Policy policy, PropertyDescriptionPtr description,
                  std::shared_ptr<const void> owner, Getter getter, Setter setter)
        : Base(std::move(policy), std::move(description)), owner_(std::move(owner)),
          getter_(std::move(getter)), setter_(std::move(setter))
    {}

    // Throws ObjectExpiredException once the property expired.
    T typedValue() const override
    {
        if (this->isExpired())
            throw ObjectExpiredException();
        return getter_();
    }
    void setTypedValue(const T& value) override { setter_(value); }
    bool isReadOnly() const override { return this->isExpired(); }

    // The element "value" with the value's text.
    void serialize(Archive& archive) override;

private:
    std::shared_ptr<const void> owner_;
    Getter getter_;
    Setter setter_;
};

// Writes or reads the text of the element "value"; a text read is applied
// through setValueText. An element that is missing changes nothing.
bool serializeValueElement(Archive& archive, Property& property);

template <class Policy>
void FieldProperty<Policy>::serialize(Archive& archive)
{
    serializeValueElement(archive, *this);
}

class PropertyFactory
{
public:
    // Fields go to `model`; each keeps `owner` alive (may be null when the
    // fields' record outlives the model).
    PropertyFactory(PropertyModel& model, std::shared_ptr<const void> owner = {})
        : model_(&model), owner_(std::move(owner))
    {}

    // Fields made from now on go under this top-level category (found or
    // added); null puts them at the top level.
    PropertyCategory* setCategory(const String& id, const String& name)
    {
        category_ = model_->findOrAddCategory(id, name);
        return category_;
    }
    void setCategory(PropertyCategory* category) { category_ = category; }
    PropertyCategory* category() const { return category_; }

    // A field property over `value`, described by the help entry of
    // `helpId` with `flags`, added under the current category.
    template <class T, class Policy>
    FieldProperty<Policy>* createField(T& value, const char* helpId, unsigned flags, Policy policy)
    {
        static_assert(std::is_same_v<T, typename Policy::ValueType>,
                      "the policy edits values of the field's type");
        T* field = &value;
        auto* property = new FieldProperty<Policy>(
            std::move(policy), describeProperty(defineHelpId(helpId), flags), owner_,
            [field] { return *field; }, [field](const T& v) { *field = v; });
        model_->addProperty(property, category_);
        return property;
    }

private:
    PropertyModel* model_;
    std::shared_ptr<const void> owner_;
    PropertyCategory* category_ = nullptr;
};

} // namespace korr
