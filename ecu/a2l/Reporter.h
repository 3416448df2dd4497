#pragma once
// The receiver of numbered problem reports. ThrowingReporter turns every error
// (code not 0 and below 4000, negative codes included) into A2L::ReporterError
// and lets warnings pass; LastErrorReporter keeps the most recent report.
// Reporters are used by one thread at a time.
#include "ecu/a2l/Report.h"

namespace A2L {

class Reporter
{
public:
    virtual ~Reporter() = default;
    virtual void report(const Report& report) = 0;
};

class ThrowingReporter : public Reporter
{
public:
    void report(const Report& report) override;
};

class LastErrorReporter : public Reporter
{
public:
    void report(const Report& report) override { last_ = report; }
    // An empty report (code 0) until the first one arrives.
    const Report& lastReport() const { return last_; }

private:
    Report last_;
};

} // namespace A2L
