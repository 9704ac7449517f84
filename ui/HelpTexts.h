#pragma once
// The texts of the help menu: a short guide to the window and the about box.

#include <QString>

QString GuideText();
// version as "1.0"
QString AboutText(const QString& version);
