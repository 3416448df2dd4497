/*
 * Supplies the default behaviour of a property, its listener list, the archiving of its value, and
 * a proxy that forwards to a guarded target. The defaults call back into virtual functions, so a
 * subclass that overrides valueText(), setValueText() or setUnset() also changes what serialize(),
 * equals() and unset() do here. Listeners may re-enter or destroy the property during a call, so
 * the list, the notifying_ flag and a guarded pointer to the property have to work together. The
 * proxy's forwarding methods look the target up on every call, so the first call after its death
 * already takes the fallback.
 */
#include "core/models/properties/Property.h"

#include "core/foundation/archive/Archive.h"
#include "core/models/model/BasicGridCellRenderer.h"

#include <algorithm>

namespace korr {

// ---------------------------------------------------------------------------
// Property
// ---------------------------------------------------------------------------

Property::~Property() = default;

PropertyCategory* Property::asCategory()
{
    return nullptr;
}

// Drops request.inGridCell, since the two-argument form has no place for it. A property whose
// editor looks different inside a cell has to override this overload, as PropertyBase2 does to
// choose the style.
wxWindow* Property::createEditor(const EditorRequest& request)
{
    return createEditor(request.host, request.parent);
}

void Property::destroyEditor(Model*, wxWindow* editor)
{
    if (!editor)
        return;
    // Without an installed factory nothing is done and the window stays with its parent.
    if (ui::EditorControlFactory* factory = ui::editorControls())
        factory->destroyEditor(editor);
}

void Property::drawValue(BasicGridCellRenderer& renderer,
                         ui::GridCellRenderInfo& context)
{
    renderer.drawDefault(context);
}

int Property::checkBoxState() const
{
    return -1;
}

bool Property::shouldSave() const
{
    return !isDefault();
}

bool Property::hasValue() const
{
    return true;
}

bool Property::isAvailable() const
{
    return available_;
}

void Property::setAvailable(bool available)
{
    available_ = available;
}

bool Property::isExpanded() const
{
    return false;
}

void Property::setExpanded(bool) {}

bool Property::isCategory() const
{
    return false;
}

bool Property::isUnset() const
{
    return false;
}

bool Property::isValueGreyed() const
{
    return false;
}

void Property::setUnset(bool) {}

bool Property::canUnset() const
{
    return false;
}

// The result is read back instead of assumed: with the empty setUnset() and the constant isUnset()
// of this class it is false, so a property without an unset state reports that nothing happened.
bool Property::unset()
{
    setUnset(true);
    return isUnset();
}

void Property::valueChanged() {}

bool Property::isExpired() const
{
    return false;
}

// When saving, the unset state is left alone. When loading, a present attribute also clears it,
// because setUnset(false) is called. PropertyBase2 overrides this with the attribute transfer
// alone, so its properties get no setUnset() call from here.
void Property::serialize(Archive& archive)
{
    const bool present = serializeValueAttribute(archive);
    if (archive.loading())
        setUnset(!present);
}

bool Property::serializeValueAttribute(Archive& archive)
{
    if (archive.loading()) {
        // A missing attribute gives the empty text.
        String text;
        const bool present = transferAttribute(archive, L"value", text);
        // Called even when the attribute is missing. In a PropertyBase2 the policy then decides:
        // if it cannot parse the text, the old value stays.
        setValueText(text);
        return present;
    }
    String text = valueText();
    transferAttribute(archive, L"value", text);
    return true;
}

bool Property::isMulti() const
{
    return false;
}

// PropertyBase2 skips a write only if the property is uniform and the value is unchanged, so true
// here lets a single property ignore repeated writes.
bool Property::isUniform() const
{
    return true;
}

bool Property::equals(const Property& other) const
{
    return valueText() == other.valueText();
}

RefCountedGuardedPtr<Property> Property::makeMulti(Property* const*, int)
{
    return {};
}

bool Property::isEnabled() const
{
    return enabled_;
}

// The flag is stored first so that listeners read the new state. They are called even if the flag
// did not change, and one of them may destroy the property, so no member may be touched after the
// notification.
void Property::setEnabled(bool enabled)
{
    enabled_ = enabled;
    notifyListeners();
}

bool Property::isReadOnly() const
{
    return false;
}

bool Property::isLocked() const
{
    return false;
}

bool Property::updateAvailability()
{
    if (!availabilityTest_)
        return false;
    const bool available = availabilityTest_();
    // Compares with the virtual isAvailable(), so an override counts. If the test turns false on
    // an available property, the first run returns true and a second run with the same answer
    // returns false.
    if (available == isAvailable())
        return false;
    setAvailable(available);
    return true;
}

// A listener removed and added again during a notification finds its old entry cleared, so it is
// appended and the same pass reaches it.
void Property::addListener(PropertyListener* listener)
{
    if (!listener || hasListener(listener))
        return;
    listeners_.push_back(listener);
}

// With listeners A, B, C, suppose A removes itself while being called at position 0. Erasing would
// move B to position 0 and the loop would go on with C at position 1, skipping B. Clearing the
// entry keeps B at position 1.
void Property::removeListener(PropertyListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end() || !listener)
        return;
    // A running notification walks the list by position: clear the entry
    // and let the outermost notification unlink it.
    if (notifying_)
        *it = nullptr;
    else
        listeners_.erase(it);
}

