#pragma once
// ColumnScriptContext: the engine side of one script column of the compare
// panel. A script context of its own on the main-thread engine with two
// read-only globals, `src` and `dst`, each offering "real" (the element's
// scaled value), "raw" (its raw value) and "string" (its value text) of the
// element the column's cell stands for. The column's text is compiled once
// (compile) and run for each cell (evaluate) with the cell's two elements
// as targets; the completion value, converted to text, is the cell's text.
//
// Errors stay in the cell: a text that does not compile reads "Compile
// Error" in every cell, a run that throws reads "Runtime Error" in its cell.
// A run ended by the script time limit stops the column: every later cell
// reads "Runtime Error" without running until the text is compiled again,
// so that a script that never ends costs the limit once, not once per cell
// drawn. Nothing goes to the script error queue. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/MetaObject.h"

#include <memory>

class JScriptContext;

namespace vellora {
class ICalibration;
}

namespace txcore {

class IScriptHost;

// One side of a cell: the element at `sites` of `object` in `calibration`
// (null: the calibration attached to the object's definition).
struct ColumnScriptTarget
{
    vellora::MetaObject* object = nullptr;
    vellora::ICalibration* calibration = nullptr;
    vellora::SiteIndex sites;
};

// The native side of `src` or `dst`: the element of the current cell.
class ColumnScriptArgHolder : public korr::GuardedObject
{
public:
    ColumnScriptTarget target;
};

class ColumnScriptContext : public korr::RCObject
{
public:
    // `host` (may be null) outlives the context.
    explicit ColumnScriptContext(IScriptHost* host = nullptr);
    ~ColumnScriptContext() override;
    ColumnScriptContext(const ColumnScriptContext&) = delete;
    ColumnScriptContext& operator=(const ColumnScriptContext&) = delete;

    // Compiles the text, replacing the previous script, and lets a stopped
    // column run again: false, keeping no script, when it does not compile.
    bool compile(const korr::String& text);
    bool isCompiled() const;
    // A run of this script was ended by the time limit since the last
    // compile.
    bool isStopped() const { return stopped_; }

    // The cell's text for the two elements: true with the completion value
    // as text, false with "Compile Error" or "Runtime Error".
    bool evaluate(const ColumnScriptTarget& source, const ColumnScriptTarget& destination,
                  korr::String& text);

    // The holders of `src` and `dst` (they keep the last cell's targets).
    const ColumnScriptArgHolder& sourceHolder() const { return source_; }
    const ColumnScriptArgHolder& destinationHolder() const { return destination_; }

private:
    struct Engine;
    std::unique_ptr<JScriptContext> context_;
    ColumnScriptArgHolder source_;
    ColumnScriptArgHolder destination_;
    std::unique_ptr<Engine> engine_;
    bool stopped_ = false;
};

} // namespace txcore
