# The icon file builder is compiled in: its library is test support, whose
# other files call into the test framework the benchmark does not have.
korr_benchmark(ico_decode DEPS gui_graphics korr_wx_gui)
target_sources(bench_ico_decode PRIVATE ${PROJECT_SOURCE_DIR}/gui/graphics/testsupport/IcoFileBuilder.cpp)
