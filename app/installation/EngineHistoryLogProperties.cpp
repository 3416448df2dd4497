#include "app/installation/EngineHistoryLogProperties.h"

#include "app/installation/EngineHistoryLogImage.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"

#include <functional>

namespace txcore {

namespace {

// Editors the policies make on their own are borderless.
constexpr int kBorderNone = 0x200000;

template <class Policy>
Policy borderless(Policy policy)
{
    policy.editorStyle = kBorderNone;
    return policy;
}

korr::PropertyDescriptionPtr describe(const korr::String& key, const char* label,
                                      const korr::String& help)
{
    return korr::describeProperty(key, korr::translate(label), help);
}

korr::PropertyDescriptionPtr describe(const char* key, const char* label, const char* help)
{
    return describe(korr::String(key), label, korr::translate(help));
}

template <class Policy, class Getter>
void addReadOnly(korr::PropertyModel& model, korr::Property* category, Policy policy,
                 korr::PropertyDescriptionPtr description, Getter getter)
{
    model.addProperty(new ReadOnlyProperty<Policy, Getter>(
                          borderless(std::move(policy)), std::move(description), std::move(getter)),
                      category);
}

void addScaled(korr::PropertyModel& model, korr::Property* category, EHLScaledValue& value,
               korr::PropertyDescriptionPtr description)
{
    EHLScaledValue* target = &value;
    auto property = korr::makeProperty(
        borderless(korr::StringPropertyPolicy()), std::move(description),
        [target] { return target->text(); },
        [target](const korr::String& text) { target->setText(text); });
    model.addProperty(property.get(), category);
}

void expireAll(const korr::PropertyNode& node)
{
    for (const auto& child : node.children) {
        if (korr::Property* property = child->property.get())
            property->expire();
        expireAll(*child);
    }
}

void addVersion1(EngineHistoryLogImage& log, korr::PropertyModel& model)
{
    EHLSettingsBlock& s = log.settings();
    EHLHistogramSettings& rpm = s.histograms[0];
    korr::Property* filters =
        model.findOrAddCategory(korr::String("filters"), korr::translate("Filters"));
    addScaled(model, filters, rpm.pedalFilter, describe("pedal_f", "Pedal", "Pedal filter value"));
    addScaled(model, filters, s.filters[0],
              describe("coolant_f", "Coolant", "Coolant filter value"));
    addScaled(model, filters, s.filters[1],
              describe("fuelpressure_f", "Fuel Pressure", "Fuel pressure filter value"));
    addScaled(model, filters, s.filters[2],
              describe("oilpressure_f", "Oil Pressure", "Oil pressure filter value"));
    addScaled(model, filters, s.filters[3],
              describe("oiltemperature_f", "Oil Temperature", "Oil temperature filter value"));

    korr::Property* histogram =
        model.findOrAddCategory(korr::String("rpm_histogram"), korr::translate("RPM Histogram"));
    addScaled(model, histogram, rpm.binStart,
              describe("rpm_h_start", "Bin Start", "RPM histogram starting value"));
    addScaled(model, histogram, rpm.binWidth,
              describe("rpm_h_binsize", "Bin Size", "RPM histogram bin width"));
    korr::UnsignedIntPolicy count;
    count.radix = 10;
    std::uint16_t* field = &rpm.binCount;
    addReadOnly(model, histogram, count,
                describe("rpm_h_bincount", "Bin Count", "RPM histogram bin count"),
                [field] { return unsigned(*field); });
}

void addVersion2(EngineHistoryLogImage& log, korr::PropertyModel& model)
{
    korr::Property* control =
        model.findOrAddCategory(korr::String("control"), korr::translate("Control"));
    EngineHistoryLogImage* owner = &log;
    auto logbook = korr::makeProperty(
        borderless(korr::YesNoPolicy()),
        describe("logbook_enable", "Enable Log Book", "Enable/disable log book feature."),
        [owner] { return owner->logbookEnabled(); },
        [owner](bool enabled) { owner->setLogbookEnabled(enabled); });
    model.addProperty(logbook.get(), control);

    for (int slot : kEhlFileOrder) {
        EHLHistogramSettings& s = log.settings().histograms[std::size_t(slot)];
        const korr::String name = log.histogramName(slot);
        korr::String key = name.lower();
        for (std::size_t i = 0; i < key.length(); ++i)
            if (key[i] == L' ')
                key[i] = L'_';
        korr::Property* category = model.findOrAddCategory(key, name);
        const auto help = [&name](const char* text) -> korr::String {
            return korr::String(korr::translate(text)).arg(name);
        };
        addScaled(model, category, s.rpmFilter,
                  describe(key + korr::String("_rpm_f"), "RPM Filter",
                           help("%0 - Engine RPM filter value.  Engine RPM must exceed this value "
                                "in order to log values to the histogram.  A value of zero turns "
                                "off the histogram.")));
        addScaled(model, category, s.pedalFilter,
                  describe(key + korr::String("_pedal_f"), "Pedal Filter",
                           help("%0 pedal filter value.  Pedal must be greater than this value in "
                                "order to log values to the histogram.")));
        addScaled(model, category, s.valueFilter,
                  describe(key + korr::String("_value_f"), "Value Filter",
                           help("%0 value filter value.  The histogram input value must be LESS "
                                "than this filter value in order to log values to the "
                                "histogram.")));
        addScaled(model, category, s.binStart,
                  describe(key + korr::String("_bin_start"), "Bin Start",
                           help("%0 - histogram starting value for the first bin.")));
        addScaled(
            model, category, s.binWidth,
            describe(key + korr::String("_bin_size"), "Bin Size", help("%0 - histogram bin size")));
        korr::BoundedIntPolicy bounded;
        bounded.minimum = 0;
        bounded.maximum = 0xFFFF;
        std::uint16_t* field = &s.binCount;
        auto count = korr::makeProperty(
            borderless(bounded),
            describe(key + korr::String("_bin_count"), "Bin Count",
                     help("%0 - histogram bin count")),
            [field] { return *field; }, [field](std::uint16_t value) { *field = value; });
        model.addProperty(count.get(), category);
    }
}

} // namespace

void expireEngineHistoryLogProperties(korr::PropertyModel& model)
{
    if (const korr::PropertyNode* root = model.root())
        expireAll(*root);
    model.clear();
}

void buildEngineHistoryLogProperties(EngineHistoryLogImage& log, korr::PropertyModel& model)
{
    expireEngineHistoryLogProperties(model);
    if (log.version() == EHLVersionId::None)
        return;
    EngineHistoryLogImage* owner = &log;
    korr::Property* general =
        model.findOrAddCategory(korr::String("general"), korr::translate("General"));
    addReadOnly(model, general, korr::EnumPolicy<EHLVersionId>(),
                describe("version", "Version", "EHL calibration format version."),
                [owner] { return owner->version(); });
    addReadOnly(model, general, korr::ReadOnlyStringPolicy(),
                describe("ecuver", "ECU Version", "Ecu version."),
                [owner] { return owner->ecuVersionText(); });
    if (log.version() == EHLVersionId::V1)
        addVersion1(log, model);
    else
        addVersion2(log, model);
    addReadOnly(model, general, korr::RealPropertyPolicy(),
                describe("rss", "Road Speed Scalar", "Scaling applied to road speed."),
                [owner] { return owner->roadSpeedScalar(); });
}

} // namespace txcore
