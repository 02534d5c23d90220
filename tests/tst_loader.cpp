// loadControlsFromImage: filling every page from a file, the checks and their messages,
// and what the cascades of the edit handlers leave in the image.
#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_report.h"
#include "support/settings_files.h"
#include "support/window_fixture.h"

#include <QLocale>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The caption of the page button that shows this control (all of them, in
// brackets, unless exactly one does).
QString pageShowing(SettingsWindow& window, QWidget* control) {
  QStringList pages;
  for (const char* name : {"Command5", "Command6", "Command3", "show_egal", "Command9"}) {
    auto* button = window.findChild<QPushButton*>(QLatin1String(name));
    button->click();
    if (control->isVisibleTo(&window)) pages << button->text();
  }
  return pages.size() == 1 ? pages.first() : QStringLiteral("(%1)").arg(pages.join(QStringLiteral(", ")));
}

QString frameCaptionOf(QWidget* control) {
  auto* frame = qobject_cast<QGroupBox*>(control->parentWidget());
  return frame ? frame->title() : QStringLiteral("(no frame)");
}

// Every setting as the window shows it, read off its widgets, as lines
// "page, label : value". Chooses every preset in turn to see its gains.
QStringList windowLines(SettingsWindow& window) {
  QStringList lines;
  auto add = [&](QWidget* control, const QString& label, const QString& value) {
    lines << pageShowing(window, control) + QStringLiteral(", ") + label + QStringLiteral(" : ") + value;
  };
  auto widget = [&](const QString& name) {
    QWidget* w = window.findChild<QWidget*>(name);
    if (!w) qFatal("no widget %s", qPrintable(name));
    return w;
  };
  auto textOf = [&](const QString& name) {
    QWidget* w = widget(name);
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    return qobject_cast<QLineEdit*>(w)->text();
  };
  for (const OptionGroupInfo& info : optionGroups()) {
    for (int i = 0; i <= info.field.maxIndex; ++i) {
      auto* button =
          qobject_cast<QRadioButton*>(widget(QStringLiteral("%1_%2").arg(QLatin1String(info.name)).arg(i)));
      if (!button->isChecked()) continue;
      if (QLatin1String(info.name) == QLatin1String("Option2"))  // no caption: the row letter beside it
        add(button, button->accessibleName().section(QStringLiteral(" : "), 0, 0),
            textOf(QStringLiteral("Label9_%1").arg(i)));
      else if (QLatin1String(info.name) == QLatin1String("Option1"))  // under a heading, not in a frame
        add(button, textOf(QStringLiteral("Label3")), button->text());
      else
        add(button, frameCaptionOf(button), button->text());
    }
  }
  const std::pair<const char*, const char*> sliders[] = {
      {"VScroll2", "Label1"}, {"VScroll3", "Label15"}, {"VScroll4", "Label17"}};
  for (const auto& [slider, value] : sliders)
    add(widget(QLatin1String(slider)), frameCaptionOf(widget(QLatin1String(slider))), textOf(QLatin1String(value)));
  for (int k = 0; k < kFmSlots; ++k)
    add(widget(QStringLiteral("Text1_%1").arg(k)), textOf(QStringLiteral("Label9_%1").arg(k)),
        textOf(QStringLiteral("Text1_%1").arg(k)));
  auto* presets = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
  for (int p = 0; p < presets->count(); ++p) {
    presets->setCurrentIndex(p);
    for (int b = 0; b < kBands; ++b)
      add(widget(QStringLiteral("VScroll1_%1").arg(b)),
          presets->itemText(p) + QStringLiteral(", ") + textOf(QStringLiteral("Label%1").arg(4 + b)),
          textOf(QStringLiteral("Label2_%1").arg(b)));
  }
  lines.sort();
  return lines;
}

}  // namespace

class TestLoader : public QObject {
  Q_OBJECT

 private slots:
  void cleanFileRoundTrips_data();
  void cleanFileRoundTrips();
  void controlsShowTheFile();
  void reportShowsWhatThePagesShow_data();
  void reportShowsWhatThePagesShow();
  void reportMarksWhatTheWindowRefuses_data();
  void reportMarksWhatTheWindowRefuses();
  void badValues_data();
  void badValues();
  void fallbackKeepsTheByteWhenTheButtonStays();
  void contrast_data();
  void contrast();
  void levelCodesAreNormalisedOnlyWhenTheSliderMoves();
  void writeSwitchStaysOff();
  void failedRead_data();
  void failedRead();
  void failedReadAtStartup();
  void frequencyDisplay_data();
  void frequencyDisplay();
};

