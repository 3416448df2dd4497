#pragma once
// Shared helpers of the A2L import tests: a reporter that keeps every
// message, and a wrapper that puts a module body into a project.
#include "ecu/a2l/Reporter.h"

#include <string>
#include <vector>

namespace a2limporttest {

class CollectingReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report& report) override { messages.push_back(report); }
    std::vector<A2L::Report> messages;
};

// "ASAP2_VERSION 1 71", the project "proj" and the module "mod" on lines 1 to
// 3, then the body from line 4 on.
inline std::string inModule(const std::string& body)
{
    return "ASAP2_VERSION 1 71\n/begin PROJECT proj \"The project\"\n/begin MODULE mod "
           "\"The module\"\n" +
           body + "\n/end MODULE\n/end PROJECT\n";
}

} // namespace a2limporttest
