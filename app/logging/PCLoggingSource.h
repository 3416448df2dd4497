#pragma once
// Where PC logging takes its samples from and what it writes of the source
// into the log's "ecu_info": a pluggable interface (the serial data logger
// has its own), and the source over a connected ECU. Main thread; the
// listeners it subscribes are called on the live-data delivery thread.
#include "core/foundation/base/String.h"
#include "ecu/memory/DataListenerRegistry.h"

namespace vellora {
class Ecu;
} // namespace vellora

namespace txcore {

class PCLoggingSource
{
public:
    virtual ~PCLoggingSource() = default;
    // The first and second texts of "ecu_info".
    virtual korr::String name() const = 0;
    virtual korr::String version() const = 0;
    // True when the raw sample bytes arrive most significant byte first.
    virtual bool needsByteSwap() const = 0;
    virtual void subscribe(const vellora::DataListener& listener) = 0;
    virtual void unsubscribe(const vellora::DataListener& listener) = 0;
};

// The source over a connected ECU (not owned): its definition's name and
// version, big-endian definitions swapped, listeners in its registry.
class PCLoggingSourceEcu : public PCLoggingSource
{
public:
    explicit PCLoggingSourceEcu(vellora::Ecu* ecu) : ecu_(ecu) {}

    korr::String name() const override;
    korr::String version() const override;
    bool needsByteSwap() const override;
    // A listener the registry refuses (no address, a duplicate) is not
    // subscribed; that channel then logs nothing.
    void subscribe(const vellora::DataListener& listener) override;
    void unsubscribe(const vellora::DataListener& listener) override;

    vellora::Ecu* ecu() const { return ecu_; }

private:
    vellora::Ecu* ecu_;
};

} // namespace txcore
