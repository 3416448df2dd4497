korr_fuzzer(ecudef_reader DEPS ecu_install)
