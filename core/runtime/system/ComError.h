#pragma once
// Errors of COM calls and the queries of the Windows firewall. Neither COM nor
// the Windows firewall exists here: the codes keep their meaning and their
// message form, the system has no texts for COM's own codes, and the firewall
// answers "not available" in the neutral way (see Firewall).
#include "core/foundation/base/Exception.h"

#include <cstdint>

namespace korr {

using HResult = std::int32_t;

// A failed call's code and the description of its error-info object, if any.
class ComError
{
public:
    explicit ComError(HResult code, String description = String());

    HResult code() const { return code_; }
    const String& description() const { return description_; }
    // "IDispatch error #n" for the dispatch-defined codes, else the system's
    // text for the code, else "Unknown error 0x8004xxxx".
    String errorMessage() const;

private:
    HResult code_;
    String description_;
};

class ComException : public Exception
{
public:
    // The message is the error's message, then a line break and the
    // description when there is one.
    explicit ComException(const ComError& error);
    ComException(const ComException&) = default;

    const ComError& error() const { return error_; }

private:
    ComError error_;
};

// Returns `hr` when it is not negative; otherwise raises ComException.
HResult checkHresult(HResult hr);

// The Windows firewall. Linux has none that a program registers with, so it
// answers "not available" in the neutral form: switched off, every port
// allowed, nothing restricted. Callers that warn about a closed port stay
// quiet, and none needs a case of its own.
class Firewall
{
public:
    struct Query
    {
        String programPath;
        std::int32_t ipVersion = 0; // 1 selects IPv6, anything else IPv4
        std::int32_t port = 0;
        String localAddress; // may be empty
        bool udp = false;    // else TCP

        // A query for the running program.
        static Query forThisProgram();
    };
    struct Result
    {
        bool allowed = false;
        bool restricted = false;
    };

    Firewall() = default;
    bool isEnabled() const;
    Result isPortAllowed(const Query& query) const;
};

} // namespace korr
