korr_fuzzer(zethernet_bursts DEPS ecu_ethernet)
