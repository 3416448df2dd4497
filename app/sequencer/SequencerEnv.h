#pragma once
// The shared state of one sequencer view: the sequencer variables that steps
// and scripts read and write, the $(name) macros of step fields with their
// "@" function expressions (size, hexstr), byte format strings and reply
// masks, and the serial and CAN ports that steps open for the steps after
// them. It is the environment scripts see as `Sequencer`.
//
// Errors: macro expansion reports through `ok`; function expressions and
// checkedVariable throw std::runtime_error with a translated text; byte
// formats and reply masks report through their optional error text. Function
// expressions nest (an argument may itself be one) at most
// kMaxFunctionDepth deep; deeper ones throw. Main thread only.
#include "app/scripting/ViewKindScripting.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"
#include "core/ports/CaptureSink.h"
#include "core/ports/SerialSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class wxWindow;

namespace korr {
class CanPort;
class SerialPortAsync;
} // namespace korr

namespace txcore {

class SeqPortServices;
class IViewSession;
class SequencerModel;

class SequencerEnv : public korr::RefCountedGuardedObject, public ISequencerScriptEnv
{
public:
    static constexpr int kMaxFunctionDepth = 16;

    SequencerEnv();
    ~SequencerEnv() override;
    SequencerEnv(const SequencerEnv&) = delete;
    SequencerEnv& operator=(const SequencerEnv&) = delete;

    // The sequence model whose controller `gotoItem` reaches (not owned).
    void setModel(SequencerModel* model) { model_ = model; }
    SequencerModel* model() const { return model_; }
    // The view the sequence runs in: the parent of the windows steps open
    // and what answers its session (either may be null; the view clears
    // both before it goes).
    void setOwner(wxWindow* window, std::function<IViewSession*()> session);
    wxWindow* ownerWindow() const { return ownerWindow_; }
    IViewSession* session() const { return ownerSession_ ? ownerSession_() : nullptr; }

    // Variables. Names beginning with "@" are function expressions.
    bool hasVariable(const korr::String& name) override;
    korr::Variant variable(const korr::String& name) override;
    korr::Variant checkedVariable(const korr::String& name);
    void setVariable(const korr::String& name, const korr::Variant& value) override;
    void unsetVariable(const korr::String& name) override;
    int variableCount() const { return static_cast<int>(names_.size()); }
    // Sorted by UTF-16 code units; empty outside 0 .. count - 1.
    korr::String variableName(int i) const;
    void trace(const korr::String& text) override;
    void clearTrace() override;
    int countItemsNamed(const korr::String& name) override;
    void setGotoTarget(const korr::String& name) override;

    // Macros and numbers.
    korr::String expandMacros(const korr::String& text, bool* ok);
    unsigned int toUInt(const korr::String& text, bool* ok);
    korr::Variant evaluateFunction(const korr::String& expression, bool strict);

    // Byte format strings and reply masks.
    static std::vector<std::uint8_t> parseBytes(const korr::String& format, korr::String* error);
    static bool checkReply(const korr::String& mask, const std::vector<std::uint8_t>& reply,
                           korr::String* error);
    static int hexDigit(wchar_t c);

    // Serial ports: the device name of port n is the variable
    // "env.ports.serial<n>.name".
    korr::String serialPortName(int n);
    void setSerialPortName(int n, const korr::String& device);
    std::shared_ptr<korr::SerialPortAsync> serialPort(int n);
    void setSerialSettings(int n, const korr::SerialPortBase::Settings& s);
    korr::SerialPortBase::Settings& serialSettings(int n);
    void closeSerialPort(int n);

    // CAN ports by id.
    korr::RefCountedGuardedPtr<korr::CanPort> canPort(int id);
    void setCanPort(int id, korr::RefCountedGuardedPtr<korr::CanPort> port);

    // The machine's side of the port steps: the given services (not owned),
    // else the defaults (SeqPortProperties.h).
    SeqPortServices& portServices();
    void setPortServices(SeqPortServices* services) { portServices_ = services; }
    // The sink the CAN ports of "Attach Comms Monitor" record to; none
    // without a session.
    std::shared_ptr<korr::CaptureSink> commsMonitor();

    korr::Signal<const korr::String&, const korr::Variant&> variableChanged;
    korr::Signal<korr::String, bool> traced;
    korr::Signal<> traceCleared;
    korr::Signal<> variablesChanged;

private:
    struct SerialEntry
    {
        std::shared_ptr<korr::SerialPortAsync> port;
        korr::SerialPortBase::Settings settings;
    };

    korr::Variant evaluateAt(const korr::String& expression, bool strict, int depth);
    korr::Variant lookup(const korr::String& name, bool strict, int depth);

    SequencerModel* model_ = nullptr;
    wxWindow* ownerWindow_ = nullptr;
    std::function<IViewSession*()> ownerSession_;
    std::map<int, SerialEntry> serialPorts_;
    std::map<int, korr::RefCountedGuardedPtr<korr::CanPort>> canPorts_;
    SeqPortServices* portServices_ = nullptr;
    std::unique_ptr<SeqPortServices> defaultPortServices_;
    std::vector<korr::String> names_;
    std::map<korr::String, korr::Variant> values_;
};

// Ordinal order of UTF-16 code units (characters beyond the BMP compare as
// their surrogate pairs).
bool lessUtf16(const korr::String& a, const korr::String& b);

} // namespace txcore
