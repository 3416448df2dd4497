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
# The floor: an empty program that needs exactly the libraries txv4 needs,
# in its order and on its run path (read from txv4 once it is linked), none
# dropped for being unused; not a benchmark of its own, so not named bench_*.
set(floor_link ${CMAKE_CURRENT_BINARY_DIR}/app_start_floor.link)
add_custom_command(OUTPUT ${floor_link}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app_start_floor_link $<TARGET_FILE:txv4> ${floor_link}
    DEPENDS txv4 ${CMAKE_CURRENT_SOURCE_DIR}/app_start_floor_link VERBATIM)
add_custom_target(app_start_floor_link DEPENDS ${floor_link})
add_executable(app_start_floor ${CMAKE_CURRENT_SOURCE_DIR}/AppStartFloor.cpp)
add_dependencies(app_start_floor app_start_floor_link)
target_link_options(app_start_floor PRIVATE -Wl,--no-as-needed @${floor_link})
set_property(TARGET app_start_floor APPEND PROPERTY LINK_DEPENDS ${floor_link})
add_dependencies(bench_app_start app_start_floor)
korr_build_tree_file(floor_path app_start_floor)
target_compile_definitions(bench_app_start PRIVATE KORR_FLOOR_PATH="${floor_path}")
