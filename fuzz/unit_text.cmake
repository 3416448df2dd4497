korr_fuzzer(unit_text DEPS analysis_math)
