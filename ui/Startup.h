#pragma once
// Start-up: Main shows the splash, which hands over to the main window.

class Prompt;

// True from Main until the splash's fifteenth tick; the splash's timer follows it
// whenever the splash is activated.
extern bool SplashRun;

// Shows the splash window; the program then runs until its last window closes.
void Main(Prompt* prompt);
