korr_fuzzer(zsb_report DEPS core_ports)
