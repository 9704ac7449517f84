#pragma once
// Start-up: Main shows the splash, which hands over to the main window.

#include <QString>
#include <QStringList>

#include <optional>

class Prompt;

// What the command line asks before any window: --help (-h) or --version (-v)
// print their text and end the program with exitCode; so does a --lang that is
// not understood (its error on stderr). Nothing here needs a display.
struct EarlyAnswer
{
    QString text;
    int exitCode = 0;
};
std::optional<EarlyAnswer> EarlyAnswerTo(const QStringList& arguments);

// True from Main until the splash's fifteenth tick; the splash's timer follows it
// whenever the splash is activated.
extern bool SplashRun;

// Shows the splash window; the program then runs until its last window closes.
void Main(Prompt* prompt);

// Puts the program into the language that --lang asks for, else the stored one.
// Returns an error text, and changes nothing, when --lang is not understood.
// A translation that does not load leaves the program in Chinese, with a warning.
QString StartLanguage(const QStringList& arguments);
