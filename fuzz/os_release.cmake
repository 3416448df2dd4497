korr_fuzzer(os_release DEPS platform_osversion)
