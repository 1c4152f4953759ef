/*
 * Converts colour values to and from RGB, QColor and text. Values with the top bit set name a
 * system colour whose low byte picks a role of the application palette, read at the moment of
 * conversion; other values keep their low 24 bits as RGB. Text conversion goes through one table
 * of names, falling back to a $-prefixed hex number when writing and to $, 0x or decimal numbers
 * when reading.
 */
#include "platform/Colors.h"

#include <QApplication>
#include <QPalette>

namespace {
struct ColorName {
  TColor value;
  const char* name;
};
// Order matters where two names share a value: the first one is written.
const ColorName kNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"}, {clNone, "clNone"}, {clDefault, "clDefault"},
};

// Several indices share one palette role, and an index outside the listed ones gives black.
QColor SystemQColor(int index) {
  const QPalette pal = QApplication::palette();
  switch (index) {
    case 0: case 15: case 4: case 30: return pal.color(QPalette::Button);
    case 1: case 12: return pal.color(QPalette::Dark);
    case 2: case 13: case 26: case 27: case 29: return pal.color(QPalette::Highlight);
    case 3: case 28: return pal.color(QPalette::Inactive, QPalette::Highlight);
    case 5: return pal.color(QPalette::Base);
    case 6: case 21: return pal.color(QPalette::Shadow);
    case 7: case 8: return pal.color(QPalette::Text);
    case 9: case 14: return pal.color(QPalette::HighlightedText);
    case 10: case 11: case 22: return pal.color(QPalette::Light);
    case 16: return pal.color(QPalette::Mid);
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return pal.color(QPalette::Light);
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    default: return QColor(Qt::black);
  }
}
}  // namespace

TColor ColorToRGB(TColor Color) {
  // System colours are resolved against the palette at each call, so the same value can give a
  // different RGB once the palette changes.
  if (static_cast<uint32_t>(Color) & 0x80000000u) return FromQColor(SystemQColor(Color & 0xFF));
  // The high byte of a plain colour is dropped.
  return Color & 0xFFFFFF;
}

QColor ToQColor(TColor Color) {
  const TColor c = ColorToRGB(Color);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The alpha of the QColor is dropped.
TColor FromQColor(const QColor& Color) { return RGB(Color.red(), Color.green(), Color.blue()); }

QString ColorToString(TColor Color) {
  for (const auto& n : kNames)
    if (n.value == Color) return QString::fromLatin1(n.name);
  // A value not in the table is written as $ followed by eight upper-case hex digits, zero-padded.
  return QStringLiteral("$%1").arg(static_cast<uint32_t>(Color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToColor(const QString& Text, TColor& Color) {
  // Names are tried before numbers and matched without regard to case, so "clred" reads as clRed.
  const QString t = Text.trimmed();
  for (const auto& n : kNames)
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
      Color = n.value;
      return true;
    }
  bool ok = false;
  qlonglong v = 0;
  // A size of at most 9 allows one to eight hex digits after the $; "0x" below allows the same
  // after its two characters.
  if (t.startsWith(QLatin1Char('$')) && t.size() > 1 && t.size() <= 9) {
    v = t.mid(1).toLongLong(&ok, 16);
  } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && t.size() > 2 && t.size() <= 10) {
    v = t.mid(2).toLongLong(&ok, 16);
  } else {
    v = t.toLongLong(&ok, 10);
    // Negative decimals down to INT32_MIN are accepted and wrap when cast below: "-1" gives the
    // value with all 32 bits set.
    ok = ok && v >= INT32_MIN && v <= UINT32_MAX;
  }
  if (!ok) return false;
  Color = static_cast<TColor>(static_cast<uint32_t>(v));
  return true;
}

TColor StringToColor(const QString& Text, TColor Default) {
  // On failure the result is Default whatever TryStringToColor did to c.
  TColor c = Default;
  return TryStringToColor(Text, c) ? c : Default;
}
