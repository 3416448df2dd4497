korr_fuzzer(qlo_file DEPS analysis_logs)
