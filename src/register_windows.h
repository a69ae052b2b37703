#pragma once
// The one place that knows every window class.

// Hands each window class to the shell (app/windows.h). Runs once at
// start-up, before any window opens.
void registerWindows();
