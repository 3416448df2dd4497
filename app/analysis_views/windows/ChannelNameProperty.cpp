/*
 * Creates the picker for a channel-name property and ties the two together in both directions. The
 * starting name is set before the connections are made, so opening the editor writes nothing to
 * the property.
 */
#include "app/analysis_views/windows/ChannelNameProperty.h"

#include "app/analysis_views/windows/ChannelPicker.h"

namespace lumo {

wxWindow* createChannelNameEditor(const ChannelPropertyPolicy& policy,
                                  ChannelNamePropertyBase& property, wxWindow* parent)
{
    auto* picker = new ChannelPicker(parent, policy.pickerFlags);
    picker->allowNone = policy.allowNone;
    picker->setContext(policy.context.get());
    if (!property.isExpired()) {
        if (property.isUniform())
            picker->setName(property.typedValue());
        else
            picker->setMultipleHint(true);
    }
    // Both connections end with the first of the two to go.
    korr::GuardedPtr<ChannelNamePropertyBase> target(&property);
    picker->channelChanged.connect(&property, [target](const ChannelName& name) {
        ChannelNamePropertyBase* p = target.get();
        if (!p || p->isReadOnly() || p->isExpired())
            return;
        // Ends the round trip: a property change sets the picker's name, whose signal comes back
        // here with an equal name. While the edited names differ, a picked name is written.
        if (p->isUniform() && p->typedValue() == name)
            return;
        p->writeValue(name);
    });
    property.changedSignal.connect(picker, [picker](const ChannelName& name) {
        picker->setMultipleHint(false);
        picker->setName(name);
    });
    return picker;
}

} // namespace lumo
