// Prints the sanitizer runtime's stack trace of one named function, as every sanitizer
// report does. The test around it reads the trace for the function's name and file.
#include <sanitizer/common_interface_defs.h>

namespace {

__attribute__((noinline)) void PrintTraceFromHere() {
    __sanitizer_print_stack_trace();
    asm volatile("");  // keeps the call from becoming a tail call
}

}  // namespace

int main() {
    PrintTraceFromHere();
    return 0;
}
