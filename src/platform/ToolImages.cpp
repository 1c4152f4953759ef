#include "platform/ToolImages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QToolButton>

// The resource file is compiled into this static library; make sure the linker keeps it.
static void InitImageResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(dezavu);
    return true;
  }();
  (void)done;
}

namespace {

constexpr int kSizes[] = {16, 32};

// The folders of the Tango theme, wherever the system keeps icon themes.
QString TangoFile(const QString& Name, int Size) {
  static const QStringList bases = [] {
    QStringList b;
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
      b << d + QStringLiteral("/icons/Tango");
    b << QStringLiteral("/usr/share/icons/Tango") << QStringLiteral("/usr/local/share/icons/Tango");
    b.removeDuplicates();
    return b;
  }();
  static const char* contexts[] = {"actions", "apps", "categories", "devices", "mimetypes", "places", "status"};
  for (const QString& base : bases)
    for (const char* c : contexts) {
      const QString f = QStringLiteral("%1/%2x%2/%3/%4.png").arg(base).arg(Size).arg(QLatin1String(c), Name);
      if (QFileInfo::exists(f)) return f;
    }
  return QString();
}

QPixmap Rendered(const QString& Name, int Size) {
  InitImageResources();
  const QString own = QStringLiteral(":/images/%1.svg").arg(Name);
  if (QFile::exists(own)) {
    QIcon svg(own);
    QPixmap p = svg.pixmap(Size, Size);
    if (!p.isNull()) return p;
  }
  const QString file = TangoFile(Name, Size);
  if (!file.isEmpty()) return QPixmap(file);
  return QPixmap();
}

}  // namespace

QPixmap GreyPixmap(const QPixmap& Colour) {
  QImage img = Colour.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      // A little lighter than the plain grey value, so that the colour form stands out.
      const int g = std::min(255, qGray(c) * 7 / 8 + 40);
      line[x] = qRgba(g, g, g, qAlpha(c));
    }
  }
  QPixmap grey = QPixmap::fromImage(img);
  grey.setDevicePixelRatio(Colour.devicePixelRatio());
  return grey;
}

QIcon ToolImageFromPixmap(const QPixmap& Colour) {
  QIcon icon;
  if (Colour.isNull()) return icon;
  icon.addPixmap(GreyPixmap(Colour), QIcon::Normal);
  icon.addPixmap(Colour, QIcon::Active);
  icon.addPixmap(Colour, QIcon::Selected);
  return icon;
}

QIcon ToolImage(const QString& Name) {
  // Several windows show the same pictures: render each once. Never freed: a static's destructor
  // would free the pixmaps after the application object is gone.
  static auto* cache = new QHash<QString, QIcon>;
  if (auto it = cache->constFind(Name); it != cache->constEnd()) return *it;
  QIcon& icon = (*cache)[Name];
  for (int size : kSizes) {
    const QPixmap colour = Rendered(Name, size);
    if (colour.isNull()) continue;
    icon.addPixmap(GreyPixmap(colour), QIcon::Normal);
    icon.addPixmap(colour, QIcon::Active);
    icon.addPixmap(colour, QIcon::Selected);
  }
  return icon;
}

void SetToolImage(QAction* Action, const QString& Name) {
  if (Action) Action->setIcon(ToolImage(Name));
}

void SetToolImage(QToolButton* Button, const QString& Name) {
  if (!Button) return;
  Button->setIcon(ToolImage(Name));
  Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  Button->setAutoRaise(true);
}
