// The loader: loadControlsFromImage on a started window, per call, two files taking turns
// so that every control changes and every edit handler runs at each call.
#include "bench.h"
#include "messages.h"

#include "editor/settings_window.h"
#include "startup/startup.h"
#include "support/settings_files.h"
#include "support/window_access.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

namespace ovaro::bench {

void benchLoader(const Sizes& sizes, Report& report) {
  report.heading(
      QStringLiteral("Loader: loadControlsFromImage with all its cascades on a %1-byte file").arg(kFileSize));
  QTemporaryDir scratch;
  const QString program = scratch.filePath(QStringLiteral("program"));
  QDir().mkpath(program);
  const QString files[2] = {scratch.filePath(QStringLiteral("player/settings.dat")),
                            scratch.filePath(QStringLiteral("other/settings.dat"))};
  const QByteArray contents[2] = {test::contrastingSettingsFile(0), test::contrastingSettingsFile(1)};
  for (int i = 0; i < 2; ++i) test::writeBytes(files[i], contents[i]);

  test::FakePlatform platform;
  platform.setProgramFolder(program);
  platform.addVolume(scratch.filePath(QStringLiteral("player")));
  SettingsWindow window(platform);
  if (!runStartup(window)) return report.fail(QStringLiteral("the window did not start"));
  window.show();
  QCoreApplication::processEvents();

  // "lire ovaro" on a shown window: between two timed calls the window
  // repaints what changed, untimed. For reference, the read of the file into
  // an image, alone.
  SettingsImage image;
  Storage storage(platform, image);
  QList<double> calls, reads;
  const int warmUp = sizes.smoke ? 2 : 20;
  for (int i = 0; i < warmUp + sizes.loaderCalls; ++i) {
    const QString& file = files[i % 2];
    test::writeBytes(window.player().filePath(), contents[i % 2]);
    const double call = millisecondsOf([&] { window.loadControlsFromImage(); });
    QCoreApplication::processEvents();
    const double read = millisecondsOf([&] { storage.readImage(file); });
    if (i < warmUp) continue;
    calls << call;
    reads << read;
  }
  const int lastFile = (warmUp + sizes.loaderCalls - 1) % 2;

  // One more load, of the other file, counting the change signals the edit
  // handlers hang on: each control must have changed.
  QList<QObject*> silent;
  {
    QList<QMetaObject::Connection> counters;
    QHash<QObject*, int> changes;
    auto count = [&](auto* control, auto signal) {
      changes[control] = 0;
      counters << QObject::connect(control, signal, [&changes, control] { ++changes[control]; });
    };
    for (QLineEdit* box : window.fm.boxes) {
      if (box->isEnabled()) count(box, &QLineEdit::textChanged);
    }
    for (OptionArray* group :
         {window.equalizer.activeModeGroup, window.fm.presetGroup, window.parameters.repeatModeGroup,
          window.parameters.recordingQualityGroup, window.parameters.scrollSpeedGroup, window.parameters.autoOffGroup,
          window.parameters.backlightGroup, window.parameters.usbModeGroup, window.srs.headphonesGroup,
          window.srs.focusGroup, window.general.abRecGroup})
      count(group, &OptionArray::chosen);
    for (LevelScrollBar* slider : window.equalizer.bandSliders) count(slider, &LevelScrollBar::levelChanged);
    for (LevelScrollBar* slider : {window.general.contrastSlider, window.srs.trubassSlider, window.srs.sound3dSlider})
      count(slider, &LevelScrollBar::levelChanged);
    test::writeBytes(window.player().filePath(), contents[1 - lastFile]);
    window.loadControlsFromImage();
    for (const QMetaObject::Connection& c : counters) QObject::disconnect(c);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
      if (it.value() == 0) silent << it.key();
  }
  if (!silent.isEmpty())
    report.fail(QStringLiteral("%1 controls did not change between the two files").arg(silent.size()));
  if (!platform.messages.isEmpty())
    report.fail(QStringLiteral("the loader showed messages: ") + platform.messages.join(QStringLiteral(" | ")));
  if (window.image().fileBytes() != contents[1 - lastFile] || window.statusLine->text() != text::kFileLoaded ||
      !window.writePlayerButton->isEnabled())
    report.fail(QStringLiteral("the last load did not leave the file's settings in the window"));
  report.add({QStringLiteral("fin_init, per call"),
              median(calls),
              QStringLiteral("ms"),
              median(reads),
              QStringLiteral("Storage::readImage alone (the file read, no control set)"),
              {},
              2.0,
              sizes.loaderCalls});
}

}  // namespace ovaro::bench
