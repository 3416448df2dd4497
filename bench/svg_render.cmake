korr_benchmark(svg_render DEPS gui_graphics korr_rsvg korr_wx_gui)
target_compile_definitions(bench_svg_render PRIVATE
    KORR_SVG_ICON_DIR="${PROJECT_SOURCE_DIR}/gui/graphics/tests/data/svg")
