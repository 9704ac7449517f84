#pragma once
// Runs a function whenever a widget hears that the language changed: for texts
// held by objects that get no LanguageChange of their own, such as a menu's
// actions. By default the function runs once at once too, so it can set the
// texts first.

#include <functional>

class QWidget;

void OnLanguageChange(QWidget* watched, std::function<void()> setTexts, bool now = true);
