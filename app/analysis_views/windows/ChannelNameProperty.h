#pragma once
// The channel-name property field: how option sets (the log-map builder's
// options among them) let the user pick a log channel in a property grid.
//
// lumo::ChannelNameProperty is a korr::FieldProperty over a
// lumo::ChannelName with lumo::ChannelPropertyPolicy, made by
// korr::PropertyFactory::createField. Its value is the channel name as text
// (a variant is read as text); setting the name it holds sends no change;
// a setter's exception is reported and the change is announced anyway; once
// its owner expired it is read-only and reading it throws
// korr::ObjectExpiredException. Several fields form one
// lumo::ChannelNameMultiProperty (makeMulti; not for a description with
// korr::PropertyDescription::kNoMultiEdit, nor with a property of another
// type in the list), which lists the members of a nested multi-property
// instead of the multi-property itself.
//
// The editor is a lumo::ChannelPicker over the policy's log context: it shows
// the current name ("{Multiple}" as its hint while the edited names differ),
// a name chosen in it sets the property when it differs, and the property's
// changes move it.
//
// Main thread only.
#include "app/analysis_views/ChannelsModel.h"
#include "app/analysis_views/LogContextImpl.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/PropertyFactory.h"
#include "core/models/properties/TextPolicies.h"

class wxWindow;

namespace lumo {

struct ChannelPropertyPolicy;

using ChannelNamePropertyBase =
    korr::PropertyBase2<korr::IntToType<1>, ChannelName, ChannelPropertyPolicy>;

// The picker of a channel-name property.
wxWindow* createChannelNameEditor(const ChannelPropertyPolicy& policy,
                                  ChannelNamePropertyBase& property, wxWindow* parent);

struct ChannelPropertyPolicy : korr::TextPolicyBase
{
    // Where the picker takes its names from; none lists none.
    korr::GuardedPtr<LogContextImpl> context;
    // The picker's flags (ChannelPicker::kNoNone and the properties button).
    int pickerFlags = 0;
    // The selection dialog's options.
    bool allowNone = false;

    // Every name is saved.
    static bool isDefault(const ChannelName&) { return false; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int /*style*/) const
    {
        return createChannelNameEditor(*this, property, parent);
    }
};

using ChannelNameProperty = korr::FieldProperty<ChannelPropertyPolicy>;
using ChannelNameMultiProperty = korr::MultiProperty<ChannelNamePropertyBase>;

} // namespace lumo
