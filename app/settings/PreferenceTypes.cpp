#include "app/settings/PreferenceTypes.h"

namespace korr {

void registerEnum(EnumRegistry<YesNoDefault>& registry)
{
    registry.setDefault(YesNoDefault::defaultChoice);
    registry.add(YesNoDefault::defaultChoice, "Default");
    registry.add(YesNoDefault::yes, "Yes");
    registry.add(YesNoDefault::no, "No");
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

void registerEnum(EnumRegistry<RangeMode>& registry)
{
    registry.setDefault(RangeMode::defaultMode);
    registry.add(RangeMode::defaultMode, "Default");
    registry.add(RangeMode::none, "None");
    registry.add(RangeMode::automatic, "Auto");
    registry.add(RangeMode::preferred, "Preferred");
    registry.add(RangeMode::fixed, "Fixed");
    registry.add(RangeMode::user, "User");
}

void registerEnum(EnumRegistry<CanIdStyle>& registry)
{
    registry.setDefault(CanIdStyle::bits11_29);
    registry.add(CanIdStyle::bits16_32, "16/32 Bit");
    registry.add(CanIdStyle::bits11_29, "11/29 Bit");
}

void registerEnum(EnumRegistry<PercentChangeMode>& registry)
{
    registry.setDefault(PercentChangeMode::additive);
    registry.add(PercentChangeMode::additive, "Additive");
    registry.add(PercentChangeMode::absolute, "Absolute");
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

} // namespace txcore
