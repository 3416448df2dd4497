korr_fuzzer(qlo_channel_xml DEPS analysis_logs)
