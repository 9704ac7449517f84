#pragma once
// The splash window's controls.

#include "ControlLayout.h"

#include <span>

// The client area, in twips.
inline constexpr int kSplashClientWidth = 12015;
inline constexpr int kSplashClientHeight = 10680;

std::span<const LayoutRow> SplashLayout();
