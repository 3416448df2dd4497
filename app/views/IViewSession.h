#pragma once
// What a view needs of the application session it works in: its calibration
// (whose change signals the views follow: values changed, the view repaints;
// details changed, the view updates its title), the name of the ECU
// definition, and the formula context that "Enable If" formulas bind to.
// The session implements it; tests use a fake.
//
// A session that an archive is read or written for stands on the archive's
// context stack (ViewSessionArchiveScope); the views and the objects they
// read find it there with fromContext. Main thread only.
#include "core/foundation/base/String.h"

namespace korr {
class Archive;
class Variant;
} // namespace korr

namespace vellora {
class FormulaContext;
class ICalibration;
} // namespace vellora

namespace txcore {

class IViewSession
{
public:
    virtual ~IViewSession() = default;

    // Null while the session has no calibration.
    virtual vellora::ICalibration* calibration() = 0;
    // The name of the session's ECU definition; empty without one.
    virtual korr::String definitionName() = 0;
    // The context formulas of the session's ECU compile against; null
    // without an ECU.
    virtual vellora::FormulaContext* formulaContext() = 0;

    // The innermost session on the archive's context stack, or null.
    static IViewSession* fromContext(const korr::Archive& archive);
    // The session of one entry of a context stack; null for an entry that
    // ViewSessionArchiveScope did not push.
    static IViewSession* fromContextEntry(const korr::Variant& entry);
};

// Puts the session on the archive's context stack for the scope's lifetime.
// The entry is tagged, so it is never mistaken for a parent window (and a
// window entry never for a session).
class ViewSessionArchiveScope
{
public:
    ViewSessionArchiveScope(korr::Archive& archive, IViewSession* session);
    // Pops its entry when it is still the innermost one of the stack.
    ~ViewSessionArchiveScope();
    ViewSessionArchiveScope(const ViewSessionArchiveScope&) = delete;
    ViewSessionArchiveScope& operator=(const ViewSessionArchiveScope&) = delete;

private:
    korr::Archive& archive_;
    IViewSession* session_;
};

} // namespace txcore
