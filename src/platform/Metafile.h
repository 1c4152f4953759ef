#pragma once
// A vector picture recorded through the program's canvas and written out as an enhanced metafile
// (EMF) or as a placeable Windows metafile (WMF with the 22-byte "Aldus" header). Both writers
// work from the canvas recording: every record carries its pen, brush and font, and the writers
// create, select and delete the matching graphics objects as they change.
#include <QByteArray>
#include <QString>

#include "platform/Canvas.h"

class TMetafile {
 public:
  // A picture of Width x Height pixels of a device with PixelsPerInch (the screen it is recorded
  // against).
  TMetafile(int Width, int Height, int PixelsPerInch);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int PixelsPerInch() const { return m_ppi; }
  // The metafile canvas: what is drawn here is what the files hold.
  TRecordingCanvas& Canvas() { return m_canvas; }
  const TRecordingCanvas& Canvas() const { return m_canvas; }

  // The EMF description: creator and title, each written with a terminating zero.
  void SetDescription(const QString& CreatedBy, const QString& Description);
  QString CreatedBy() const { return m_createdBy; }
  QString Description() const { return m_description; }

  // The enhanced metafile, complete (header to end-of-file record).
  QByteArray EmfBytes() const;
  // The placeable Windows metafile: 22-byte header (96 units per inch, the page's bounding box),
  // then the standard metafile. Coordinates are 16-bit there; points beyond that range are pulled
  // in to it.
  QByteArray PlaceableWmfBytes() const;
  // Writes the file as a placeable WMF when its extension is ".wmf" (any case), else as EMF; false
  // with Error set when it cannot be written.
  bool SaveToFile(const QString& FileName, QString* Error = nullptr) const;

  // Placeable header constants.
  static constexpr quint32 PlaceableKey = 0x9AC6CDD7u;
  static constexpr int PlaceableUnitsPerInch = 96;

 private:
  int m_width;
  int m_height;
  int m_ppi;
  QString m_createdBy;
  QString m_description;
  TRecordingCanvas m_canvas;
};
