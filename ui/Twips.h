#pragma once
// Layout sizes are kept in twips, as the window was drawn: 15 twips make one
// logical pixel at 96 dpi; Qt's high-DPI scaling takes it from there.

constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips)
{
    return (twips + (twips >= 0 ? kTwipsPerPixel / 2 : -kTwipsPerPixel / 2)) / kTwipsPerPixel;
}