void TestLoader::cleanFileRoundTrips_data() {
  QTest::addColumn<unsigned>("seed");
  for (unsigned seed : {1u, 2u, 3u, 17u, 99u}) QTest::addRow("seed %u", seed) << seed;
}

void TestLoader::cleanFileRoundTrips() {
  // A load followed by "Ecrire ovaro" gives back every byte, known or not.
  QFETCH(unsigned, seed);
  StartedWindow w(cleanSettingsFile(seed));
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w->statusLine->text(), text::kFileLoaded);
  QVERIFY(w->writePlayerButton->isEnabled());
  w.reload(cleanSettingsFile(seed + 1000));  // and again over a window already filled
  QCOMPARE(w.platform().messages, QStringList());
  QTest::mouseClick(w->writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), cleanSettingsFile(seed + 1000));
}

void TestLoader::controlsShowTheFile() {
  const QByteArray file = cleanSettingsFile(5);
  StartedWindow w(file);
  SettingsImage image;
  image.load(file);
  for (const OptionGroupInfo& group : optionGroups())
    QCOMPARE(w->optionGroup(group.field)->selected(), image.index(group.field));
  QCOMPARE(w->general.contrastSlider->level(), *image.contrast());
  QCOMPARE(w->general.contrastValue->text(), QString::number(*image.contrast()));
  QCOMPARE(w->srs.trubassSlider->level(), *image.level(field::trubassLevel));
  QCOMPARE(w->srs.trubassValue->text(), QString::number(*image.level(field::trubassLevel)));
  QCOMPARE(w->srs.sound3dSlider->level(), *image.level(field::sound3dLevel));
  QCOMPARE(w->srs.sound3dValue->text(), QString::number(*image.level(field::sound3dLevel)));
  for (int b = 0; b < kBands; ++b) {  // "normal" is chosen in presetList
    QCOMPARE(w->equalizer.bandSliders[b]->level(), image.gain(0, b));
    QCOMPARE(w->equalizer.bandValues[b]->text(), QString::number(image.gain(0, b)));
  }
  const QString separator = QLocale::system().decimalPoint();
  for (int k = 0; k < kFmSlots; ++k) QCOMPARE(w->fm.boxes[k]->text(), formatFrequency(image.frequency(k), separator));
  for (int k = kFmSlots; k < 20; ++k) QCOMPARE(w->fm.boxes[k]->text(), QStringLiteral(" "));
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b) QCOMPARE(w->builtInGain(p, b), kBuiltInGains[p][b]);
}

void TestLoader::reportShowsWhatThePagesShow_data() {
  QTest::addColumn<QByteArray>("file");
  for (unsigned seed : {1u, 8u, 23u}) QTest::addRow("clean, seed %u", seed) << cleanSettingsFile(seed);
  QTest::newRow("all bytes 0") << QByteArray(kFileSize, '\0');
}

void TestLoader::reportShowsWhatThePagesShow() {
  // The settings report of a file the window accepts, line for line what
  // the pages show of it: same page, same label, same value.
  QFETCH(QByteArray, file);
  const SettingsReport report = reportSettings(file, fmBoxSeparator());
  QCOMPARE(report.status, 0);
  StartedWindow w(file);
  QStringList reported = report.lines();
  reported.sort();
  QCOMPARE(reported, windowLines(w.window()));
}

void TestLoader::reportMarksWhatTheWindowRefuses_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("unknownLevels");  // -1: any number
  QTest::newRow("faults on every page")
      << edited(cleanSettingsFile(9),
                {{213, 9}, {606, 6}, {615, 150}, {267, 50}, {321, 30}, {597, 0}, {598, 0}, {599, 1}})
      << 1;
  for (unsigned seed : {1u, 2u, 3u}) QTest::addRow("noise, seed %u", seed) << patternBytes(kFileSize, seed) << -1;
}

