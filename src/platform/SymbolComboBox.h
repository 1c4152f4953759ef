#pragma once
// A drop-down list whose item k shows image k of a horizontal bitmap strip beside its text.
#include <QComboBox>
#include <QPixmap>

class TSymbolComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TSymbolComboBox(QWidget* AOwner = nullptr);

  // Cuts Strip into images ImageWidth pixels wide (the strip's height tall); the items take them in
  // order, items beyond the strip show none.
  void SetImages(const QPixmap& Strip, int ImageWidth);
  int ImageCount() const { return static_cast<int>(FImages.size()); }
  QPixmap Image(int Index) const;
  // Adds an item showing the next image.
  void AddItem(const QString& Text);

 private:
  void ApplyImages();
  std::vector<QPixmap> FImages;
};
