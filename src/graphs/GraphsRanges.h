#pragma once
// The ranges of the Graph Settings controls. The settings readers (ini section and plot-settings
// files) clamp to the same ranges, so a hand-edited file never holds what no control can show.
constexpr int kMinPenWidth = 1, kMaxPenWidth = 50;
constexpr int kMinDivisions = 2, kMaxDivisions = 100;
constexpr int kMaxSymbShape = 18;
constexpr int kMaxTieStyle = 4;
constexpr int kMinSymbSize = 1, kMaxSymbSize = 1000;
constexpr int kMinInfTieLen = 1, kMaxInfTieLen = 100;
constexpr int kMinBmpWidth = 20, kMaxBmpWidth = 10000;
constexpr int kMinEyeDistance = 1, kMaxEyeDistance = 21;
constexpr int kMinStereoRot = 0, kMaxStereoRot = 20;
constexpr int kMinApexFactor = 1, kMaxApexFactor = 1000;
