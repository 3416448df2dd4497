korr_fuzzer(math_program DEPS analysis_math)
