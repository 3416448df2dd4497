korr_fuzzer(a2l_file DEPS ecu_a2l_import ecu_a2l)
