#pragma once
// vellora::ICommsHandler: a producer of live data that is not the comms
// engine (the log playback among them). A CommsApi keeps a list of them:
// adding one hands it the API's data-listener registry, removing one takes
// it back (null). In every comms notification pass (main thread) the API
// calls process of each registered handler, which then delivers what it has
// to the registry. While any handler is active the ECU counts as live.
//
// CommsHandlerBase keeps the registry pointer and ignores listener changes.
//
// Main thread only.
namespace vellora {

class DataListenerRegistry;

class ICommsHandler
{
public:
    virtual ~ICommsHandler() = default;
    // The notification pass: deliver what is ready.
    virtual void process() = 0;
    // The registry of the API the handler is registered with; null when it
    // is removed.
    virtual void setRegistry(DataListenerRegistry* registry) = 0;
    // The registry's listeners changed.
    virtual void dataListenersChanged() = 0;
    // True while the handler produces live data.
    virtual bool isActive() const = 0;
};

class CommsHandlerBase : public ICommsHandler
{
public:
    void setRegistry(DataListenerRegistry* registry) override { registry_ = registry; }
    void dataListenersChanged() override {}
    DataListenerRegistry* registry() const { return registry_; }

private:
    DataListenerRegistry* registry_ = nullptr;
};

} // namespace vellora
