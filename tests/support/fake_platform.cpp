#include "fake_platform.h"

#include "image/settings_image.h"
#include "stations/windows1252.h"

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

void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // The program leaves the player's file read-only: the test stands for the
  // player rewriting its own file, which a user other than root may not do
  // through the permission bits alone.
  if (file.exists()) file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

QByteArray windows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar c : text) {
    const int byte = toWindows1252(c.unicode());
    // A test that meant to write this character would go on with other bytes.
    if (byte < 0) qFatal("windows1252(): no Windows-1252 byte for U+%04X", unsigned(c.unicode()));
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

QByteArray patternBytes(int n, unsigned seed) {
  QRandomGenerator rng(seed);
  QByteArray bytes(n, Qt::Uninitialized);
  for (char& c : bytes) c = static_cast<char>(rng.bounded(256));
  return bytes;
}

QByteArray edited(QByteArray bytes, const Edits& edits) {
  for (const auto& [offset, byte] : edits) bytes[offset] = static_cast<char>(byte);
  return bytes;
}

QByteArray cleanSettingsFile(unsigned seed) {
  QRandomGenerator rng(seed);
  SettingsImage image;
  image.load(patternBytes(kFileSize, seed));
  for (const IndexField& f : kIndexFields) image.setIndex(f, int(rng.bounded(f.maxIndex + 1)));
  for (int k = 0; k < kFmSlots; ++k) image.encodeFrequency(k, kMinFrequencyKhz + 100 * rng.bounded(206));
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b) image.encodeGain(p, b, kMinGain + int(rng.bounded(kMaxGain - kMinGain + 1)));
  image.encodeLevel(field::sound3dLevel, int(rng.bounded(kMaxLevel + 1)));
  image.encodeLevel(field::trubassLevel, int(rng.bounded(kMaxLevel + 1)));
  image.encodeContrast(int(rng.bounded(kMaxContrast + 1)));
  return image.fileBytes();
}

QByteArray contrastingSettingsFile(int variant) {
  const bool second = variant % 2 == 1;
  SettingsImage image;
  // Index 0 in one, the last button in the other: every group has two or more.
  for (const IndexField& f : kIndexFields) image.setIndex(f, second ? f.maxIndex : 0);
  for (int k = 0; k < kFmSlots; ++k) image.encodeFrequency(k, second ? 100000 + 700 * k : 88000 + 1000 * k);
  constexpr int kGainSpan = kMaxGain - kMinGain + 1;
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b)
      image.encodeGain(p, b, kMinGain + (3 * p + 7 * b + (second ? 5 : 0)) % kGainSpan);
  image.encodeLevel(field::sound3dLevel, second ? 8 : 2);
  image.encodeLevel(field::trubassLevel, second ? 4 : 7);
  image.encodeContrast(second ? 9 : 3);
  return image.fileBytes();
}

}  // namespace ovaro::test
