#include "system_platform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStorageInfo>

#include <cstdlib>

namespace ovaro {

QStringList SystemPlatform::settingsFiles(const QString& folder) {
  // Without QDir::CaseSensitive the name filter ignores case: a FAT volume
  // mounted on Linux may show the file as SETTINGS.DAT. QDir::System brings in
  // hidden-system files on Windows and FIFOs, sockets and devices on Unix; the
  // reads refuse those later.
  QDir dir(folder);
  const QStringList names = dir.entryList({QStringLiteral("settings.dat")},
                                          QDir::Files | QDir::Hidden | QDir::System);
  QStringList paths;
  for (const QString& name : names) paths << withTrailingSlash(folder) + name;
  return paths;
}

QString SystemPlatform::programFolder() {
  return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QSize SystemPlatform::screenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize();
}

void SystemPlatform::message(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Paramètrage ovaro"), text, QMessageBox::Ok);
  box.exec();
}

void SystemPlatform::quit() { std::exit(0); }

}  // namespace ovaro
