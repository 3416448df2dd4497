korr_fuzzer(xml_dom DEPS core_foundation)
