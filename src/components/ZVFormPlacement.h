#pragma once
// Remembers where a window was. Carried by a form: Loaded() gives the form a default place and size
// in the screen's work area and then the bounds and maximized state stored in the ini file
// SaveName, section GetSaveKey(); destroying the form stores them again. While the form moves it is
// snapped to the work area's edges (Magnet) or kept inside it (Magnet with ScreenBound).
//
// The form's "bounds" are its frame's: the window with the decorations the window manager draws,
// so that a window placed against an edge of the work area stays inside it. The frame is known
// only once the window is shown; a placement made before that is made again when it appears.
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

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

// Where a stored window rectangle comes back, on the work area it lies mostly on (the first one,
// the primary screen's, when it lies on none): larger than that work area, it is shrunk to fit it
// from its edge; lying (almost) wholly beside or below it, or with its top above the work area's
// top + 10, it is moved back to the left or top edge, keeping its size.
TRect PlaceInWorkArea(const TRect& Stored, const std::vector<TRect>& WorkAreas);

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
  // The work areas of all screens, the primary screen's first.
  static std::vector<TRect> WorkAreas();

  // Call once the form is built (its designed size set), before it is first shown.
  void Loaded();
  void RestorePlacement();
  void SavePlacement();
  // The magnet applied to a proposed frame position (X, Y) of a window CX by CY.
  void PositionChanging(int& X, int& Y, int CX, int CY) const;

  // The frame's width on each side of the form (zero while the window system has drawn none).
  QMargins FrameMargins() const;
  // The form's frame rectangle (exclusive right and bottom), and setting it.
  TRect GetBounds() const;
  void SetBounds(const TRect& Bounds);

  // Tests stand in for the screen with a work area of their own; nullopt gives the screen back.
  static void SetTestWorkArea(std::optional<TRect> WorkArea);
  // Tests stand in for the window manager's frame; nullopt gives the window system's back.
  static void SetTestFrameMargins(std::optional<QMargins> Margins);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ShowAutoSizingMessage();
  // The placement from the designed position and size, with the frame as it is now known.
  void ApplyPlacement();
  // Places the form again when its frame has appeared since the last placement.
  void FrameChanged();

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
  // The form as designed, before the first placement: its position and client size.
  QPoint FDesignedPos;
  QSize FDesignedSize;
  // Placed before the window had a frame: waiting for it to appear.
  bool FAwaitFrame = false;
  QMargins FPlacedMargins;
  QRect FPlacedGeometry;
  // The frame of the window in its normal state, last seen.
  QMargins FNormalMargins;
};
