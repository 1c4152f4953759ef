#pragma once
// Colour helpers for tag shading, read-only backgrounds, symbol colours and gradient backgrounds.
// Colours are 0x00BBGGRR; a result's top byte is always 0.
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Geometry.h"

enum TGradientDirection { gfTopToBottom, gfLeftToRight };

// Each channel scaled by (1 - |Percent| / 100), rounded halves to even; Color unchanged when
// Percent is 0 or beyond +-100. Color must be an RGB value (system colours are not looked up).
TColor DarkenColor(TColor Color, int Percent);
// Each channel moved |Percent| % of the way to 255; unchanged when Percent is 0 or beyond +-100.
TColor LightenColor(TColor Color, int Percent);
// Fills Rect with Steps bands from StartColor toward EndColor: the first band is one step away
// from StartColor and the last one is EndColor. Nothing when Steps < 1.
void GradientFill(TCanvas& DC, const TRect& Rect, int Steps, TColor StartColor, TColor EndColor,
                  TGradientDirection Direction);
