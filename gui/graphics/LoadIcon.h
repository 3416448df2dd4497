#pragma once
// The program's images by name. Every image is embedded in the executable
// (korr_embed_resources) at one or more display scales and registered in the
// image collection (AppGraphics.h), and asked for by a file-like name such as
// "reset-default.png". Names that begin with "dark-" are the dark-theme
// variants of the name without the prefix; names that begin with "__" are
// never inverted for the dark theme. Main thread only (the image decoders of
// the GUI library are not thread-safe).
#include "core/foundation/base/String.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "gui/graphics/Icon.h"

#include <string>
#include <wx/bmpbndl.h>

namespace korr::gui::wx {

// The icon of the "png" image `name`, else of "__" + `name`; its source is
// named `name`. The empty icon when neither exists; then, for the first 1024
// misses of the run, the trace log gets the warning
// "FindPng: Resource not found: <name>".
Icon FindPng(const std::string& name);
Icon FindPng(const char* name);
Icon FindPng(const String& name);

// FindPng, theme-aware: in the dark theme the "dark-" variant when there is
// one, else the image drawn with its lightness inverted (names beginning
// with "__" excepted). Empty when not found.
Icon loadIcon(const std::string& name);
// loadIcon, and an empty icon where the image cannot be made (a view's menu
// and property icons, which may go without).
Icon loadIconOrNone(const std::string& name);

// The image at scale 100 (a name ending in "_png" asks for ".png"); invalid
// when not found.
wxBitmap loadBitmap(const std::string& name);

// The collection entry that bitmap(scale) of that image uses, or null.
const ResourceEntry* findImageEntry(const std::string& type, const std::string& name, int scale);

// loadIcon as a bundle of the GUI library: every scale it asks for is drawn
// by the icon. Empty when there is no such image or it does not decode.
wxBitmapBundle loadIconBundle(const std::string& name);

// The name of a file's embedded block, as the build names it: "IDR_", then
// "__" and the file name with each "_" doubled, "-" written "_m" and "."
// written "_n" (any other byte that is not a letter or digit as "_" and two
// upper-case hexadecimal digits); a file stored at several scales has ".x"
// and the scale before its extension. The 125 % image of "collapse-left.png"
// is "IDR___collapse_mleft_nx125_npng".
std::string imageResourceName(const std::string& fileName, int scale, bool severalScales);

// How many misses FindPng has written to the trace log in this run.
int reportedImageMisses();

} // namespace korr::gui::wx
