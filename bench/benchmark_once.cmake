# Not a benchmark: the library the test command preloads into every
# benchmark program to run each benchmark once (BenchmarkOnce.cpp).
add_library(korr_benchmark_once MODULE ${CMAKE_CURRENT_SOURCE_DIR}/BenchmarkOnce.cpp)
target_link_libraries(korr_benchmark_once PRIVATE ${CMAKE_DL_LIBS})
