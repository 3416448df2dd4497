korr_fuzzer(help_xml DEPS core_runtime)
