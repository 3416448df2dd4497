#pragma once
// The property types of the port steps' settings: the caption tables of the
// serial line codes and the CAN frame types, the CAN bit rate chosen from
// the rates of every adapter kind, the CAN adapter by its identity and the
// serial device name with its browse button.
//
// What the steps need of the machine's ports (the CAN adapters present, a
// CAN port made for an identity, the comms monitor and the editors that are
// windows) comes from SeqPortServices, which the environment holds; the
// windows library supplies the editors. Main thread only.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/TextPolicies.h"
#include "core/ports/CanBitRates.h"
#include "core/ports/CanPort.h"
#include "core/ports/CanPortID.h"
#include "core/ports/CaptureSink.h"
#include "core/ports/SerialSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxWindow;

namespace korr {

// The frame type of a status frame of an adapter: not one of the types the
// ports send, but one a sequence may ask for.
inline constexpr CanMsgType CanMsgStatus = static_cast<CanMsgType>(128);

// Captions, values and fallbacks: parity "None" 0, "Even" 2, "Odd" 1
// (fallback None); data bits "8" 3, "7" 2, "6" 1, "5" 0 (fallback 8); stop
// bits "1" 0, "1.5" 1, "2" 2 (fallback 1); flow control "None" 0,
// "Software" 2, "Hardware" 1 (fallback None); CAN frame type "Standard" 0,
// "Extended" 2, "RTR" 1, "Status" 128 (fallback Standard).
void registerEnum(EnumRegistry<SerialPortBase::Parity>& registry);
void registerEnum(EnumRegistry<SerialPortBase::DataBits>& registry);
void registerEnum(EnumRegistry<SerialPortBase::StopBits>& registry);
void registerEnum(EnumRegistry<SerialPortBase::FlowControl>& registry);
void registerEnum(EnumRegistry<CanMsgType>& registry);

// An enumeration by the captions of its table, whose fallback is also the
// property's default (a value equal to it is not stored).
template <class E>
struct EnumLocalPolicy : EnumPolicy<E>
{
    EnumLocalPolicy() { this->setDefault(EnumRegistry<E>::instance().defaultValue()); }
};

} // namespace korr

namespace txcore {

// The machine's side of the port steps. The defaults list the CAN adapters
// of the drivers present with one "CAN over UDP" entry, make ports as the
// port settings do, give no comms monitor and no editor windows.
class SeqPortServices
{
public:
    virtual ~SeqPortServices() = default;

    virtual std::vector<korr::CanPortID> canPorts();
    virtual korr::RefCountedGuardedPtr<korr::CanPort> createCanPort(const korr::CanPortID& id);
    virtual std::shared_ptr<korr::CaptureSink> commsMonitor() { return {}; }

    // The CAN adapter editor: `choose` takes the identity the user picks.
    virtual wxWindow* makeCanPortEditor(wxWindow* /*parent*/, int /*style*/,
                                        const korr::CanPortID& /*current*/,
                                        std::function<void(const korr::CanPortID&)> /*choose*/)
    {
        return nullptr;
    }
    // The serial device name editor: an edit with a "..." button;
    // `commit` takes the edited or chosen name.
    virtual wxWindow* makeSerialPortEditor(wxWindow* /*parent*/, int /*style*/,
                                           const korr::String& /*current*/,
                                           std::function<void(const korr::String&)> /*commit*/)
    {
        return nullptr;
    }
};

using SeqPortServicesSource = std::function<SeqPortServices*()>;

// The first adapter of `ports` whose name is `name`; the blank identity for
// an empty name or none found.
korr::CanPortID canPortNamed(const std::vector<korr::CanPortID>& ports, const korr::String& name);

// A CAN bit rate in bits per second, shown by the caption of its entry in
// the rates of every adapter kind; a rate not listed has an empty text, and
// a text that is no caption reads as 0. The editor lists the captions and
// selects the entry nearest the current rate.
struct CanBaudPropertyPolicy : korr::PropertyPolicy
{
    using ValueType = std::uint32_t;

    CanBaudPropertyPolicy();

