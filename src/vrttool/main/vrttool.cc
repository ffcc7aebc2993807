/*
 * Hands the arguments to ToolMain and returns its code.
 */
#include "vrttool/ToolMain.hh"

int main(int argc, char** argv) { return Tessaron::ToolMain(argc, argv); }