bool Property::hasListener(const PropertyListener* listener) const
{
    // The null check matters during a notification, when cleared entries are null and a search for
    // null would find one.
    return listener &&
           std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

// Calls may nest, for instance when a listener calls setEnabled(). The inner pass walks the whole
// list again, and only the outermost one resets the flag and compacts the list.
void Property::notifyListeners()
{
    GuardedPtr<Property> self(this);
    const bool outermost = !notifying_;
    notifying_ = true;
    // Restores the flag on every exit while the property lives.
    struct Restore
    {
        Property* property;
        // A reference, so the destructor sees whether the property is alive at exit. The guard is
        // declared before this object and therefore outlives it.
        GuardedPtr<Property>& self;
        bool outermost;
        ~Restore()
        {
            // After the property's death its members must not be touched. A nested pass leaves the
            // cleared entries in place because the outer loop still counts positions.
            if (!self || !outermost)
                return;
            property->notifying_ = false;
            auto& list = property->listeners_;
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        }
    } restore{this, self, outermost};
    // By position: listeners added meanwhile are called too.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (PropertyListener* listener = listeners_[i]) {
            listener->propertyChanged(this);
            // The loop condition reads listeners_, which is gone if the listener destroyed the
            // property, so this check must come before the next round.
            if (!self)
                return;
        }
    }
}

// ---------------------------------------------------------------------------
// PropertyCategory
// ---------------------------------------------------------------------------

PropertyCategory::PropertyCategory(String id, String name, String hint)
    : id_(std::move(id)), name_(std::move(name)), hint_(std::move(hint))
{}

// ---------------------------------------------------------------------------
// PropertyWeakProxy
// ---------------------------------------------------------------------------

PropertyWeakProxy::PropertyWeakProxy(Property* target, String id, String name, String hint,
                                     bool standsAlone)
    : PropertyCategory(std::move(id), std::move(name), std::move(hint)), target_(target),
      standsAlone_(standsAlone)
{}

// A living target answers for itself: the result is the target's category, not the proxy, and null
// for an ordinary property even if the proxy stands alone.
PropertyCategory* PropertyWeakProxy::asCategory()
{
    if (Property* t = target_.get())
        return t->asCategory();
    return standsAlone_ ? this : nullptr;
}

// The reference belongs to the target while it lives, so copy the text if it must outlast the
// target.
const String& PropertyWeakProxy::id() const
{
    if (Property* t = target_.get())
        return t->id();
    return PropertyCategory::id();
}

const String& PropertyWeakProxy::name() const
{
    if (Property* t = target_.get())
        return t->name();
    return PropertyCategory::name();
}

const String& PropertyWeakProxy::hint() const
{
    if (Property* t = target_.get())
        return t->hint();
    return PropertyCategory::hint();
}

// A target that has expired but still exists is asked too, and a Property2 then throws
// ObjectExpiredException. The empty text is only for a destroyed target.
String PropertyWeakProxy::valueText() const
{
    if (Property* t = target_.get())
        return t->valueText();
    return String();
}

void PropertyWeakProxy::setValueText(const String& text)
{
    if (Property* t = target_.get())
        t->setValueText(text);
}

Variant PropertyWeakProxy::value() const
{
    if (Property* t = target_.get())
        return t->value();
    return Variant();
}

void PropertyWeakProxy::setValue(const Variant& value)
{
    if (Property* t = target_.get())
        t->setValue(value);
}

wxWindow* PropertyWeakProxy::createEditor(Model* host, wxWindow* parent)
{
    if (Property* t = target_.get())
        return t->createEditor(host, parent);
    return nullptr;
}

wxWindow* PropertyWeakProxy::createEditor(const EditorRequest& request)
{
    // The request is passed on whole, so the target still learns whether the editor sits in a grid
    // cell.
    if (Property* t = target_.get())
        return t->createEditor(request);
    return nullptr;
}

// The fallback names Property on purpose: PropertyCategory::destroyEditor() does nothing, and an
// editor opened while the target lived would be left behind.
void PropertyWeakProxy::destroyEditor(Model* host, wxWindow* editor)
{
    if (Property* t = target_.get())
        t->destroyEditor(host, editor);
    else
        Property::destroyEditor(host, editor);
}

void PropertyWeakProxy::drawValue(BasicGridCellRenderer& renderer,
                                  ui::GridCellRenderInfo& context)
{
    if (Property* t = target_.get())
        t->drawValue(renderer, context);
    else
        Property::drawValue(renderer, context);
}

