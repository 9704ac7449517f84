#pragma once
// The drawing of the splash window's picture, 800 × 641 pixels: the transmitter
// with its two thermistors and the product name, its texts in the language of
// the translation installed. Its large text asks for Noto Sans CJK, a family the
// program uses nowhere else, so the program does not draw it: the build runs
// zrv7716-splash-art, which draws it once per language into the PNG files the
// program carries as resources (SplashPicture).

#include <QImage>

inline constexpr int kSplashPictureWidth = 800;
inline constexpr int kSplashPictureHeight = 641;

QImage DrawSplashArt();
