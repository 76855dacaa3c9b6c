// KALVORA: documenting the safety-related application software of a machine
// control. No command-line arguments are evaluated.
#include "src/shell/KVStartup.h"

int main(int argc, char **argv) { return gRunKALVORA(argc, argv); }
