#pragma once
// The program's images by name. Every image is embedded in the executable
// (korr_embed_resources) at one or more display scales, and asked for by a
// file-like name such as "reset-default.png". Main thread only (the image
// decoders of the GUI library are not thread-safe).
#include <string>
#include <wx/bmpbndl.h>

namespace korr::gui::wx {

// Every embedded scale of the named PNG resource as one bundle, so that the
// GUI library picks the one for the window's display scale; an empty bundle
// when there is no such resource or none of its scales decodes.
wxBitmapBundle loadIcon(const std::string& name);

} // namespace korr::gui::wx
