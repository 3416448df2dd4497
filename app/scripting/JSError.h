#pragma once
// Script error records. Every uncaught script exception becomes a JSError
// (source, line, start column, message text) that is queued for the script
// error dialog (ScriptErrorQueue.h); it outlives the script and its context.
//
// The source is the IScriptable whose script failed, or null. It is held
// weakly: once the source is destroyed the error reads null. The link is set
// only on the main thread; off it a non-null source is ignored and the
// previous link stays (a copy made off the main thread has no source).
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"

namespace txcore {

class IScriptable;

class JSErrorBase : public korr::GuardedObject
{
public:
    explicit JSErrorBase(IScriptable* source = nullptr);
    JSErrorBase(const JSErrorBase& other);
    JSErrorBase& operator=(const JSErrorBase& other);
    ~JSErrorBase() override;

    IScriptable* source() const { return source_.get(); }
    void setSource(IScriptable* source);

private:
    korr::GuardedPtr<IScriptable> source_;
};

class JSError : public JSErrorBase
{
public:
    JSError() = default;
    JSError(IScriptable* source, int line, int column, const korr::String& message);
    JSError(const JSError&) = default;
    JSError& operator=(const JSError&) = default;
    ~JSError() override;

    // 0 when unknown.
    int line() const { return line_; }
    int column() const { return column_; }
    const korr::String& message() const { return message_; }

private:
    int line_ = 0;
    int column_ = 0;
    korr::String message_;
};

} // namespace txcore
