#include "fake_platform.h"

#include "image/settings_image.h"
#include "stations/windows1252.h"
#include "support/settings_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

namespace ovaro::test {
namespace {

// A file whose every read takes a while, as on a slow medium.
class SlowFile : public QIODevice {
 public:
  SlowFile(std::unique_ptr<QIODevice> inner, int delayMs) : inner_(std::move(inner)), delayMs_(delayMs) {
    QIODevice::open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return inner_->size(); }
  bool seek(qint64 pos) override { return QIODevice::seek(pos) && inner_->seek(pos); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    QThread::msleep(static_cast<unsigned long>(delayMs_));
    return inner_->read(data, maxSize);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::unique_ptr<QIODevice> inner_;
  int delayMs_;
};

// A watch that also sees the volume removed by the test.
class RecordedWatch : public VolumeWatch {
 public:
  RecordedWatch(std::unique_ptr<VolumeWatch> inner, const FakePlatform& platform, QString root)
      : inner_(std::move(inner)), platform_(platform), root_(std::move(root)), removals_(platform.removals(root_)) {}
  bool unmounted() override { return platform_.removals(root_) != removals_ || inner_->unmounted(); }

 private:
  std::unique_ptr<VolumeWatch> inner_;
  const FakePlatform& platform_;
  QString root_;
  int removals_;
};

// The real open file, seen through the test's eyes.
class RecordedFile : public HeldFile {
 public:
  // identity: the real one, with what the test gave its volume; root: the
  // root of the test's volume it is on, if any.
  RecordedFile(std::unique_ptr<HeldFile> inner, FakePlatform& platform, const FileIdentity& identity, QString path,
               QString root)
      : inner_(std::move(inner)),
        platform_(platform),
        identity_(identity),
        path_(std::move(path)),
        root_(std::move(root)) {}
  const FileIdentity& identity() const override { return identity_; }
  bool unlinked() override { return inner_->unlinked(); }
  std::unique_ptr<VolumeWatch> watchVolume() override {
    // None where the system gives none (Windows), or where the test says so.
    std::unique_ptr<VolumeWatch> real = inner_->watchVolume();
    if (!real || platform_.noVolumeWatch) return nullptr;
    return std::make_unique<RecordedWatch>(std::move(real), platform_, root_);
  }
  FileResult read(qint64 maxBytes, QByteArray& bytes) override {
    const FakePlatform::RealRead real = [this](qint64 most, QByteArray& out) { return inner_->read(most, out); };
    return platform_.readOverride ? platform_.readOverride(path_, maxBytes, bytes, real) : real(maxBytes, bytes);
  }
  FileResult setAttributes(int attributes) override {
    platform_.attributeCalls << attributes;
    const FakePlatform::RealAttributes real = [this](int a) { return inner_->setAttributes(a); };
    return platform_.attributesOverride ? platform_.attributesOverride(attributes, real) : real(attributes);
  }
  FileResult write(const QByteArray& bytes) override {
    const FakePlatform::RealWrite real = [this](const QByteArray& b) { return inner_->write(b); };
    return platform_.writeOverride ? platform_.writeOverride(bytes, real) : real(bytes);
  }

 private:
  std::unique_ptr<HeldFile> inner_;
  FakePlatform& platform_;
  FileIdentity identity_;
  QString path_;
  QString root_;
};

}  // namespace

void FakePlatform::removeVolume(const QString& root) {
  const QString r = withTrailingSlash(root);
  volumes_.removeIf([&r](const Volume& v) { return v.root == r; });
  ++removals_[r];
}

std::unique_ptr<HeldFile> FakePlatform::openFile(const QString& path, FileResult& failure) {
  std::unique_ptr<HeldFile> file = SystemPlatform::openFile(path, failure);
  if (!file) return nullptr;
  FileIdentity identity = file->identity();
  const QString folder = withTrailingSlash(QFileInfo(path).path());
  QString root;
  for (const Volume& volume : volumes_)
    if (path.startsWith(volume.root)) root = volume.root;
  for (auto it = serials_.cbegin(); it != serials_.cend(); ++it)
    if (path.startsWith(it.key())) identity.volume.serial = it.value();
  for (auto it = media_.cbegin(); it != media_.cend(); ++it)
    if (path.startsWith(it.key())) {
      identity.volume.medium = it.value().first;
      identity.volume.size = it.value().second;
    }
  // The test's volumes are folders: a file directly in one's root is at the volume's root.
  if (!volumes_.isEmpty()) identity.atVolumeRoot = !identity.mountedOver && folder == root;
  return std::make_unique<RecordedFile>(std::move(file), *this, identity, path, root);
}

void FakePlatform::addVolume(const QString& root, const QString& currentFolder, const QString& label) {
  const QString r = withTrailingSlash(root);
  volumes_.append({r, currentFolder.isEmpty() ? r : withTrailingSlash(currentFolder), label});
}

QList<Volume> FakePlatform::volumes() { return volumes_.isEmpty() ? SystemPlatform::volumes() : volumes_; }

void FakePlatform::message(const QString& text) {
  messages << text;
  if (onMessage) onMessage(text);
}

int FakePlatform::ask(const QString& text, const QStringList& answers, int defaultAnswer) {
  questions << text;
  offeredAnswers = answers;
  offeredDefault = defaultAnswer;
  if (onQuestion) onQuestion(text);
  return answerQueue.isEmpty() ? unqueuedAnswer : answerQueue.takeFirst();
}

std::unique_ptr<QIODevice> FakePlatform::openForReading(const QString& path) {
  std::unique_ptr<QIODevice> device = SystemPlatform::openForReading(path);
  if (device && textReadDelayMs > 0) device = std::make_unique<SlowFile>(std::move(device), textReadDelayMs);
  if (device) {
    ++textFilesOpened;
    mostTextFilesOpen = qMax(mostTextFilesOpen, ++textFilesOpen);
    QObject::connect(device.get(), &QObject::destroyed, [this] { --textFilesOpen; });
  }
  return device;
}

}  // namespace ovaro::test
