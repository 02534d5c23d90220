#include "fuzz_window.h"

#include "startup/startup.h"
#include "support/settings_files.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace ovaro::fuzz {
namespace {

// A station file whose reads stop short: at most piece bytes each.
class PieceReads : public QIODevice {
 public:
  PieceReads(std::unique_ptr<QIODevice> inner, qint64 piece) : inner_(std::move(inner)), piece_(piece) {
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return inner_->size(); }
  bool seek(qint64 pos) override { return QIODevice::seek(pos) && inner_->seek(pos); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override { return inner_->read(data, qMin(maxSize, piece_)); }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::unique_ptr<QIODevice> inner_;
  qint64 piece_;
};

// Both live as long as the process: libFuzzer ends it with exit(), after
// Qt's own statics are gone.
QApplication* application = nullptr;
FuzzWindow* processWindow = nullptr;

// The process's scratch folder, TMPDIR/ovaro-fuzz-XXXXXX: the window's player
// volume and program folder, and Qt's runtime folder when the environment
// names none (Qt would make TMPDIR/runtime-USER and leave it). The window is
// never destroyed, so the folder goes when the process ends (libFuzzer's
// exit()) or when a finding aborts it; only a sanitizer's report, which ends
// the process without either, leaves it behind.
std::string scratchFolder;

void removeScratchFolder() {
  if (scratchFolder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder, ignored);
  scratchFolder.clear();
}

void makeScratchFolder() {
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  std::string pattern = ((error ? std::filesystem::path("/tmp") : temp) / "ovaro-fuzz-XXXXXX").string();
  check(::mkdtemp(pattern.data()) != nullptr, "no scratch folder");
  scratchFolder = pattern;
  std::atexit(removeScratchFolder);
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const std::string runtime = scratchFolder + "/runtime";
    check(::mkdir(runtime.c_str(), 0700) == 0, "no runtime folder");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
  }
}

}  // namespace

std::unique_ptr<QIODevice> inPieces(std::unique_ptr<QIODevice> inner, qint64 piece) {
  if (piece <= 0) return inner;
  return std::make_unique<PieceReads>(std::move(inner), piece);
}

void startApplication(int* argc, char*** argv, int maxLen) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  makeScratchFolder();
  static int qtArgc = 1;
  static char name[] = "ovaro-fuzz";
  static char* qtArgv[] = {name, nullptr};
  application = new QApplication(qtArgc, qtArgv);

  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
  static std::string flag = "-max_len=" + std::to_string(maxLen);
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.push_back(flag.data());
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
}

void fail(const char* what, long long detail) {
  if (detail >= 0)
    std::fprintf(stderr, "fuzz finding: %s (%lld)\n", what, detail);
  else
    std::fprintf(stderr, "fuzz finding: %s\n", what);
  removeScratchFolder();
  std::abort();
}

qint64 FuzzPlatform::fileLength(const QString& path) {
  return path == playerPath ? playerBytes.size() : FakePlatform::fileLength(path);
}

FileResult FuzzPlatform::readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  if (path != playerPath) return FakePlatform::readFile(path, maxBytes, bytes);
  bytes = playerBytes.left(static_cast<qsizetype>(maxBytes));
  return FileResult::success();
}

std::unique_ptr<QIODevice> FuzzPlatform::openForReading(const QString& path) {
  std::unique_ptr<QIODevice> device = FakePlatform::openForReading(path);
  return device ? inPieces(std::move(device), stationReadPiece) : nullptr;
}

FuzzWindow& startWindow(const QByteArray& playerFile) {
  check(application != nullptr && processWindow == nullptr, "startWindow before startApplication, or twice");
  processWindow = new FuzzWindow(playerFile);
  return *processWindow;
}

FuzzWindow::FuzzWindow(const QByteArray& playerFile) : dir_(QString::fromStdString(scratchFolder)) {
  check(!scratchFolder.empty(), "no scratch folder");
  QDir().mkpath(dir_.filePath(QStringLiteral("program")));
  platform_.setProgramFolder(dir_.filePath(QStringLiteral("program")));
  // The drive scan looks for a real file; every later read of it gets playerBytes.
  platform_.playerPath = dir_.filePath(QStringLiteral("player/settings.dat"));
  platform_.playerBytes = playerFile;
  test::writeBytes(platform_.playerPath, playerFile);
  platform_.addVolume(dir_.filePath(QStringLiteral("player")));
  // The player's file, held open as the window reads it, gives those bytes too.
  platform_.readOverride = [this](const QString& path, qint64 maxBytes, QByteArray& bytes,
                                  const test::FakePlatform::RealRead& real) {
    if (path != platform_.playerPath) return real(maxBytes, bytes);
    bytes = platform_.playerBytes.left(static_cast<qsizetype>(maxBytes));
    return FileResult::success();
  };
  form_ = std::make_unique<SettingsWindow>(platform_);
  check(runStartup(*form_), "the window did not start");
  check(form_->player().filePath() == platform_.playerPath, "start-up found another player's file");
}

}  // namespace ovaro::fuzz
