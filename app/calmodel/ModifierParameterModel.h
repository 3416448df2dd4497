#pragma once
// The list of a definition's modifier parameters (live channels whose
// modifier map is set), in definition order: "Modifiers", shown in groups of
// channels as "Modifier Channels". The list is rebuilt whenever the
// definition changes; it holds nothing without one. Main thread only.
#include "app/calmodel/AbstractVdfObjectModel.h"

#include <vector>

namespace korr {

class ModifierParameterModel : public AbstractVdfObjectModel
{
public:
    explicit ModifierParameterModel(vellora::Vdf* definition = nullptr);

    const String& channelGroupTitle() const { return channelGroupTitle_; }
    // Empties the list and takes the definition's modifier parameters.
    void rebuild(vellora::Vdf* definition);
    // The first object whose name equals the text, else null.
    vellora::MetaObject* findByName(const String& name) const;

    vellora::MetaObject* objectAt(int index) const override;
    int objectCount() const override;
    int indexOfName(const String& name) const override;
    int indexOf(const vellora::MetaObject* object) const override;
    void onDefinitionChanged(vellora::Vdf* definition) override { rebuild(definition); }

private:
    std::vector<vellora::MetaObject*> items_;
    String channelGroupTitle_;
};

} // namespace korr
