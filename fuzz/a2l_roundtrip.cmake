korr_fuzzer(a2l_roundtrip DEPS ecu_a2l)
