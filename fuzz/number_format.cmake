korr_fuzzer(number_format DEPS ecu_values)
