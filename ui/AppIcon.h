#pragma once
// The tool's 24×24 icon, drawn by the program: a thermometer.

#include <QIcon>

QIcon AppIcon();
