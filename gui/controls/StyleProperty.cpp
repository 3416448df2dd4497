/*
 * Presents one style key of a guarded sheet as editable text. Reads and writes look the sheet up
 * at the time of the call, so text typed in an editor runs from textChanged through setValue() to
 * the sheet, and no copy of the value is kept here. The multi-property at the end takes its key,
 * sheet and description from the first member, but reads and writes through its member list.
 */
#include "gui/controls/StyleProperty.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/FormatMessage.h"
#include "gui/graphics/StyleSheet.h"
#include "gui/widgets/TextEdit.h"

namespace korr::gui::wx {

namespace {

// Called from the initialiser list, so an unknown name throws before the property exists and key_
// is never null.
const StyleKey* requireKey(const String& keyName)
{
    const StyleKey* key = findStyleKey(keyName.toUtf8());
    if (!key)
        throw Exception(formatMessage(String("Style not found: %0"), keyName));
    return key;
}

} // namespace

StyleProperty::StyleProperty(const String& keyName, StyleSheet* sheet, const String& label,
                             const String& help)
    : key_(requireKey(keyName)), sheet_(sheet)
{
    description_ = describeProperty(keyName, label, help);
}

// The base is default-constructed, not copied, so no base state of `other` carries over.
StyleProperty::StyleProperty(const StyleProperty& other)
    : Property(), description_(other.description_), key_(other.key_), sheet_(other.sheet_)
{}

StyleProperty::~StyleProperty() = default;

String StyleProperty::valueText() const
{
    const StyleSheet* sheet = sheet_.get();
    if (!sheet)
        return String();
    const StyleValue* v = sheet->find(key_);
    return v ? String::fromUtf8(v->text) : String();
}

// setValue is virtual, so on a multi-property this writes to the members.
void StyleProperty::setValueText(const String& text)
{
    setValue(text);
}

void StyleProperty::setValue(const String& text)
{
    if (StyleSheet* sheet = sheet_.get())
        sheet->setText(key_, text.toUtf8());
}

Variant StyleProperty::value() const
{
    return Variant(valueText());
}

void StyleProperty::setValue(const Variant& value)
{
    setValue(value.toString());
}

wxWindow* StyleProperty::createEditor(Model*, wxWindow* parent)
{
    // Without a request the editor is taken to sit in a grid cell, hence no border.
    return makeEditor(parent, true);
}

wxWindow* StyleProperty::createEditor(const EditorRequest& request)
{
    return makeEditor(request.parent, request.inGridCell);
}

wxWindow* StyleProperty::makeEditor(wxWindow* parent, bool compact)
{
    auto* edit = new TextEdit(parent, valueText(), compact ? wxBORDER_NONE : wxBORDER_THEME);
    // The handler holds a guarded pointer because the edit window may outlive the property; text
    // typed after that is dropped.
    GuardedPtr<StyleProperty> self(this);
    edit->textChanged.connect([self](const String& text) {
        if (StyleProperty* p = self.get())
            p->setValue(text);
    });
    return edit;
}

void StyleProperty::destroyEditor(Model*, wxWindow* editor)
{
    if (editor)
        editor->Destroy();
}

bool StyleProperty::isDefault() const
{
    const StyleSheet* sheet = sheet_.get();
    // With the sheet gone the answer is false, so an expired property does not count as default.
    return sheet ? sheet->isUnset(key_) : false;
}

void StyleProperty::setUnset(bool unset)
{
    if (!unset)
        return;
    if (StyleSheet* sheet = sheet_.get())
        sheet->reset(key_);
}

bool StyleProperty::isReadOnly() const
{
    return sheet_.get() == nullptr;
}

bool StyleProperty::isExpired() const
{
    return sheet_.get() == nullptr;
}

// Emptying the pointer has the same effect as the sheet's destruction: empty text, ignored writes,
// read-only and expired.
void StyleProperty::expire()
{
    sheet_ = GuardedPtr<StyleSheet>();
}

RefCountedGuardedPtr<Property> StyleProperty::makeMulti(Property* const* properties, int count)
{
    if (count <= 0)
        return {};
    // All entries are checked before anything is made, which is what allows the static_casts
    // below. A null entry fails the cast too and gives an empty result.
    for (int i = 0; i < count; ++i)
        if (!dynamic_cast<StyleProperty*>(properties[i]))
            return {};
    auto* first = static_cast<StyleProperty*>(properties[0]);
    RefCountedGuardedPtr<MultiProperty<StyleProperty>> multi(
        new MultiProperty<StyleProperty>(*first));
    // Starts at 0 because the copy made from the first property supplies only key, sheet and
    // description; the first must still be added as a member to be read and written.
    for (int i = 0; i < count; ++i)
        multi->add(*static_cast<StyleProperty*>(properties[i]));
    return RefCountedGuardedPtr<Property>(multi);
}

} // namespace korr::gui::wx

namespace korr {

using gui::wx::StyleProperty;

MultiProperty<StyleProperty>::MultiProperty(StyleProperty& first) : StyleProperty(first) {}

MultiProperty<StyleProperty>::~MultiProperty()
{
    members_.clear();
}

void MultiProperty<StyleProperty>::add(StyleProperty& property)
{
    // Members are therefore plain properties, and one level of unpacking is enough: adding C and
    // then a multi-property of A and B gives C, A, B.
    if (auto* multi = dynamic_cast<MultiProperty*>(&property)) {
        for (const auto& member : multi->members())
            members_.push_back(member);
        return;
    }
    members_.emplace_back(&property);
}

// Compares the texts shown, not where they are set: a member that sets "red" itself and one that
// finds "red" on a parent sheet are uniform.
bool MultiProperty<StyleProperty>::isUniform() const
{
    if (members_.empty())
        return true;
    const String first = members_.front()->valueText();
    for (const auto& member : members_)
        if (member->valueText() != first)
            return false;
    return true;
}

bool MultiProperty<StyleProperty>::isEnabled() const
{
    for (const auto& member : members_)
        if (!member->isEnabled())
            return false;
    return true;
}

String MultiProperty<StyleProperty>::valueText() const
{
    return members_.empty() ? String() : members_.front()->valueText();
}

void MultiProperty<StyleProperty>::setValue(const String& text)
{
    for (const auto& member : members_) {
        // Tests the multi-property's own sheet, which is the first member's, before each write, so
        // the loop ends if an earlier write made that sheet go away.
        if (isReadOnly())
            break;
        member->setValueText(text);
    }
}

} // namespace korr
