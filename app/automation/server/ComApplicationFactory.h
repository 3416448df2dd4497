#pragma once
// The class factory of the automation object, its base, and the table of
// class objects the program offers. One global factory hands out the
// process's one ComApplication while it lives: every client and the program
// itself share it; once the last reference went, the next request makes a
// new one. Aggregation is refused. The factory is a static object: its
// reference count starts at 1 and it is never deleted through Release. The
// lock count only counts (LockServer(false) at 0 fails).
//
// The class-object table stands in for the system's: registering gives a
// cookie, revoking takes the entry out; a class id finds its factory. The
// program (start-up) owns its table; nothing outside the process reaches it.
//
// Main thread (the server's apartment); the counts are atomic.
#include "app/automation/server/ComApplication.h"
#include "app/scripting/ComTypes.h"
#include "core/foundation/base/GuardedObject.h"

#include <atomic>
#include <cstdint>
#include <map>

namespace korr {

// {00000001-0000-0000-C000-000000000046}
inline constexpr Guid IID_IClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
inline constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr std::uint32_t CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr std::uint32_t REGCLS_MULTIPLEUSE = 1;

class ComClassFactoryBase : public ComUnknown
{
public:
    // With an outer object: CLASS_E_NOAGGREGATION and nothing made. Else
    // the requested interface of the object in *result (null on failure).
    virtual HRESULT CreateInstance(ComUnknown* outer, const Guid& iid, void** result) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~ComClassFactoryBase() = default;
};

class ComApplicationFactory : public ComClassFactoryBase
{
public:
    ComApplicationFactory() = default;
    virtual ~ComApplicationFactory() = default;
    ComApplicationFactory(const ComApplicationFactory&) = delete;
    ComApplicationFactory& operator=(const ComApplicationFactory&) = delete;

    // IUnknown and IID_IClassFactory: the factory itself.
    HRESULT QueryInterface(const Guid& iid, void** result) override;
    std::uint32_t AddRef() override;
    // Never below 1: the factory is not deleted this way.
    std::uint32_t Release() override;
    // The live object, or a new one, asked for `iid`. E_OUTOFMEMORY when it
    // cannot be made, E_UNEXPECTED for any other exception, E_NOINTERFACE
    // for an interface it does not have (a new object then goes again).
    HRESULT CreateInstance(ComUnknown* outer, const Guid& iid, void** result) override;
    HRESULT LockServer(bool lock) override;
    std::int32_t lockCount() const { return locks_.load(); }

    // The global factory.
    static ComApplicationFactory& instance();

private:
    std::atomic<std::int32_t> references_{1};
    std::atomic<std::int32_t> locks_{0};
    GuardedPtr<ComApplication> live_;
};

class ComClassObjects
{
public:
    // Offers `factory` (not owned; it outlives its entry) for `clsid`:
    // S_OK and the entry's cookie, or E_INVALIDARG without a factory.
    HRESULT registerClassObject(const Guid& clsid, ComClassFactoryBase* factory,
                                std::uint32_t context, std::uint32_t flags,
                                std::uint32_t* cookie);
    // Takes the entry out: S_OK, or E_INVALIDARG for a cookie it never gave.
    HRESULT revokeClassObject(std::uint32_t cookie);
    // The factory offered for `clsid`, or null.
    ComClassFactoryBase* find(const Guid& clsid) const;

private:
    struct Entry
    {
        Guid clsid;
        ComClassFactoryBase* factory;
        std::uint32_t context;
        std::uint32_t flags;
    };
    std::map<std::uint32_t, Entry> entries_;
    std::uint32_t next_ = 1;
};

// The application's class object in a table: registering records the
// cookie (a failure is only recorded), revoking undoes it once.
class ComClassRegistration
{
public:
    explicit ComClassRegistration(ComClassObjects& table) : table_(table) {}
    ComClassRegistration(const ComClassRegistration&) = delete;
    ComClassRegistration& operator=(const ComClassRegistration&) = delete;
    ~ComClassRegistration() { revoke(); }

    // The Application class with the global factory, for in-process, local
    // and remote clients, many uses.
    HRESULT registerApplication();
    // Not registered: S_OK and nothing done.
    HRESULT revoke();
    bool registered() const { return registered_; }
    std::uint32_t cookie() const { return cookie_; }

private:
    ComClassObjects& table_;
    std::uint32_t cookie_ = 0;
    bool registered_ = false;
};

} // namespace korr
