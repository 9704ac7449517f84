#pragma once
// The tool's icon, drawn by the program: a thermometer, 24×24 and larger.

#include <QIcon>

QIcon AppIcon();
