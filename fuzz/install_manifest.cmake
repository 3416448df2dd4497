korr_fuzzer(install_manifest DEPS ecu_install)
