/*
 * Gives the desktop the program's name, version and an icon drawn from a built-in SVG at eight
 * square sizes.
 */
#include "ui/application_identity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

void SetApplicationIdentity(const char* version) {
  QCoreApplication::setApplicationName(QStringLiteral("quor"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(version));
  QGuiApplication::setDesktopFileName(QStringLiteral("quor"));
}

QIcon QuorIcon() {
  // Drawn here rather than left to Qt's SVG icon plug-in, which a machine
  // may lack.
  QSvgRenderer renderer(QStringLiteral(":/quor/quor.svg"));
  if (!renderer.isValid()) return {};
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before the picture is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
