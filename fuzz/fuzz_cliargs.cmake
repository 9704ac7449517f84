zrv_add_fuzzer(fuzz_cliargs SOURCES fuzz_cliargs.cpp LIBS zrv_cli)
