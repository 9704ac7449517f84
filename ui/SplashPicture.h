#pragma once
// The splash window's background picture, 800 × 641 pixels, drawn by the
// program: the transmitter with its two thermistors and the product name.

#include <QPixmap>

inline constexpr int kSplashPictureWidth = 800;
inline constexpr int kSplashPictureHeight = 641;

QPixmap SplashPicture();