int PropertyWeakProxy::checkBoxState() const
{
    const Property* t = target_.get();
    return t ? t->checkBoxState() : -1;
}

bool PropertyWeakProxy::isDefault() const
{
    if (Property* t = target_.get())
        return t->isDefault();
    return true;
}

bool PropertyWeakProxy::shouldSave() const
{
    if (Property* t = target_.get())
        return t->shouldSave();
    // This is the category's saved flag, true until excludeFromSave(), and not the opposite of
    // isDefault(), which is true for a lost target as well.
    return PropertyCategory::shouldSave();
}

bool PropertyWeakProxy::hasValue() const
{
    if (Property* t = target_.get())
        return t->hasValue();
    return false;
}

bool PropertyWeakProxy::isAvailable() const
{
    if (Property* t = target_.get())
        return t->isAvailable();
    return Property::isAvailable();
}

// The flag lands in only one of the two objects. A target made unavailable through the proxy does
// not pass that on: once it is gone, the proxy's own flag counts, which starts as true.
void PropertyWeakProxy::setAvailable(bool available)
{
    if (Property* t = target_.get())
        t->setAvailable(available);
    else
        Property::setAvailable(available);
}

bool PropertyWeakProxy::isExpanded() const
{
    if (Property* t = target_.get(); t && !standsAlone_)
        return t->isExpanded();
    return PropertyCategory::isExpanded();
}

void PropertyWeakProxy::setExpanded(bool expanded)
{
    if (Property* t = target_.get(); t && !standsAlone_)
        t->setExpanded(expanded);
    else
        PropertyCategory::setExpanded(expanded);
}

bool PropertyWeakProxy::isCategory() const
{
    if (Property* t = target_.get())
        return t->isCategory();
    return true;
}

bool PropertyWeakProxy::isUnset() const
{
    if (Property* t = target_.get())
        return t->isUnset();
    return false;
}

bool PropertyWeakProxy::isValueGreyed() const
{
    if (Property* t = target_.get())
        return t->isValueGreyed();
    return false;
}

void PropertyWeakProxy::setUnset(bool unset)
{
    if (Property* t = target_.get())
        t->setUnset(unset);
}

bool PropertyWeakProxy::canUnset() const
{
    if (Property* t = target_.get())
        return t->canUnset();
    return false;
}

bool PropertyWeakProxy::unset()
{
    if (Property* t = target_.get())
        return t->unset();
    return false;
}

void PropertyWeakProxy::valueChanged()
{
    if (Property* t = target_.get())
        t->valueChanged();
}

bool PropertyWeakProxy::isExpired() const
{
    if (Property* t = target_.get())
        return t->isExpired();
    return true;
}

void PropertyWeakProxy::expire()
{
    if (Property* t = target_.get())
        t->expire();
}

// Once the target is gone, a proxy that stands alone bypasses the empty
// PropertyCategory::serialize(). Saving then writes an empty value, and loading changes nothing
// because setValueText() and setUnset() have no target to act on.
void PropertyWeakProxy::serialize(Archive& archive)
{
    if (Property* t = target_.get())
        t->serialize(archive);
    else if (standsAlone_)
        Property::serialize(archive);
}

bool PropertyWeakProxy::isMulti() const
{
    if (Property* t = target_.get())
        return t->isMulti();
    return false;
}

bool PropertyWeakProxy::isUniform() const
{
    if (Property* t = target_.get())
        return t->isUniform();
    return true;
}

// Without a target the texts are compared, and the proxy's is empty, so it equals only properties
// whose text is empty too.
bool PropertyWeakProxy::equals(const Property& other) const
{
    if (Property* t = target_.get())
        return t->equals(other);
    return Property::equals(other);
}

RefCountedGuardedPtr<Property> PropertyWeakProxy::makeMulti(Property* const* properties, int count)
{
    if (Property* t = target_.get())
        return t->makeMulti(properties, count);
    return {};
}

bool PropertyWeakProxy::isEnabled() const
{
    if (Property* t = target_.get())
        return t->isEnabled();
    return Property::isEnabled();
}

// With a living target it is the target's listeners that are notified. Listeners added to the
// proxy sit in the proxy's own list and hear only of the fallback.
void PropertyWeakProxy::setEnabled(bool enabled)
{
    if (Property* t = target_.get())
        t->setEnabled(enabled);
    else
        Property::setEnabled(enabled);
}

bool PropertyWeakProxy::isReadOnly() const
{
    if (Property* t = target_.get())
        return t->isReadOnly();
    return Property::isReadOnly();
}

bool PropertyWeakProxy::isLocked() const
{
    if (Property* t = target_.get())
        return t->isLocked();
    return Property::isLocked();
}

// A test set on the proxy itself is stored in the proxy and runs only after the target is gone;
// until then the target's own test decides.
bool PropertyWeakProxy::updateAvailability()
{
    if (Property* t = target_.get())
        return t->updateAvailability();
    return Property::updateAvailability();
}

} // namespace korr
