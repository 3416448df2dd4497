#pragma once
// The texts of ECU error words (vellora::EcuError) as the progress views, the
// comms monitor, the status messages and the mediator show them. A word is
// read in three independent parts, so that one word can say, for example,
// that a read failed with a timeout on the port:
//   bits 24-28  qualifiers, joined by " " ("Aborted", "TX", "RX", "Verify",
//               and "Unspecified" only when none of the four was written);
//   bits 8-15   port conditions, joined by ", " ("Parity" ... "Mode");
//   bits 0-7    the error number, 1 to 58; any other number adds nothing.
// The parts that are not empty are joined by ": ". Every word passes through
// korr::translate. Any thread.
#include "core/foundation/base/String.h"
#include "ecu/commsapi/EcuError.h"

namespace vellora {

// "Successful" for 0, otherwise the three parts as above (empty when none
// of them has a text, e.g. 0x3B).
korr::String ecuErrorText(EcuError code);
// "Error: " and ecuErrorText(code).
korr::String ecuErrorMessage(EcuError code);

} // namespace vellora
