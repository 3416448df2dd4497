# The program started for automation ("-embedding") to its first idle time
# and exit, beside a minimal wxWidgets program doing the same.
korr_benchmark(app_start DEPS app_settings core_runtime_settings korr_wx_gui)
add_dependencies(bench_app_start txv4)
target_compile_definitions(bench_app_start PRIVATE KORR_TXV4_PATH="$<TARGET_FILE:txv4>")
