#pragma once
// The property of one ECU option in a property grid (the setup pages of the
// serial and CAN telemetry and of the internal logging): its text is the
// option's value text with its units after one blank ("9600", "25 ms"),
// typed text is written to the option (write flags 2), and its editor is the
// option's own value editor (CreateComTypeEditor). The editors carry style
// 0x200000. The property holds a guarded pointer to the option: a removed
// option reads as empty text and takes nothing. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/TextPolicies.h"
#include "ecu/objects/MetaObject.h"

class wxWindow;

namespace korr {

// The text shown for an object: its value text, then one blank and its
// units when it has units.
struct GetMetaObjectString
{
    GuardedPtr<vellora::MetaObject> object;
    String operator()() const;
};

// Writes a text to the object as its value text.
struct SetMetaObjectString
{
    GuardedPtr<vellora::MetaObject> object;
    void operator()(const String& text) const;
};

struct OptionPolicy : TextPolicyBase
{
    static constexpr int kOptionEditorStyle = 0x200000;

    OptionPolicy() { editorStyle = kOptionEditorStyle; }

    GuardedPtr<vellora::MetaObject> object;

    static bool isDefault(const String&) { return false; }
    static bool same(const String& a, const String& b) { return a == b; }

    template <class P>
    wxWindow* createEditor(P&, wxWindow* parent, int style) const
    {
        return createOptionEditor(object.get(), parent, style);
    }
    // The value editor of the object; null without one.
    static wxWindow* createOptionEditor(vellora::MetaObject* object, wxWindow* parent, int style);
};

using OptionProperty =
    Property2<PropertyAccessor<GetMetaObjectString, SetMetaObjectString>, OptionPolicy>;

// A new property of `object` with the display name, key and help text.
RCPtr<OptionProperty> makeOptionProperty(const String& name, const String& key, const String& help,
                                         vellora::MetaObject* object);

} // namespace korr
