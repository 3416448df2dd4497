# The program started to its main frame, closed by the window manager's
# close request, beside a minimal wxWidgets program that shows and closes a
# frame; the same on the demo's first start (prepared by its set-up program),
# and the program's resident memory at idle there.
korr_benchmark(app_start DEPS app_settings core_runtime_settings korr_wx_gui)
add_dependencies(bench_app_start txv4 txv4_demo_setup demo_unit)
korr_build_tree_file(txv4_path txv4)
korr_build_tree_file(demo_setup txv4_demo_setup)
korr_build_tree_path(demo_folder ${CMAKE_BINARY_DIR}/resources/demo)
target_compile_definitions(bench_app_start PRIVATE KORR_TXV4_PATH="${txv4_path}"
    KORR_DEMO_SETUP_PATH="${demo_setup}" KORR_DEMO_FOLDER="${demo_folder}")
find_package(X11 REQUIRED)
target_link_libraries(bench_app_start PRIVATE X11::X11)
