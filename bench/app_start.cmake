# The program started to its main frame, closed by the window manager's
# close request, beside a minimal wxWidgets program that shows and closes a
# frame; the same on the demo's first start (prepared by its set-up program),
# and the program's resident memory at idle there.
korr_benchmark(app_start DEPS app_settings core_runtime_settings korr_wx_gui)
add_dependencies(bench_app_start txv4 txv4_demo_setup demo_unit)
target_compile_definitions(bench_app_start PRIVATE KORR_TXV4_PATH="$<TARGET_FILE:txv4>"
    KORR_DEMO_SETUP_PATH="$<TARGET_FILE:txv4_demo_setup>"
    KORR_DEMO_FOLDER="${CMAKE_BINARY_DIR}/resources/demo")
find_package(X11 REQUIRED)
target_link_libraries(bench_app_start PRIVATE X11::X11)
