// The real platform: Qt and the operating system.
#pragma once

#include "platform.h"

#include <QPointer>
#include <QWidget>

namespace ovaro {

class SystemPlatform : public Platform {
 public:
  // programFolder: where the program is; by default the folder of its executable.
  explicit SystemPlatform(QString programFolder = {});

  QList<Volume> volumes() override;
  QStringList settingsFiles(const QString& folder) override;

  qint64 fileLength(const QString& path) override;
  FileResult readFile(const QString& path, qint64 maxBytes, QByteArray& bytes) override;
  FileResult replaceFile(const QString& path, const QByteArray& bytes) override;
  std::unique_ptr<QIODevice> openForReading(const QString& path) override;
  std::unique_ptr<HeldFile> openFile(const QString& path, FileResult& failure) override;
  FileResult createFile(const QString& path, const QByteArray& bytes) override;
  FileResult removeFile(const QString& path) override;
  QStringList fileNames(const QString& folder) override;
  void watchVolumes(std::function<void()> changed) override;

  QString preference(const QString& key) override;
  void setPreference(const QString& key, const QString& value) override;
  FileResult makeFolder(const QString& folder) override;
  QString backupFolder() override;
  QString stationFolder() override;
  QString historyFolder() override;
  QRect screenArea() override;
  void message(const QString& text) override;
  using Platform::ask;
  int ask(const QString& text, const QStringList& answers, int defaultAnswer) override;
  void warn(const QString& text) override;
  void setDialogParent(QWidget* window) override { dialogParent_ = window; }
  void quit() override;

 private:
  bool installed() const;
  // The station directory's folder of an installed program, the user's own aside.
  QString installedStationFolder() const;
  // Whether path is a regular file that can be opened for reading, a link
  // followed; why not. Implemented with the system's file calls.
  FileResult checkReadable(const QString& path);
  QWidget* shownDialogParent() const;
  QString programFolder_;
  QPointer<QWidget> dialogParent_;
  std::unique_ptr<QObject> volumeWatch_;  // what tells of volumes coming and going
};

}  // namespace ovaro
