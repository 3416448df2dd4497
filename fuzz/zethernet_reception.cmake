korr_fuzzer(zethernet_reception DEPS ecu_comms)
