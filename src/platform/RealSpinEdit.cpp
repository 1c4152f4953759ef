/*
 * Keeps the number in FValue and treats the line edit as its view only. Typed text that parses
 * within the range updates FValue at once through TextEdited. ShowValue rewrites the text from
 * FValue when the value is set and when editing finishes, which also puts back anything invalid.
 * Parsing, arrow steps, validation and the size hint all work from the same range and FloatToStr
 * format.
 */
#include "platform/RealSpinEdit.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <cmath>

#include "platform/MathUtil.h"
#include "platform/SysUtils.h"

TRealSpinEdit::TRealSpinEdit(QWidget* Parent) : QAbstractSpinBox(Parent) {
  setKeyboardTracking(true);
  // textEdited fires only for the user's typing, not for setText, so ShowValue writing the text
  // never loops back here.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& Text) { TextEdited(Text); });
  connect(this, &QAbstractSpinBox::editingFinished, this, [this] { ShowValue(); });
  ShowValue();
}

bool TRealSpinEdit::Parse(const QString& Text, double& Value) const {
  double v = 0;
  if (!TryTextToFloat(Text.trimmed(), v) || !std::isfinite(v)) return false;
  // Out-of-range text is rejected rather than clamped, so validate reports it as Intermediate and
  // the value stays where it was.
  if (v < FMinValue || v > FMaxValue) return false;
  Value = v;
  return true;
}

void TRealSpinEdit::SetValue(double Value) {
  if (!std::isfinite(Value)) return;
  const double v = std::clamp(Value, FMinValue, FMaxValue);
  // The change is judged after clamping. Setting 150 with range 0..100 while the value is already
  // 100 raises no OnChange.
  const bool changed = v != FValue;
  FValue = v;
  ShowValue();
  if (changed && OnChange) OnChange(this);
}

void TRealSpinEdit::SetRange(double MinValue, double MaxValue) {
  FMinValue = MinValue;
  // A maximum below the minimum is raised to it, so the range is never empty.
  FMaxValue = std::max(MinValue, MaxValue);
  updateGeometry();
  // Re-clamps the current value into the new range and raises OnChange if that moves it.
  SetValue(FValue);
}

void TRealSpinEdit::ShowValue() {
  const QString text = FloatToStr(FValue);
  // The text is left alone when it already matches, which keeps the cursor and selection while the
  // user types.
  if (lineEdit()->text() != text) lineEdit()->setText(text);
}

void TRealSpinEdit::TextEdited(const QString& Text) {
  double v = 0;
  if (!Parse(Text, v) || v == FValue) return;
  FValue = v;
  if (OnChange) OnChange(this);
}

void TRealSpinEdit::stepBy(int Steps) {
  double v = FValue;
  // Each step applies the increment once. With skMultiply, value 2, increment 10 and Steps -2 give
  // 0.02; SetValue then clamps that into the range.
  for (int k = 0; k < std::abs(Steps); ++k) {
    if (FStepKind == skMultiply)
      v = Steps > 0 ? v * FIncrement : v / FIncrement;
    else
      v = Steps > 0 ? v + FIncrement : v - FIncrement;
  }
  SetValue(v);
}

QAbstractSpinBox::StepEnabled TRealSpinEdit::stepEnabled() const {
  StepEnabled e = StepNone;
  if (FValue < FMaxValue) e |= StepUpEnabled;
  if (FValue > FMinValue) e |= StepDownEnabled;
  return e;
}

QValidator::State TRealSpinEdit::validate(QString& Input, int&) const {
  // Invalid makes the spin box refuse the keystroke outright, so the text can never grow past the
  // limit by typing.
  if (FMaxLength > 0 && Input.trimmed().size() > FMaxLength) return QValidator::Invalid;
  double v = 0;
  // Intermediate rather than Invalid lets partial input such as "-" or "1e" be typed on the way to
  // a number.
  return Parse(Input, v) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TRealSpinEdit::fixup(QString& Input) const { Input = FloatToStr(FValue); }

QSize TRealSpinEdit::sizeHint() const {
  ensurePolished();
  const QFontMetrics fm(fontMetrics());
  int w = 0;
  // Measures both ends of the range; the text of the maximum is not always the widest, for example
  // with a negative minimum.
  for (double v : {FMinValue, FMaxValue}) w = std::max(w, fm.horizontalAdvance(FloatToStr(v)));
  w += 2;  // room for the text cursor
  QStyleOptionSpinBox opt;
  initStyleOption(&opt);
  const QSize hint(w, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, hint, this);
}

QSize TRealSpinEdit::minimumSizeHint() const { return sizeHint(); }

int TRealSpinEdit::AsInteger() const { return RoundInt(FValue); }

bool TRealSpinEdit::EditorEnabled() const { return !lineEdit()->isReadOnly(); }

// Read-only text keeps the arrows and keys working; only typing is refused.
void TRealSpinEdit::SetEditorEnabled(bool Value) { lineEdit()->setReadOnly(!Value); }
