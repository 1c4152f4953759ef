#include "platform/RealSpinEdit.h"

#include <QLineEdit>

#include "platform/MathUtil.h"

TRealSpinEdit::TRealSpinEdit(QWidget* AOwner) : QDoubleSpinBox(AOwner) {
  setDecimals(0);
  setRange(0, 100);
  setSingleStep(1);
  setKeyboardTracking(true);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  connect(this, &QDoubleSpinBox::valueChanged, this, [this](double) {
    if (OnChange) OnChange(this);
  });
}

int TRealSpinEdit::AsInteger() const { return RoundInt(value()); }

int TRealSpinEdit::MaxLength() const { return FMaxLength; }

void TRealSpinEdit::SetMaxLength(int Value) { FMaxLength = Value > 0 ? Value : 0; }

bool TRealSpinEdit::EditorEnabled() const { return !lineEdit()->isReadOnly(); }

// The length limit applies to typing only: the arrows may reach a value with more digits.
QValidator::State TRealSpinEdit::validate(QString& Input, int& Pos) const {
  if (FMaxLength > 0 && Input.trimmed().size() > FMaxLength) return QValidator::Invalid;
  return QDoubleSpinBox::validate(Input, Pos);
}

void TRealSpinEdit::SetEditorEnabled(bool Value) {
  // Read-only would stop the arrows too; keep them and refuse typing only.
  lineEdit()->setReadOnly(!Value);
}
