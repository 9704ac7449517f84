#pragma once
// The main window's controls, frame by frame.

#include "ControlLayout.h"

#include <span>

// The window font, for every control without a font of its own.
inline constexpr double kWindowFontPoints = 14.25;

// The client area, in twips.
inline constexpr int kMainClientWidth = 9960;
inline constexpr int kMainClientHeight = 8610;

std::span<const LayoutRow> MainWindowLayout();
