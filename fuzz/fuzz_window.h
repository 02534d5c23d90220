// What both fuzz targets share: the application on the offscreen platform,
// made once per process, and the real window started on a fake platform
// whose player's file lives in memory and whose station file is read in
// pieces of a chosen size.
#pragma once

#include "editor/settings_window.h"
#include "support/fake_platform.h"

#include <QDir>

#include <memory>

namespace ovaro::fuzz {

// The QApplication of the process, on the offscreen platform, and the
// process's scratch folder (see FuzzWindow). When the command line sets no
// -max_len, adds -max_len=maxLen to it (libFuzzer reads its flags after
// LLVMFuzzerInitialize).
void startApplication(int* argc, char*** argv, int maxLen);

// Prints what broke and aborts: a fuzz finding.
[[noreturn]] void fail(const char* what, long long detail = -1);
inline void check(bool holds, const char* what, long long detail = -1) {
  if (!holds) fail(what, detail);
}

// A device that hands out at most piece bytes per read of inner (every
// byte when piece is 0).
std::unique_ptr<QIODevice> inPieces(std::unique_ptr<QIODevice> inner, qint64 piece);

class FuzzPlatform : public test::FakePlatform {
 public:
  // The player's file: read from these bytes rather than from the disk.
  QString playerPath;
  QByteArray playerBytes;
  // The station file is a real file; each read of it hands out at most this
  // many bytes (0: as many as asked), so that record ends, line ends and
  // UTF-8 sequences fall across the reader's chunk boundaries.
  qint64 stationReadPiece = 0;

  qint64 fileLength(const QString& path) override;
  FileResult readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) override;
  std::unique_ptr<QIODevice> openForReading(const QString& path) override;
};

// SettingsWindow after its start-up sequence, on a player volume and a program
// folder in the process's scratch folder. Message boxes are recorded in
// platform().messages.
class FuzzWindow {
 public:
  // playerFile starts the window (and stays on the volume for the drive
  // scan); the program folder holds no station file at start-up.
  explicit FuzzWindow(const QByteArray& playerFile);

  SettingsWindow& window() { return *form_; }
  SettingsWindow* operator->() { return form_.get(); }
  FuzzPlatform& platform() { return platform_; }
  QString stationsPath() const { return dir_.filePath(QStringLiteral("program/station_fm2.csv")); }

 private:
  QDir dir_;  // the process's scratch folder
  FuzzPlatform platform_;
  std::unique_ptr<SettingsWindow> form_;
};

// The one window of the process, started after startApplication and kept
// until the process ends.
FuzzWindow& startWindow(const QByteArray& playerFile);

}  // namespace ovaro::fuzz
