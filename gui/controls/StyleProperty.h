#pragma once
// One key of a layout style sheet as a property: the properties panel shows
// and edits its text. The value is the text found along the sheet's parents;
// writing sets it on the sheet itself, and a key set only on a parent counts
// as default. Once the sheet is gone the property reads empty and is
// read-only. Its id is the key's name.
//
// MultiProperty<StyleProperty> edits one key of several views at once: it
// holds a counted reference to each property in selection order, never
// nests, reads the first and writes each while it is not read-only itself.
// A set that holds any other kind of property makes no multi-property.
//
// Making one for an unknown key throws korr::Exception "Style not found: %0".
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/Property.h"

#include <vector>

namespace korr::gui::wx {

class StyleSheet;
struct StyleKey;

class StyleProperty : public Property
{
public:
    StyleProperty(const String& keyName, StyleSheet* sheet, const String& label,
                  const String& help);
    // The same key, sheet and description (the multi-property's own part).
    explicit StyleProperty(const StyleProperty& other);

    const String& id() const override { return description_->id(); }
    const String& name() const override { return description_->name(); }
    const String& hint() const override { return description_->hint(); }

    const StyleKey* key() const { return key_; }
    StyleSheet* sheet() const { return sheet_.get(); }

    String valueText() const override;
    // Forwards to setValue(text).
    void setValueText(const String& text) override;
    using Property::setValue;
    virtual void setValue(const String& text);
    Variant value() const override;
    void setValue(const Variant& value) override;

    wxWindow* createEditor(Model* host, wxWindow* parent) override;
    wxWindow* createEditor(const EditorRequest& request) override;
    void destroyEditor(Model* host, wxWindow* editor) override;

    bool isDefault() const override;
    bool isUnset() const override { return isDefault(); }
    bool canUnset() const override { return sheet_.get() != nullptr; }
    // Resets the key on the sheet, so that the parent's value shows.
    void setUnset(bool unset) override;
    bool isReadOnly() const override;
    bool isExpired() const override;
    void expire() override;

    RefCountedGuardedPtr<Property> makeMulti(Property* const* properties, int count) override;

protected:
    ~StyleProperty() override;

private:
    // The editor: `compact` drops its border (inside a grid cell).
    wxWindow* makeEditor(wxWindow* parent, bool compact);

    PropertyDescriptionPtr description_;
    const StyleKey* key_;
    GuardedPtr<StyleSheet> sheet_;
};

} // namespace korr::gui::wx

namespace korr {

template <>
class MultiProperty<gui::wx::StyleProperty> : public gui::wx::StyleProperty
{
public:
    explicit MultiProperty(gui::wx::StyleProperty& first);

    // A multi-property adds its members instead of itself.
    void add(gui::wx::StyleProperty& property);
    const std::vector<RefCountedGuardedPtr<gui::wx::StyleProperty>>& members() const
    {
        return members_;
    }

    bool isMulti() const override { return true; }
    bool isUniform() const override;
    bool isEnabled() const override;
    String valueText() const override;
    void setValue(const String& text) override;
    using gui::wx::StyleProperty::setValue;

protected:
    ~MultiProperty() override;

private:
    std::vector<RefCountedGuardedPtr<gui::wx::StyleProperty>> members_;
};

} // namespace korr
