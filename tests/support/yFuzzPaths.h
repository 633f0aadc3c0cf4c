#pragma once

// For fuzzers that work in a folder of their own. libFuzzer reads its corpus folders,
// seed files and dictionary by the names given on the command line, and writes new
// inputs and crash reports by them, long after LLVMFuzzerInitialize has run: a relative
// name given there would be looked up in the fuzzer's own folder once it has moved.
//
// Call this from LLVMFuzzerInitialize before changing folder. It rewrites the command
// line so that every file or folder it names is absolute, taken from the folder the
// fuzzer was started in (the positional corpus folders and files, and the values of the
// flags that name files), and adds -artifact_prefix=<that folder>/ unless one is given,
// so that crash and leak reports land where the user started the fuzzer, as they would
// without the move. The program's own name stays as given (libFuzzer refuses a changed
// argv[0]): -fork and -jobs, which run it again, need it named by an absolute path.
void yFuzzResolvePaths(int* argc, char*** argv);
