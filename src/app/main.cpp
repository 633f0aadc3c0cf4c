// The process entry of the pitchgauge executable.
#include "framework/yMain.h"

int main(int argc, char** argv) { return yMain(argc, argv); }