void TestLoader::reportMarksWhatTheWindowRefuses() {
  // Every message the window gives a file, on loading it and on showing each
  // preset's gains, marks a line of the report; only the unknown level code,
  // of which the window says nothing, is marked besides. The report fails the
  // file exactly when the window switches "Ecrire ovaro" off.
  QFETCH(QByteArray, file);
  QFETCH(int, unknownLevels);
  const SettingsReport report = reportSettings(file, fmBoxSeparator());
  StartedWindow w(file);
  auto* presets = w->findChild<QComboBox*>(QStringLiteral("Combo1"));
  for (int p = 0; p < presets->count(); ++p) presets->setCurrentIndex(p);
  QCOMPARE(report.status == 1, !w->findChild<QPushButton*>(QStringLiteral("enreg_ovaro"))->isEnabled());

  QStringList marks;
  for (const QString& line : report.lines())
    if (line.contains(QStringLiteral(" — "))) marks << line.section(QStringLiteral(" — "), 1);
  if (unknownLevels >= 0) QCOMPARE(marks.count(text::kUnknownLevelCode), unknownLevels);
  marks.removeAll(text::kUnknownLevelCode);
  QStringList messages = w.platform().messages;
  marks.sort();
  messages.sort();
  QCOMPARE(marks, messages);
  QVERIFY(!marks.isEmpty());
  // And "Ecrire ovaro" names them all, in the report's words.
  QCOMPARE(w->writePlayerButton->accessibleDescription(),
           text::writePlayerOffHint({text::refusedValues(report.refusedLines())}));
}

void TestLoader::badValues_data() {
  QTest::addColumn<Edits>("edits");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<Edits>("imageAfter");  // what the fallbacks leave in the image

  QTest::newRow("indice_fm 20") << Edits{{111, 20}} << QStringList{text::kFmPresetOutOfRange} << Edits{{111, 0}};
  QTest::newRow("three bad index fields, in the loader's order")
      << Edits{{606, 6}, {213, 6}, {240, 2}}
      << QStringList{text::kRepeatModeOutOfRange, text::kUsbModeOutOfRange, text::kHeadphonesOutOfRange}
      << Edits{{606, 0}, {213, 0}, {240, 0}};
  QTest::newRow("every other index field")
      << Edits{{195, 12}, {222, 5}, {258, 6}, {570, 7}, {447, 6}, {456, 6}, {588, 2}}
      << QStringList{text::kEqualizerModeOutOfRange, text::kAutoOffOutOfRange,
                     text::kBacklightOutOfRange,     text::kRecordingQualityOutOfRange,
                     text::kScrollSpeedOutOfRange,   text::kAbRecKeyOutOfRange,
                     text::kFocusOutOfRange}
      << Edits{{195, 0}, {222, 0}, {258, 0}, {570, 0}, {447, 0}, {456, 0}, {588, 0}};
  QTest::newRow("contrast 101") << Edits{{615, 101}} << QStringList{text::kContrastOutOfRange} << Edits{{615, 50}};
  // An unknown level code: the slider in the middle, no message, the write off.
  QTest::newRow("TruBass high byte 65") << Edits{{597, 1}, {598, 2}, {599, 65}} << QStringList{}
                                        << Edits{{597, 2}, {598, 0}, {599, 64}};
  QTest::newRow("3D high byte 200") << Edits{{581, 200}} << QStringList{} << Edits{{579, 2}, {580, 0}, {581, 64}};
  // A gain no slider can hold: shown at the slider's end, told, never stored.
  QTest::newRow("gain 45 in normal, band 1K")
      << Edits{{267 + 6, 45}}
      << QStringList{QStringLiteral("gain de l'égaliseur normal bande 1K en dehors de la plage (45)")}
      << Edits{{267 + 6, 45}};
  QTest::newRow("gain -100 in normal, band 16K")
      << Edits{{267 + 12, 156}}
      << QStringList{QStringLiteral("gain de l'égaliseur normal bande 16K en dehors de la plage (-100)")}
      << Edits{{267 + 12, 156}};
}

void TestLoader::badValues() {
  QFETCH(Edits, edits);
  QFETCH(QStringList, messages);
  QFETCH(Edits, imageAfter);
  // Start from a clean file whose controls stand away from every fallback.
  QByteArray clean = cleanSettingsFile(3);
  for (const IndexField& f : kIndexFields) clean[f.offset] = 1;
  SettingsImage canonical;
  canonical.load(clean);
  canonical.encodeContrast(9);
  canonical.encodeLevel(field::sound3dLevel, 9);
  canonical.encodeLevel(field::trubassLevel, 9);
  for (int b = 0; b < kBands; ++b) canonical.encodeGain(0, b, 3);
  clean = canonical.fileBytes();

  StartedWindow w(clean);
  QCOMPARE(w.platform().messages, QStringList());
  QVERIFY(w->writePlayerButton->isEnabled());
  const QByteArray bad = edited(clean, edits);
  w.reload(bad);

  QCOMPARE(w.platform().messages, messages);
  QVERIFY(!w->writePlayerButton->isEnabled());
  QCOMPARE(w->statusLine->text(), text::kFileLoaded);  // the load still runs to its end
  // Every byte is the file's, except where a fallback moved a control.
  const QByteArray expected = edited(bad, imageAfter);
  QCOMPARE(w->image().fileBytes(), expected);
  // The controls show only values within their range.
  for (int b = 0; b < kBands; ++b) {
    QVERIFY(w->equalizer.bandSliders[b]->level() >= kMinGain && w->equalizer.bandSliders[b]->level() <= kMaxGain);
    QCOMPARE(w->equalizer.bandValues[b]->text(), QString::number(w->image().gain(0, b)));
  }
  if (edits.first().first == 267 + 6) QCOMPARE(w->equalizer.bandSliders[2]->level(), kMaxGain);
  if (edits.first().first == 267 + 12) QCOMPARE(w->equalizer.bandSliders[4]->level(), kMinGain);
}

