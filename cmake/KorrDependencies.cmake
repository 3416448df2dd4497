# Third-party libraries, found once. Compile flags that wxWidgets needs are applied
# to every target so that one precompiled header fits all of them.

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
set(KORR_WX_BASE_LIBRARIES ${wxWidgets_LIBRARIES})
find_package(wxWidgets 3.2 REQUIRED COMPONENTS media)
set(KORR_WX_MEDIA_LIBRARIES ${wxWidgets_LIBRARIES})
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base aui adv html xml stc)
set(KORR_WX_GUI_LIBRARIES ${wxWidgets_LIBRARIES})
include(${wxWidgets_USE_FILE})

add_library(korr_wx_base INTERFACE)
target_link_libraries(korr_wx_base INTERFACE ${KORR_WX_BASE_LIBRARIES} Threads::Threads)
add_library(korr_wx_gui INTERFACE)
target_link_libraries(korr_wx_gui INTERFACE ${KORR_WX_GUI_LIBRARIES} Threads::Threads)
# The toolkit's media player control (GStreamer); only the dashboard's
# controls link it.
add_library(korr_wx_media INTERFACE)
target_link_libraries(korr_wx_media INTERFACE ${KORR_WX_MEDIA_LIBRARIES} korr_wx_gui)

find_package(GTest REQUIRED)
if(KORR_BENCH AND NOT KORR_SANITIZE)
    find_package(benchmark REQUIRED)
endif()

# Boost.Regex reads the dates people type (core/runtime).
find_package(Boost 1.74 REQUIRED COMPONENTS regex)

# Compression and cryptography. Their headers lie in the system include folder,
# so linking adds no include path and the shared precompiled header still fits.
find_package(ZLIB REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto SSL)
# libcurl: the HTTP client (core/runtime/http).
find_package(CURL REQUIRED)
# minizip: included as <minizip/zip.h>; its own folder must stay off the include
# path (its crypt.h would hide the C library's), so only its library is taken.
pkg_check_modules(MINIZIP REQUIRED minizip)
# xxHash: the 32-bit hash of the definition's name index and of the keys of
# the name-to-id table (core/foundation/base).
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
# RE2: the regular expressions of definition extensions (linear-time matching
# of patterns that come from files).
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
# AGG (Anti-Grain Geometry): the wire drawings of the pinout grid. Its headers
# are included as <agg2/...>, so its folder stays off the include path.
pkg_check_modules(AGG REQUIRED libagg)
add_library(korr_agg INTERFACE)
target_link_libraries(korr_agg INTERFACE ${AGG_LINK_LIBRARIES})
# AGG's FreeType text engine (libaggfontfreetype of libagg-dev) for the
# canvas text of gui/graphics, with FreeType and fontconfig, which finds the
# faces by name.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_library(korr_agg_fonts INTERFACE)
target_link_libraries(korr_agg_fonts INTERFACE aggfontfreetype_pic ${AGG_LINK_LIBRARIES}
    PkgConfig::FREETYPE PkgConfig::FONTCONFIG)
add_library(korr_minizip INTERFACE)
target_link_libraries(korr_minizip INTERFACE ${MINIZIP_LINK_LIBRARIES} ZLIB::ZLIB)
# librsvg: the reference drawing that the SVG tests and the SVG benchmark
# compare the toolkit's own SVG drawing with. Only test support and
# benchmarks link it; the program never does.
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
add_library(korr_rsvg INTERFACE)
target_link_libraries(korr_rsvg INTERFACE PkgConfig::RSVG)

# V8 10.2 from Debian's Node 18 library (target korr_v8).
include(KorrV8)
