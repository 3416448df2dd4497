#pragma once
// File names of calibrations: the next free version name of a file and the
// calibration name written into a calibration's fixed-length name area.
// Plain functions; any thread.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <functional>
#include <string>

// Whether a file of that path exists (the file system by default).
using PathExists = std::function<bool(const std::string& utf8Path)>;

// The next version name of `path`: every extension of the file name is
// kept in order ("a.b.cal" keeps ".b.cal"); trailing decimal digits of the
// stripped name that do not make up the whole name are removed and the count
// starts at their value plus one, otherwise at 0; the count follows with at
// least three digits, zero-filled, then the extensions; it counts up until
// no such file exists. So "trim.cal" gives "trim000.cal" and "trim007.cal"
// gives "trim008.cal" when that is free. The result stays in the folder of
// `path`. A run of digits too long for 64 bits stays in the stem and the
// count starts at 0.
std::string nextVersionName(const std::string& path, const PathExists& exists = {});
korr::String nextVersionName(const korr::String& path, const PathExists& exists = {});

// The name cut or padded with spaces to exactly `length` bytes; a cut never
// splits a UTF-8 character (the bytes of a split character become spaces).
std::string fitCalibrationName(const std::string& utf8, std::size_t length);

// The calibration name as the stem of a file name in one folder: a path
// separator, a NUL or another control character becomes '_', and a name
// made of dots only ("." or "..") has its dots replaced too, so the name,
// which comes from the calibration's data, never leads out of the folder.
std::string calibrationFileStem(const std::string& name);