    const std::vector<CanBitRate>& rates() const { return *rates_; }
    korr::String toText(std::uint32_t rate) const;
    bool fromText(const korr::String& text, std::uint32_t& out) const;
    static korr::Variant toVariant(std::uint32_t rate) { return korr::Variant(rate); }
    static bool fromVariant(const korr::Variant& v, std::uint32_t& out)
    {
        return korr::property_detail::fromVariant(v, out);
    }
    static bool isDefault(std::uint32_t) { return false; }

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        auto* factory = korr::ui::editorControls();
        korr::ui::ComboBoxEditor* combo =
            factory ? factory->createComboBox(parent, style) : nullptr;
        if (!combo)
            return nullptr;
        std::vector<korr::String> texts;
        for (const CanBitRate& entry : rates())
            texts.push_back(entry.label);
        combo->setItems(texts);
        const std::shared_ptr<const std::vector<CanBitRate>> rates = rates_;
        combo->selected.connect(&property, [&property, rates](int index) {
            if (index >= 0 && static_cast<std::size_t>(index) < rates->size())
                property.writeValue((*rates)[static_cast<std::size_t>(index)].rate);
        });
        korr::property_detail::followProperty(
            property, *combo,
            [rates](const CanBaudPropertyPolicy&, korr::ui::ComboBoxEditor& c, P& p) {
                c.setSelection(nearestCanBitRate(*rates, p.typedValue()));
            },
            [](korr::ui::ComboBoxEditor& c) { c.setMultipleValues(); });
        return combo->window();
    }

private:
    // Shared by the property's copies (its multi-selection form).
    std::shared_ptr<const std::vector<CanBitRate>> rates_;
};

// A CAN adapter by its identity, stored as the element `port` with the
// attributes `name`, `type` (the port type's name; its number in binary
// archives) and `dev`. Older sequences hold the adapter's name in `value`:
// the first adapter present of that name is taken, the blank identity when
// none is. Its text form is the name; setting it from text raises
// "CanPortPropertyPolicy::setStringValue Not expected". Its Variant is the
// stored form as XML text.
struct CanPortPropertyPolicy : korr::PropertyPolicy
{
    using ValueType = korr::CanPortID;

    SeqPortServicesSource services;

    static korr::String toText(const korr::CanPortID& id) { return id.name; }
    [[noreturn]] static bool fromText(const korr::String& text, korr::CanPortID& out);
    static korr::Variant toVariant(const korr::CanPortID& id);
    bool fromVariant(const korr::Variant& v, korr::CanPortID& out) const;
    static bool isDefault(const korr::CanPortID&) { return false; }
    static bool same(const korr::CanPortID& a, const korr::CanPortID& b) { return a == b; }

    // The stored form in both directions; loading gives what it read.
    void transfer(korr::Archive& archive, korr::CanPortID& id) const;
    static korr::String toXml(const korr::CanPortID& id);
    // Null when the text holds no `port` element (or is no XML).
    bool fromXml(const korr::String& text, korr::CanPortID& out) const;

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        SeqPortServices* s = services ? services() : nullptr;
        if (!s || property.isExpired())
            return nullptr;
        korr::GuardedPtr<P> target(&property);
        return s->makeCanPortEditor(parent, style, property.typedValue(),
                                    [target](const korr::CanPortID& id) {
                                        if (P* p = target.get())
                                            p->writeValue(id);
                                    });
    }
};

// The CAN adapter property: the policy's stored form in archives, and the
// XML text of a Variant read as that form.
template <class Getter, class Setter>
class CanPortProperty
    : public korr::Property2<korr::PropertyAccessor<Getter, Setter>, CanPortPropertyPolicy>
{
public:
    using Base = korr::Property2<korr::PropertyAccessor<Getter, Setter>, CanPortPropertyPolicy>;
    using Base::Base;

    void setValue(const korr::Variant& value) override
    {
        korr::CanPortID id;
        if (!this->isExpired() && this->policy().fromVariant(value, id))
            this->writeValue(id);
    }
    void serialize(korr::Archive& archive) override
    {
        if (this->isExpired())
            return;
        korr::CanPortID id = this->typedValue();
        this->policy().transfer(archive, id);
        if (archive.loading())
            this->writeValue(id);
    }
};

template <class Getter, class Setter>
korr::RCPtr<CanPortProperty<std::decay_t<Getter>, std::decay_t<Setter>>>
makeCanPortProperty(CanPortPropertyPolicy policy, korr::PropertyDescriptionPtr description,
                    Getter&& getter, Setter&& setter)
{
    using P = CanPortProperty<std::decay_t<Getter>, std::decay_t<Setter>>;
    return korr::RCPtr<P>(new P(std::move(policy), std::move(description),
                                std::forward<Getter>(getter), std::forward<Setter>(setter)));
}

// A serial device name: a text property whose editor is the services' edit
// with a "..." button (a plain text edit without one).
struct SeqItemSerialPortPolicy : korr::StringPropertyPolicy
{
    SeqPortServicesSource services;

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        SeqPortServices* s = services ? services() : nullptr;
        if (s && !property.isExpired()) {
            korr::GuardedPtr<P> target(&property);
            if (wxWindow* editor = s->makeSerialPortEditor(parent, style, property.typedValue(),
                                                           [target](const korr::String& text) {
                                                               if (P* p = target.get())
                                                                   p->setValueText(text);
                                                           }))
                return editor;
        }
        return korr::StringPropertyPolicy::createEditor(property, parent, style);
    }
};

} // namespace txcore
