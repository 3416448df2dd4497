korr_fuzzer(a2l_numbers DEPS ecu_a2l)
