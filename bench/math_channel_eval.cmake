korr_benchmark(math_channel_eval NO_PCH DEPS analysis_math analysis_math_testsupport analysis_logdata_testsupport analysis_logdata analysis_logs)
# The numpy baseline: a script run by the benchmark with Debian's python3
# (python3-numpy), or the interpreter KORR_NUMPY_PYTHON names.
korr_build_tree_path(numpy_script ${CMAKE_CURRENT_SOURCE_DIR}/math_numpy.py)
target_compile_definitions(bench_math_channel_eval PRIVATE KORR_NUMPY_SCRIPT="${numpy_script}")
