korr_fuzzer(wildcard_regex DEPS ecu_model PkgConfig::RE2)
