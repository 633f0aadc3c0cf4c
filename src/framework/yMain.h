#pragma once

// The process entry of every application on this framework: the plain main of the
// executable forwards to it. Calls the application's preStart hook, constructs the
// one yFramework, runs the main loop and destroys it.
// Returns 0 for a normal end or a declined start, -1 when the framework object
// cannot be allocated. When SDL or the graphics system cannot start, the framework
// constructor ends the process with exit code 1 and this function does not return.
// Every failed start tells the user why through the start-up message box (yMessageBox).
// The arguments after the program's name go to the framework (yFramework::Arguments),
// where the application reads them; the framework acts on none of them.
int yMain(int argc, char** argv);
