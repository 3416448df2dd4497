korr_benchmark(svg_render DEPS gui_graphics korr_rsvg korr_wx_gui)
korr_build_tree_path(svg_icons ${PROJECT_SOURCE_DIR}/gui/graphics/tests/data/svg)
target_compile_definitions(bench_svg_render PRIVATE KORR_SVG_ICON_DIR="${svg_icons}")
