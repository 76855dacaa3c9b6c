#pragma once

// Registers the window class of every project table that exists so far with
// the table-window factory. Called once at start (program, tests, tools);
// calling it again changes nothing.
void gRegisterTableWindows();
