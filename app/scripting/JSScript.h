#pragma once
// jscript::Script: a script compiled in a JScriptContext (with no origin).
// A compile error is reported to the script error queue and leaves the script
// empty; run then answers false. A script must not outlive its context, but
// a run may destroy both (the script closing the runner that owns them):
// nothing of either, nor of the source object, is touched once the engine
// returns.
//
// Main thread only; the caller keeps a handle scope open for the result.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

#include <memory>

namespace v8 {
class Value;
template <class T>
class Local;
} // namespace v8

class JScriptContext;

namespace txcore {
class IScriptable;
}

namespace jscript {

class Script : public korr::GuardedObject
{
public:
    Script(JScriptContext& context, const korr::String& source,
           txcore::IScriptable* sourceObject = nullptr);
    ~Script() override;
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    bool isCompiled() const;
    // The completion value into `result`; false when nothing was compiled or
    // the run threw (reported).
    bool run(v8::Local<v8::Value>& result, txcore::IScriptable* sourceObject = nullptr);
    bool run(txcore::IScriptable* sourceObject = nullptr);

private:
    struct Handle;
    JScriptContext* context_;
    std::unique_ptr<Handle> handle_;
};

} // namespace jscript
