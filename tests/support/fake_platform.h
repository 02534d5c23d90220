// The platform for tests: the real file services on temporary folders, with
// the drive list, the program's folder and the screen set by the test, message
// boxes and the lines for standard error recorded instead of shown, and
// "program ended" kept as a flag.
#pragma once

#include "platform/system_platform.h"

#include <QHash>
#include <QTemporaryDir>

#include <functional>

namespace ovaro::test {

class FakePlatform : public SystemPlatform {
 public:
  // The drive list; when no volume was added, the machine's real mounts.
  void addVolume(const QString& root, const QString& currentFolder = {}, const QString& label = {});
  QList<Volume> volumes() override;

  // The backup and the station directory both beside the program, here.
  QString backupFolder() override { return programFolder_; }
  QString stationFolder() override { return programFolder_; }
  void setProgramFolder(const QString& folder) { programFolder_ = withTrailingSlash(folder); }
  // The history of the player's file: a folder in a temporary folder of the
  // platform's own, never the user's, unless the test names another.
  QString historyFolder() override {
    return historyFolder_.isEmpty() ? withTrailingSlash(historyScratch_.path()) + QStringLiteral("history/")
                                    : historyFolder_;
  }
  void setHistoryFolder(const QString& folder) { historyFolder_ = withTrailingSlash(folder); }

  QRect screenArea() override { return screen_; }
  void setScreenArea(const QRect& area) { screen_ = area; }
  void setScreenSize(QSize size) { screen_ = QRect(QPoint(0, 0), size); }  // a screen without panels

  void message(const QString& text) override;
  // Answers from answerQueue, first in first out; unqueuedAnswer when it is empty.
  using SystemPlatform::ask;
  int ask(const QString& text, const QStringList& answers, int defaultAnswer) override;
  void quit() override { quitRequested = true; }
  // Kept in warnings rather than written on standard error.
  void warn(const QString& text) override { warnings << text; }

  std::unique_ptr<QIODevice> openForReading(const QString& path) override;
  // The real file, with what the test gives its volume (below), at a
  // volume's root when it is directly in the root of a volume added, and
  // every write and attribute change through it recorded or overridden as
  // below. Its volume's watch also tells of the volume removed by the test.
  std::unique_ptr<HeldFile> openFile(const QString& path, FileResult& failure) override;
  // The serial of the volume whose root is root: its files have it; with
  // none, they have no serial at all, as on a file system that keeps none
  // (every Windows volume has one of its own).
  void setSerial(const QString& root, std::optional<quint32> serial) { serials_[withTrailingSlash(root)] = serial; }
  void clearSerial(const QString& root) { serials_.remove(withTrailingSlash(root)); }
  // What the system tells of the volume's device, and its size.
  void setMedium(const QString& root, const QString& medium, qint64 size = 0) {
    media_[withTrailingSlash(root)] = {medium, size};
  }
  // Volumes whose watch the system does not give (as where inotify is out of watches).
  bool noVolumeWatch = false;

  // The owner's choices, kept in memory: a window made later on the same
  // platform finds them, as the next run does.
  QString preference(const QString& key) override { return preferences_.value(key); }
  void setPreference(const QString& key, const QString& value) override { preferences_[key] = value; }

  // Volumes come and go when the test says so: volumesChanged() tells the
  // window; with watchRealMounts, so does the machine's mount table.
  void watchVolumes(std::function<void()> changed) override {
    volumesChanged_ = changed;
    if (watchRealMounts) SystemPlatform::watchVolumes(std::move(changed));
  }
  bool watchRealMounts = false;
  void volumesChanged() {
    if (volumesChanged_) volumesChanged_();
  }
  bool watchingVolumes() const { return bool(volumesChanged_); }
  // The volume goes: its folder stays (the test moves it away), but every
  // watch on it has seen it unmounted.
  void removeVolume(const QString& root);
  int removals(const QString& root) const { return removals_.value(withTrailingSlash(root)); }

  QStringList messages;        // every message box, in order
  QStringList questions;       // every question, in order
  QStringList offeredAnswers;  // the answers of the last question
  int offeredDefault = -1;     // the index of its default answer (Enter)
  QStringList warnings;        // every line for standard error, in order
  QList<int> answerQueue;
  // By default the second answer: for the question of the write commands,
  // to write without the boxes not validated, as they did before asking.
  int unqueuedAnswer = 1;
  bool quitRequested = false;
  QList<int> attributeCalls;  // every HeldFile::setAttributes, in order
  int textFilesOpened = 0;    // openForReading calls that opened a file
  int textFilesOpen = 0;      // of those, still open now
  int mostTextFilesOpen = 0;  // the most ever open at once
  int textReadDelayMs = 0;    // each read of a text file takes at least this long
  // Runs when a message box would be shown (to act while it is "open").
  std::function<void(const QString&)> onMessage;
  // Runs when a question would be asked, before it is answered.
  std::function<void(const QString&)> onQuestion;
  // When set, replaces every HeldFile::write; realWrite does the real one.
  using RealWrite = std::function<FileResult(const QByteArray&)>;
  std::function<FileResult(const QByteArray& bytes, const RealWrite& realWrite)> writeOverride;
  // When set, replaces every HeldFile::read of the file at path; realRead does the real one.
  using RealRead = std::function<FileResult(qint64 maxBytes, QByteArray& bytes)>;
  std::function<FileResult(const QString& path, qint64 maxBytes, QByteArray& bytes, const RealRead& realRead)>
      readOverride;
  // When set, replaces every HeldFile::setAttributes (still recorded in attributeCalls).
  using RealAttributes = std::function<FileResult(int)>;
  std::function<FileResult(int attributes, const RealAttributes& realSet)> attributesOverride;

 private:
  QList<Volume> volumes_;
  QHash<QString, std::optional<quint32>> serials_;
  QHash<QString, QPair<QString, qint64>> media_;
  QHash<QString, int> removals_;
  QHash<QString, QString> preferences_;
  std::function<void()> volumesChanged_;
  QString programFolder_ = QStringLiteral("/nonexistent-program-folder/");
  QTemporaryDir historyScratch_;
  QString historyFolder_;
  QRect screen_{0, 0, 1024, 768};
};

}  // namespace ovaro::test
