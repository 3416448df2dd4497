# The program started to its main frame, closed by the window manager's
# close request, beside a minimal wxWidgets program that shows and closes a
# frame.
korr_benchmark(app_start DEPS app_settings core_runtime_settings korr_wx_gui)
add_dependencies(bench_app_start txv4)
target_compile_definitions(bench_app_start PRIVATE KORR_TXV4_PATH="$<TARGET_FILE:txv4>")
find_package(X11 REQUIRED)
target_link_libraries(bench_app_start PRIVATE X11::X11)
