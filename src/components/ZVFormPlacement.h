#pragma once
// Remembers where a window was. Carried by a form: Loaded() gives the form a default place and size
// in the screen's work area and then the bounds and maximized state stored in the ini file
// SaveName, section GetSaveKey(); destroying the form stores them again. While the form moves it is
// snapped to the work area's edges (Magnet) or kept inside it (Magnet with ScreenBound).
//
// The form's "bounds": Left and Top of its frame (QWidget::pos), Right and Bottom that plus its
// client size, so that a window keeps its size from one session to the next whatever frame the
// window manager draws.
#include <QObject>
#include <QString>
#include <optional>
#include <stdexcept>

#include "platform/Geometry.h"

class QWidget;

class EFormPlacementError : public std::runtime_error {
 public:
  explicit EFormPlacementError(const QString& Msg) : std::runtime_error(Msg.toStdString()), FMessage(Msg) {}
  QString Message() const { return FMessage; }

 private:
  QString FMessage;
};

enum TDefaultAutoPlacement { dpNone, dpCentered, dpTopLeft, dpTopRight, dpBottomLeft, dpBottomRight };

class TZVFormPlacement : public QObject {
  Q_OBJECT
 public:
  // AOwner must be a form (a top-level widget) that holds no other placement; otherwise raises
  // EFormPlacementError.
  explicit TZVFormPlacement(QObject* AOwner);
  // Stores the placement (the component goes when its form is destroyed) and stops watching the form.
  ~TZVFormPlacement() override;

  QWidget* Form() const { return FForm; }

  bool Magnet() const { return FMagnet; }
  void SetMagnet(bool Value) { FMagnet = Value; }
  int MagnetDistance() const { return FMagnetDistance; }
  void SetMagnetDistance(int Value);  // 1..60, other values ignored
  bool SaveSize() const { return FSaveSize; }
  void SetSaveSize(bool Value) { FSaveSize = Value; }
  QString SaveName() const { return FSaveName; }
  void SetSaveName(const QString& Value) { FSaveName = Value; }
  QString SaveKey() const { return GetSaveKey(); }
  void SetSaveKey(const QString& Value) { FSaveKey = Value; }
  bool ScreenBound() const { return FScreenBound; }
  void SetScreenBound(bool Value) { FScreenBound = Value; }
  TDefaultAutoPlacement DefaultAutoPlacement() const { return FDefaultAutoPlacement; }
  void SetDefaultAutoPlacement(TDefaultAutoPlacement Value);
  bool DefaultAutoSizing() const { return FDefaultAutoSizing; }
  void SetDefaultAutoSizing(bool Value);
  int AutoSizingHeight() const { return FAutoSizingHeight; }
  void SetAutoSizingHeight(int Value);  // 10..100, otherwise the message and the old value
  int AutoSizingWidth() const { return FAutoSizingWidth; }
  void SetAutoSizingWidth(int Value);

  // SaveKey, or the form's object name when SaveKey is empty.
  QString GetSaveKey() const;
  // The primary screen less the task bar (exclusive right and bottom).
  TRect GetWorkArea() const;

  // Call once the form is built (its designed size set), before it is first shown.
  void Loaded();
  void RestorePlacement();
  void SavePlacement();
  // The magnet applied to a proposed frame position (X, Y) of a window CX by CY.
  void PositionChanging(int& X, int& Y, int CX, int CY) const;

  // Tests stand in for the screen with a work area of their own; nullopt gives the screen back.
  static void SetTestWorkArea(std::optional<TRect> WorkArea);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ShowAutoSizingMessage();

  QWidget* FForm;
  bool FMagnet = true;
  int FMagnetDistance = 25;
  bool FSaveSize = true;
  QString FSaveName;
  QString FSaveKey;
  bool FScreenBound = false;
  TDefaultAutoPlacement FDefaultAutoPlacement = dpNone;
  bool FDefaultAutoSizing = false;
  int FAutoSizingHeight = 60;
  int FAutoSizingWidth = 60;
  bool FSnapping = false;
};