void TestLoader::fallbackKeepsTheByteWhenTheButtonStays() {
  // fmPreset 20 with button 0 already selected: nothing moves, so the byte
  // stays 20 (the write switch goes off all the same).
  QByteArray clean = cleanSettingsFile(3);
  clean[111] = 0;
  StartedWindow w(clean);
  clean[111] = 20;
  w.reload(clean);
  QCOMPARE(w.platform().messages, QStringList{text::kFmPresetOutOfRange});
  QCOMPARE(int(w->image()[111]), 20);
  QCOMPARE(w->fm.presetGroup->selected(), 0);
  QVERIFY(!w->writePlayerButton->isEnabled());
}

void TestLoader::contrast_data() {
  QTest::addColumn<int>("before");  // the slider before the load
  QTest::addColumn<int>("byte");
  QTest::addColumn<int>("slider");
  QTest::addColumn<int>("stored");
  QTest::newRow("25 gives 2") << 7 << 25 << 2 << 20;
  QTest::newRow("35 gives 4") << 7 << 35 << 4 << 40;
  QTest::newRow("100 gives 10") << 7 << 100 << 10 << 100;
  QTest::newRow("52, slider already at 5, stays 52") << 5 << 52 << 5 << 52;
  QTest::newRow("52, slider elsewhere, becomes 50") << 8 << 52 << 5 << 50;
}

void TestLoader::contrast() {
  QFETCH(int, before);
  QFETCH(int, byte);
  QFETCH(int, slider);
  QFETCH(int, stored);
  QByteArray file = cleanSettingsFile(2);
  file[615] = static_cast<char>(10 * before);
  StartedWindow w(file);
  file[615] = static_cast<char>(byte);
  w.reload(file);
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w->general.contrastSlider->level(), slider);
  QCOMPARE(w->general.contrastValue->text(), QString::number(slider));
  QCOMPARE(int(w->image()[615]), stored);
  QVERIFY(w->writePlayerButton->isEnabled());
}

void TestLoader::levelCodesAreNormalisedOnlyWhenTheSliderMoves() {
  QByteArray file = cleanSettingsFile(2);
  SettingsImage image;
  image.load(file);
  image.encodeLevel(field::trubassLevel, 5);
  image.encodeLevel(field::sound3dLevel, 2);
  StartedWindow w(image.fileBytes());
  // (0, 0, 64) is level 5 for both; only the 3D slider has to move.
  file = image.fileBytes();
  for (int offset : {579, 597}) {
    file[offset] = 0;
    file[offset + 1] = 0;
    file[offset + 2] = 64;
  }
  w.reload(file);
  QCOMPARE(w.platform().messages, QStringList());
  QVERIFY(w->writePlayerButton->isEnabled());
  QCOMPARE(w->image().fileBytes().mid(597, 3), QByteArray("\x00\x00\x40", 3));  // untouched
  QCOMPARE(w->image().fileBytes().mid(579, 3), QByteArray("\x02\x00\x40", 3));  // stored again
  QCOMPARE(w->srs.trubassValue->text(), QStringLiteral("5"));
  QCOMPARE(w->srs.sound3dValue->text(), QStringLiteral("5"));
}

void TestLoader::writeSwitchStaysOff() {
  QByteArray file = cleanSettingsFile(2);
  StartedWindow w(file);
  file[213] = 9;
  w.reload(file);
  QVERIFY(!w->writePlayerButton->isEnabled());
  w.reload(cleanSettingsFile(2));
  QCOMPARE(w.platform().messages.size(), 1);
  QCOMPARE(w->statusLine->text(), text::kFileLoaded);
  QVERIFY(!w->writePlayerButton->isEnabled());
}

