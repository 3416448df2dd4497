korr_benchmark(math_vm NO_PCH DEPS analysis_math analysis_logdata analysis_logs)
# The check compares the machine's results with the vector loops bit for bit:
# no fused multiply-adds in either.
target_compile_options(bench_math_vm PRIVATE -ffp-contract=off)
