korr_fuzzer(a2l_import DEPS ecu_a2l_import)
