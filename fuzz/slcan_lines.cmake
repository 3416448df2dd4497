korr_fuzzer(slcan_lines DEPS core_ports)
