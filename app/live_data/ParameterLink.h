#pragma once
// txcore::ParameterLink: follows one calibration parameter of the connected
// ECU by its name. Controls bound to a parameter and the services that
// watch one embed a link: it keeps the parameter's name, finds the
// parameter again whenever the ECU or its definition changes (resolve), and
// keeps at most one live-data listener registered with the ECU for the
// parameter's memory range, registering again only when the callback, the
// range or the rate changed.
//
// The holder (the current calibration holder) supplies the ECU, its
// definition and the calibration; the link keeps guarded pointers to the
// holder and the ECU, so a link whose holder or ECU has gone behaves as
// unbound: no text, an undefined value, no registration.
//
// A plain member object, not shared. Main thread only; the data callbacks
// arrive as the ECU delivers them.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>

namespace korr {
class Model;
}

namespace vellora {
class Ecu;
class ICalibration;
class Parameter;
class Vdf;
} // namespace vellora

namespace txcore {

// What a link needs of the object that holds the current calibration.
class IParameterLinkHolder : public korr::GuardedObject
{
public:
    // The ECU that serves live data, or null.
    virtual vellora::Ecu* linkEcu() const = 0;
    // The definition parameters are found in, or null.
    virtual vellora::Vdf* linkDefinition() const = 0;
    // The calibration values are read from, or null.
    virtual vellora::ICalibration* linkCalibration() const = 0;
    // The item model of the parameters, made on first use by the holder's
    // model manager; null when the holder has none.
    virtual korr::Model* linkParameterModel() { return nullptr; }

protected:
    ~IParameterLinkHolder() override = default;
};

class ParameterLink
{
public:
    // The mode word of a registration the link makes.
    static constexpr std::uint32_t kListenMode = 0xFFFFFFFFu;

    ParameterLink() = default;
    // Stops listening.
    ~ParameterLink();
    ParameterLink(const ParameterLink&) = delete;
    ParameterLink& operator=(const ParameterLink&) = delete;

    // Stops listening, takes the holder's ECU and the holder, then resolves.
    // True when the parameter changed.
    bool setHolder(IParameterLinkHolder* holder);
    // Finds the parameter named by the reference in the holder's definition
    // (none for an empty name); without a live holder or definition the
    // parameter is cleared and the link is unresolved. True when the
    // parameter changed.
    bool resolve();
    // Takes the reference, parameter and resolved flag of another link, then
    // resolves as resolve() does. True when the parameter changed.
    bool assign(const ParameterLink& other);
    // Names the parameter (its name, display name and description; all empty
    // for none) and takes it; without a holder definition it is cleared.
    // True when the parameter changed.
    bool setParameter(vellora::Parameter* parameter);

    // Registers `callback` for the parameter's range with the ECU, unless
    // the same callback is registered for the same range (and, with a rate,
    // at that rate); without a parameter the registration ends. Nothing
    // happens while the ECU has gone or has no definition.
    void listen(const vellora::DataListenerCallback& callback);
    void listen(const vellora::DataListenerCallback& callback, std::uint32_t rate);
    // Stores the rate; a live registration is made again at the new rate.
    void setRate(std::uint32_t rate);
    void stopListening();

    // The holder while it lives, else null.
    IParameterLinkHolder* holder() const { return holder_.get(); }
    // The holder's ECU while the holder lives, else null.
    vellora::Ecu* holderEcu() const;
    // The display text of a raw value, or empty text without a parameter or
    // holder.
    korr::String valueText(const vellora::Var& raw) const;
    // The element's value in the holder's calibration, or an undefined value.
    vellora::Var value(int element = 0) const;
    // The holder's parameter model, else one empty model for the process.
    korr::Model* parameterModel() const;

    const std::array<korr::String, 3>& reference() const { return reference_; }
    void setReference(const korr::String& name) { reference_ = {name, {}, {}}; }
    vellora::Parameter* parameter() const;
    bool isResolved() const { return resolved_; }
    bool isListening() const { return listener_.callback.isSet(); }
    // The registration (callback, range, mode in its serial word, rate in its
    // request class) as last made.
    const vellora::DataListener& listener() const { return listener_; }
    std::uint32_t rate() const { return listener_.requestClass; }

private:
    vellora::Vdf* holderDefinition() const;
    // Finds the parameter again; the previous one, for the caller's compare.
    vellora::Parameter* find();
    void listenAt(const vellora::DataListenerCallback& callback, const std::uint32_t* rate);
    void registerListener();

    std::array<korr::String, 3> reference_;
    korr::GuardedPtr<vellora::Parameter> parameter_;
    bool resolved_ = false;
    korr::GuardedPtr<vellora::Ecu> ecu_;
    korr::GuardedPtr<IParameterLinkHolder> holder_;
    // Empty callback: nothing registered. Mode in the serial word, rate in
    // the request class (the registry's default class until set).
    vellora::DataListener listener_;
};

} // namespace txcore
