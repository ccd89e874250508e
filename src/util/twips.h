#pragma once
// Window geometry in the project files is in twips, 15 to a pixel.
namespace granary {

inline constexpr int TwipsPerPixel = 15;
constexpr int TwipsToPixels(int twips) { return twips / TwipsPerPixel; }
constexpr int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

}  // namespace granary
