#include "app/settings/PreferenceTypes.h"

namespace korr {

void registerEnum(EnumRegistry<YesNoDefault>& registry)
{
    registry.setDefault(YesNoDefault::Default);
    registry.add(YesNoDefault::Default, "Default");
    registry.add(YesNoDefault::Yes, "Yes");
    registry.add(YesNoDefault::No, "No");
}

void registerEnum(EnumRegistry<TabsSaveMode>& registry)
{
    registry.setDefault(TabsSaveMode::alwaysAsk);
    registry.add(TabsSaveMode::alwaysAsk, "Always Ask");
    registry.add(TabsSaveMode::alwaysSave, "Always Save");
    registry.add(TabsSaveMode::alwaysDiscard, "Always Discard");
}

void registerEnum(EnumRegistry<EthernetToasterMode>& registry)
{
    registry.setDefault(EthernetToasterMode::linkLocalOnly);
    registry.add(EthernetToasterMode::linkLocalOnly, "Link Local Only");
    registry.add(EthernetToasterMode::allIpAddresses, "All IP Addresses");
}

const String& yesNoText(bool value)
{
    static const String yes = translate(String("Yes"));
    static const String no = translate(String("No"));
    return value ? yes : no;
}

} // namespace korr

namespace txcore {

void registerEnum(korr::EnumRegistry<ColourMode>& registry)
{
    registry.setDefault(ColourMode::Default);
    registry.add(ColourMode::Default, "Default");
    registry.add(ColourMode::None, "Solid");
    registry.add(ColourMode::State, "State");
    registry.add(ColourMode::StateText, "StateText");
    registry.add(ColourMode::Gradient, "Gradient");
    registry.add(ColourMode::StateAndGradient, "State and Gradient");
}

void registerEnum(korr::EnumRegistry<RangeMode>& registry)
{
    registry.setDefault(RangeMode::Default);
    registry.add(RangeMode::Default, "Default");
    registry.add(RangeMode::None, "None");
    registry.add(RangeMode::Auto, "Auto");
    registry.add(RangeMode::Preferred, "Preferred");
    registry.add(RangeMode::Fixed, "Fixed");
    registry.add(RangeMode::User, "User");
}

void registerEnum(korr::EnumRegistry<CanIdStyle>& registry)
{
    registry.setDefault(CanIdStyle::Bits11And29);
    registry.add(CanIdStyle::Bits16And32, "16/32 Bit");
    registry.add(CanIdStyle::Bits11And29, "11/29 Bit");
}

void registerEnum(korr::EnumRegistry<PercentChangeMode>& registry)
{
    registry.setDefault(PercentChangeMode::Additive);
    registry.add(PercentChangeMode::Additive, "Additive");
    registry.add(PercentChangeMode::Absolute, "Absolute");
}

} // namespace txcore
