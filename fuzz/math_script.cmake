korr_fuzzer(math_script DEPS analysis_math)
