korr_fuzzer(port_typed_numbers DEPS app_ports)
