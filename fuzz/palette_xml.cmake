korr_fuzzer(palette_xml DEPS analysis_logdata)
