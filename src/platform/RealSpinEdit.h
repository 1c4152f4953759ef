#pragma once
// A spin edit that holds a real number within [MinValue, MaxValue] and shows it in the general
// number format. An arrow step either adds the increment or, for values spanning decades,
// multiplies by it. Typing a number in range sets the value at once; anything else is put back to
// the value when the edit is left. Typing can be limited in length or switched off.
#include <QAbstractSpinBox>
#include <functional>

class TRealSpinEdit : public QAbstractSpinBox {
  Q_OBJECT
 public:
  enum TStepKind { skAdd, skMultiply };

  explicit TRealSpinEdit(QWidget* Parent = nullptr);

  double Value() const { return FValue; }
  // Clamped into the range; raises OnChange when the value changes.
  void SetValue(double Value);
  double MinValue() const { return FMinValue; }
  double MaxValue() const { return FMaxValue; }
  void SetRange(double MinValue, double MaxValue);
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value) { FIncrement = Value; }
  TStepKind StepKind() const { return FStepKind; }
  void SetStepKind(TStepKind Value) { FStepKind = Value; }

  // The value as an integer (halves to even).
  int AsInteger() const;
  // Characters that can be typed (0: no limit); the arrows may still reach longer values.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value) { FMaxLength = Value > 0 ? Value : 0; }
  // Off: the value changes through the arrows and keys only, never by typing.
  bool EditorEnabled() const;
  void SetEditorEnabled(bool Value);

  void stepBy(int Steps) override;
  // Wide enough to show the widest value of the range in full.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text field, for typing into it.
  QLineEdit* Edit() const { return lineEdit(); }

  // Any change of the value, by the program or by the user.
  std::function<void(QObject* Sender)> OnChange;

 protected:
  StepEnabled stepEnabled() const override;
  QValidator::State validate(QString& Input, int& Pos) const override;
  void fixup(QString& Input) const override;

 private:
  void ShowValue();
  void TextEdited(const QString& Text);
  bool Parse(const QString& Text, double& Value) const;
  double FValue = 0;
  double FMinValue = 0;
  double FMaxValue = 100;
  double FIncrement = 1;
  TStepKind FStepKind = skAdd;
  int FMaxLength = 0;
};
