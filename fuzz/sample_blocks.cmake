korr_fuzzer(sample_blocks DEPS analysis_logs)
