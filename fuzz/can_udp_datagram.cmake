korr_fuzzer(can_udp_datagram DEPS core_ports)