void TestLoader::failedRead_data() {
  QTest::addColumn<bool>("unplugged");
  QTest::newRow("a file no settings file can be") << false;
  QTest::newRow("the player unplugged") << true;
}

void TestLoader::failedRead() {
  QFETCH(bool, unplugged);
  StartedWindow w(cleanSettingsFile(2));
  w->show();
  QTest::mouseClick(w->parametersPageButton, Qt::LeftButton);
  choose(w->parameters.repeatModeGroup->button(w->parameters.repeatModeGroup->selected() == 0 ? 1 : 0));
  const SettingsImage image = w->image();
  const int repeat = w->parameters.repeatModeGroup->selected();
  const QString status = w->statusLine->text();
  if (unplugged)
    QVERIFY(QFile::remove(w.playerPath()));
  else
    w.setPlayerBytes(cleanSettingsFile(3) + QByteArray(180, '\x07'));  // 801 bytes
  QTest::mouseClick(w->reloadButton, Qt::LeftButton);
  // Unplugged, the player's firmware is not to blame: the message says where it is not.
  const QString root = QFileInfo(w.playerPath()).path() + QStringLiteral("/");
  QCOMPARE(w.platform().messages,
           QStringList{unplugged ? text::playerNotPlugged(QDir::toNativeSeparators(root)) : text::kReadFailed});
  QVERIFY(!w->writePlayerButton->isEnabled());
  QCOMPARE(w->image(), image);  // the image, the controls and the status line are left as they were
  QCOMPARE(w->parameters.repeatModeGroup->selected(), repeat);
  QCOMPARE(w->statusLine->text(), status);
}

void TestLoader::failedReadAtStartup() {
  // An 801-byte file: the read fails, nothing is set, and the built-in gains
  // are still all zero, so "Valeurs par défaut" flattens the sliders.
  StartedWindow w(cleanSettingsFile(2) + QByteArray(180, '\x07'));
  QCOMPARE(w.platform().messages,
           (QStringList{QStringLiteral("attention 801"), text::kPlayerNotRecognised, text::kReadFailed}));
  QVERIFY(!w->writePlayerButton->isEnabled());
  QCOMPARE(w->image(), SettingsImage());
  QCOMPARE(w->statusLine->text(), QString());
  QCOMPARE(w->general.contrastSlider->level(), 5);
  w->equalizer.presetList->setCurrentIndex(3);  // "rock"
  for (int b = 0; b < kBands; ++b) w->equalizer.bandSliders[b]->setLevel(4);
  QTest::mouseClick(w->equalizer.builtInGainsButton, Qt::LeftButton);
  for (int b = 0; b < kBands; ++b) QCOMPARE(w->equalizer.bandSliders[b]->level(), 0);
}

void TestLoader::frequencyDisplay_data() {
  QTest::addColumn<int>("khz");
  QTest::addColumn<QString>("french");
  QTest::newRow("87500") << 87500 << "87,5";
  QTest::newRow("108000") << 108000 << "108,0";
  QTest::newRow("all zero") << 0 << ",0";
  QTest::newRow("500 kHz") << 500 << ",5";
  QTest::newRow("largest") << 16777215 << "16777,2";
  QTest::newRow("a half rounds up") << 87550 << "87,6";
  QTest::newRow("just under a half") << 87549 << "87,5";
  QTest::newRow("into the next MHz") << 99950 << "100,0";
  QTest::newRow("35 kHz") << 35 << ",0";
}

void TestLoader::frequencyDisplay() {
  QFETCH(int, khz);
  QFETCH(QString, french);
  QCOMPARE(formatFrequency(khz, QStringLiteral(",")), french);
  QCOMPARE(formatFrequency(khz, QStringLiteral(".")), QString(french).replace(QLatin1Char(','), QLatin1Char('.')));
  // And through the loader, with this machine's separator.
  SettingsImage image;
  image.load(cleanSettingsFile(1));
  const int at = frequencyOffset(4);
  for (int i = 0; i < 3; ++i) image[at + i] = static_cast<std::uint8_t>(khz >> (8 * i));
  StartedWindow w(image.fileBytes());
  QCOMPARE(w->fm.boxes[4]->text(), QString(french).replace(QStringLiteral(","), QLocale::system().decimalPoint()));
}

QTEST_MAIN(TestLoader)
#include "tst_loader.moc"
