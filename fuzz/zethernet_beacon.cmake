korr_fuzzer(zethernet_beacon DEPS ecu_ethernet)
