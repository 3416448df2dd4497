#pragma once
// The one preference behind every CAN identifier text of the program:
// hexadecimal or decimal. It is read from the settings store's
// "Preferences/Can/HexIDs", else from the older key "app/hex_can_ids", else
// it is true (hexadecimal).

namespace korr {

class ISettings;

bool hexCanIdsPreference(const ISettings& settings);
// Whether either key is in the store.
bool holdsHexCanIdsPreference(const ISettings& settings);

} // namespace korr
