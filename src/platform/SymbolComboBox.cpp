/*
 * Cuts a bitmap strip into equal images and gives item k image k as its icon, both when images are
 * set and when items are added.
 */
#include "platform/SymbolComboBox.h"

TSymbolComboBox::TSymbolComboBox(QWidget* AOwner) : QComboBox(AOwner) {}

void TSymbolComboBox::SetImages(const QPixmap& Strip, int ImageWidth) {
  FImages.clear();
  // Only whole images are cut: a 50-pixel strip at width 16 yields three, its last 2 pixels
  // unused.
  if (ImageWidth > 0)
    for (int x = 0; x + ImageWidth <= Strip.width(); x += ImageWidth)
      FImages.push_back(Strip.copy(x, 0, ImageWidth, Strip.height()));
  if (!FImages.empty()) setIconSize(FImages.front().size());
  ApplyImages();
}

QPixmap TSymbolComboBox::Image(int Index) const {
  return Index >= 0 && Index < ImageCount() ? FImages[static_cast<size_t>(Index)] : QPixmap();
}

void TSymbolComboBox::AddItem(const QString& Text) {
  // The index the new item will get.
  const int k = count();
  addItem(Text);
  if (k < ImageCount()) setItemIcon(k, QIcon(FImages[static_cast<size_t>(k)]));
}

void TSymbolComboBox::ApplyImages() {
  // Items past the strip get an empty icon, clearing one left from an earlier strip.
  for (int k = 0; k < count(); ++k) setItemIcon(k, k < ImageCount() ? QIcon(FImages[static_cast<size_t>(k)]) : QIcon());
}
