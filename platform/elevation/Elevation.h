#pragma once
// Stands in for the process token's elevation query: on Linux a process is
// elevated when its effective user id is root's.

namespace korr::platform {

bool isProcessElevated();

} // namespace korr::platform
