#pragma once
// The program's version, written to the trace log and the registry.
namespace korr {
inline constexpr const char* kProductName = "TXv4";
inline constexpr const char* kVersionText = "4.0.0";
} // namespace korr
