#pragma once
// A spin edit holding a real value between MinValue and MaxValue, stepped by Increment. MaxLength
// limits how many characters can be typed (0: no limit); with EditorEnabled off the value changes
// only through the arrows and keys. OnChange follows every change of the value, also by SetValue.
#include <QDoubleSpinBox>
#include <functional>

class TRealSpinEdit : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit TRealSpinEdit(QWidget* AOwner = nullptr);

  double Value() const { return value(); }
  void SetValue(double Value) { setValue(Value); }
  // The value as an integer (halves to even).
  int AsInteger() const;
  double MinValue() const { return minimum(); }
  double MaxValue() const { return maximum(); }
  void SetRange(double Min, double Max) { setRange(Min, Max); }
  double Increment() const { return singleStep(); }
  void SetIncrement(double Value) { setSingleStep(Value); }
  int Decimals() const { return decimals(); }
  void SetDecimals(int Value) { setDecimals(Value); }
  int MaxLength() const;
  void SetMaxLength(int Value);
  bool EditorEnabled() const;
  void SetEditorEnabled(bool Value);

  std::function<void(QObject* Sender)> OnChange;

 protected:
  QValidator::State validate(QString& Input, int& Pos) const override;

 private:
  int FMaxLength = 0;
};
