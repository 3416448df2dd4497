#pragma once
// CreateComTypeEditor: the in-place editor of a cell whose object has an
// enumeration (a drop-down of the enumeration's texts in their order, the
// cell's current text chosen). Choosing an entry hands its text to
// `chosen` (the grid writes it); the editor writes nothing itself. An object
// without an enumeration gets no editor (null). Borderless, read-only.
// Main thread only.
#include "core/foundation/base/String.h"

#include <functional>

class wxWindow;

namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace korr {

wxWindow* CreateComTypeEditor(wxWindow* parent, vellora::MetaObject& object,
                              vellora::ICalibration* calibration, const String& current,
                              std::function<void(const String& text)> chosen);

} // namespace korr
