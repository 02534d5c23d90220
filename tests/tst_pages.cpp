// The edit controls of the general, parameter, sound and equalizer pages,
// used as a user uses them.
#include "messages.h"
#include "support/settings_files.h"
#include "support/window_fixture.h"

#include <QLineEdit>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The bytes are copied out of the image, so a result kept from before an edit still holds the old
// values. mid() cuts the range at the end of the array, so a range running past the end gives
// fewer bytes than count.
QByteArray bytesAt(const SettingsWindow& window, int offset, int count) {
  return window.image().fileBytes().mid(offset, count);
}

// Compares position by position and returns the offsets in rising order. The loop runs over the
// size of before and uses the same index in after, so both must have the same length, as two
// snapshots of one window's image do.
QList<int> changedOffsets(const QByteArray& before, const QByteArray& after) {
  QList<int> changed;
  for (int i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed << i;
  return changed;
}

// Moves a level slider to a value with the keyboard (Up goes up).
void slideTo(LevelScrollBar* slider, int level) {
  slider->setFocus();
  while (slider->level() < level) QTest::keyClick(slider, Qt::Key_Up);
  while (slider->level() > level) QTest::keyClick(slider, Qt::Key_Down);
}

// A window on a file with every index field 0, level sliders and contrast at
// 3, and the "normal" and "jazz" presets flat at 1.
QByteArray neutralFile() {
  SettingsImage image;
  image.load(cleanSettingsFile(6));
  for (const IndexField& f : kIndexFields) image.setIndex(f, 0);
  image.encodeContrast(3);
  image.encodeLevel(field::sound3dLevel, 3);
  image.encodeLevel(field::trubassLevel, 3);
  // Presets 0 and 1 must hold equal gains, because presetChoice switches between them and expects
  // no slider to move. The gain is 1 and not 0 so that flattening "jazz" has something to change.
  for (int p : {0, 1})
    for (int b = 0; b < kBands; ++b) image.encodeGain(p, b, 1);
  return image.fileBytes();
}

}  // namespace

// Drives the window's widgets with clicks and keys, then checks three things: what the controls
// show, which bytes of the image changed, and what the status line says. Qt Test calls init()
// before each test run, and for a slot with a matching _data function it runs the slot once per
// row, so no row sees another's edits. The tests open the page that holds a control before they
// work it by mouse or keyboard.
class TestPages : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void optionGroups_data();
  void optionGroups();
  void levelSliders_data();
  void levelSliders();
  void draggingRunsNothingUntilRelease();
  void bandEdits_data();
  void bandEdits();
  void builtInAndFlatButtons();
  void presetChoice();
  void activeModeAndPresetAreSeparate();
  void valueLabelClick();
  void typedTextNamingNoPreset_data();
  void typedTextNamingNoPreset();

 private:
  // Holds the window of the current run. init() replaces it each time, and the last one goes with
  // the test object, while the application object still exists.
  std::unique_ptr<StartedWindow> w_;
};

void TestPages::init() {
  // The new window is built before the old one is destroyed, because the assignment happens only
  // once make_unique has returned.
  w_ = std::make_unique<StartedWindow>(neutralFile());
  w_->window().show();
  // Clicks and keyboard focus need a window that is really on screen, so no test starts before it
  // is exposed.
  QVERIFY(QTest::qWaitForWindowExposed(&w_->window()));
}

// Page and group are object names, looked up with findChild, while the row names are captions. The
// last column says whether the choice puts the unsaved warning on the status line; "Aigües" is the
// one row here where the line keeps the text of the load.
void TestPages::optionGroups_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("group");
  QTest::addColumn<int>("button");
  QTest::addColumn<int>("offset");
  QTest::addColumn<bool>("warns");
  QTest::newRow("Répéter tout") << "Command3"
                                << "Option3" << 2 << 213 << true;
  QTest::newRow("48 Khz") << "Command3"
                          << "Option4" << 6 << 570 << true;
  QTest::newRow("X 8") << "Command3"
                       << "Option5" << 5 << 447 << true;
  QTest::newRow("10 mn") << "Command3"
                         << "Option6" << 4 << 222 << true;
  QTest::newRow("Aucun éclairage") << "Command3"
                                   << "Option7" << 5 << 258 << true;
  QTest::newRow("Clef USB +charge") << "Command3"
                                    << "Option8" << 1 << 240 << true;
  QTest::newRow("avance 6 secondes") << "Command5"
                                     << "Option11" << 5 << 456 << true;
  QTest::newRow("Grandes enceintes") << "Command9"
                                     << "Option9" << 5 << 606 << true;
  QTest::newRow("Aigües") << "Command9"
                          << "Option10" << 1 << 588 << false;
  QTest::newRow("Auto") << "show_egal"
                        << "Option1" << 11 << 195 << true;
}

void TestPages::optionGroups() {
  QFETCH(QString, page);
  QFETCH(QString, group);
  QFETCH(int, button);
  QFETCH(int, offset);
  QFETCH(bool, warns);
  SettingsWindow& window = w_->window();
  // The radio buttons of a page can only be clicked while that page is shown, so its button is
  // pressed first.
  QTest::mouseClick(window.findChild<QPushButton*>(page), Qt::LeftButton);
  const QByteArray before = window.image().fileBytes();
  OptionArray* array = window.findChild<OptionArray*>(group);
  choose(array->button(button));
  QCOMPARE(array->selected(), button);
  QCOMPARE(int(window.image()[offset]), button);
  // Comparing the whole image proves that the choice writes its own byte and no other. For "48
  // Khz", byte 570 goes from 0 to 6 and the list must be exactly {570}.
  QCOMPARE(changedOffsets(before, window.image().fileBytes()), QList<int>{offset});
  QCOMPARE(window.statusLine->text(), warns ? text::kUnsavedWarning : text::kFileLoaded);
  // And back to the first button: the byte follows.
  choose(array->button(0));
  QCOMPARE(int(window.image()[offset]), 0);
}

// Contrast is kept in one byte as ten times the level, so level 7 is stored as 70. TruBass and 3D
// take three bytes each and share one code: level 10 is 254, 255, 127 at offset 597 as well as at
// 579. Moving either of those two leaves the status line alone.
void TestPages::levelSliders_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("slider");
  QTest::addColumn<QString>("label");
  QTest::addColumn<int>("level");
  QTest::addColumn<int>("offset");
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<bool>("warns");
  QTest::newRow("contrast 7") << "Command5"
                              << "VScroll2"
                              << "Label1" << 7 << 615 << QByteArray(1, char(70)) << true;
  QTest::newRow("contrast 0") << "Command5"
                              << "VScroll2"
                              << "Label1" << 0 << 615 << QByteArray(1, char(0)) << true;
  QTest::newRow("contrast 10") << "Command5"
                               << "VScroll2"
                               << "Label1" << 10 << 615 << QByteArray(1, char(100)) << true;
  QTest::newRow("TruBass 0") << "Command9"
                             << "VScroll3"
                             << "Label15" << 0 << 597 << bytesOf({6, 0, 0}) << false;
  QTest::newRow("TruBass 5") << "Command9"
                             << "VScroll3"
                             << "Label15" << 5 << 597 << bytesOf({2, 0, 64}) << false;
  QTest::newRow("TruBass 10") << "Command9"
                              << "VScroll3"
                              << "Label15" << 10 << 597 << bytesOf({254, 255, 127}) << false;
  QTest::newRow("3D 10") << "Command9"
                         << "VScroll4"
                         << "Label17" << 10 << 579 << bytesOf({254, 255, 127}) << false;
  QTest::newRow("3D 1") << "Command9"
                        << "VScroll4"
                        << "Label17" << 1 << 579 << bytesOf({210, 204, 12}) << false;
}

void TestPages::levelSliders() {
  QFETCH(QString, page);
  QFETCH(QString, slider);
  QFETCH(QString, label);
  QFETCH(int, level);
  QFETCH(int, offset);
  QFETCH(QByteArray, stored);
  QFETCH(bool, warns);
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.findChild<QPushButton*>(page), Qt::LeftButton);
  const QByteArray before = window.image().fileBytes();
  slideTo(window.findChild<LevelScrollBar*>(slider), level);
  QCOMPARE(window.findChild<QLabel*>(label)->text(), QString::number(level));
  QCOMPARE(bytesAt(window, offset, stored.size()), stored);
  // A range is checked here, not an exact list, since a new level need not change each of its
  // three bytes.
  for (int changed : changedOffsets(before, window.image().fileBytes()))
    QVERIFY(changed >= offset && changed < offset + stored.size());
  QCOMPARE(window.statusLine->text(), warns ? text::kUnsavedWarning : text::kFileLoaded);
}

// While the thumb is held, only the slider's position moves, not its value, so the edit handler
// does not run. Letting go commits the last position, and the 9 passed on the way is never stored.
void TestPages::draggingRunsNothingUntilRelease() {
  SettingsWindow& window = w_->window();
  const QByteArray before = window.image().fileBytes();
  window.general.contrastSlider->setSliderDown(true);  // the thumb is being dragged
  // Positions are the level with its sign turned round: -9 stands for level 9 and -8 for level 8.
  window.general.contrastSlider->setSliderPosition(-9);
  window.general.contrastSlider->setSliderPosition(-8);
  QCOMPARE(window.image().fileBytes(), before);
  QCOMPARE(window.general.contrastValue->text(), QStringLiteral("3"));
  window.general.contrastSlider->setSliderDown(false);  // released at 8
  QCOMPARE(int(window.image()[615]), 80);
  QCOMPARE(window.general.contrastValue->text(), QStringLiteral("8"));
}

// A gain is stored in three bytes, lowest first, with negative values in two's complement: -12
// gives 256 - 12 = 244 in the first byte and 255 in the other two. The rows cover both ends of the
// slider, zero, and the step just below it.
void TestPages::bandEdits_data() {
  QTest::addColumn<int>("gain");
  QTest::addColumn<QByteArray>("stored");
  QTest::newRow("bottom -12") << -12 << bytesOf({244, 255, 255});
  QTest::newRow("0") << 0 << bytesOf({0, 0, 0});
  QTest::newRow("top 20") << 20 << bytesOf({20, 0, 0});
  QTest::newRow("-1") << -1 << bytesOf({255, 255, 255});
}

void TestPages::bandEdits() {
  QFETCH(int, gain);
  QFETCH(QByteArray, stored);
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.equalizerPageButton, Qt::LeftButton);
  window.equalizer.presetList->setCurrentIndex(4);  // "classique"
  // Taken after the preset is chosen, so that the comparison below sees the slider's edits only.
  const QByteArray before = window.image().fileBytes();
  slideTo(window.equalizer.bandSliders[3], gain);
  QCOMPARE(window.equalizer.bandValues[3]->text(), QString::number(gain));
  QCOMPARE(bytesAt(window, gainOffset(4, 3), 3), stored);
  for (int changed : changedOffsets(before, window.image().fileBytes()))
    QVERIFY(changed >= gainOffset(4, 3) && changed < gainOffset(4, 3) + 3);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
}

void TestPages::builtInAndFlatButtons() {
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.equalizerPageButton, Qt::LeftButton);
  window.equalizer.presetList->setCurrentIndex(3);  // "rock"
  QTest::mouseClick(window.equalizer.builtInGainsButton, Qt::LeftButton);
  // The built-in gains of "rock", lowest band index first. They replace whatever the file held for
  // this preset, in the sliders and in the image.
  const int rock[] = {18, -4, -2, 14, 14};
  for (int b = 0; b < kBands; ++b) QCOMPARE(window.equalizer.bandSliders[b]->level(), rock[b]);
  // Presets follow one another from offset 267, each with five bands of three bytes, so preset 3
  // starts at 267 + 3 * 15 = 312. The negative gains show the sign bytes: -4 is 252, 255, 255.
  QCOMPARE(bytesAt(window, 312, 15), bytesOf({18, 0, 0}) + bytesOf({252, 255, 255}) + bytesOf({254, 255, 255}) +
                                         bytesOf({14, 0, 0}) + bytesOf({14, 0, 0}));
  // "Mise à normal" flattens the chosen preset only; the active mode stays.
  const QByteArray rockBytes = bytesAt(window, 312, 15);
  // The active mode and the gains of "rock" are noted before "jazz" is flattened, to show that the
  // button touches neither.
  const int mode = window.equalizer.activeModeGroup->selected();
  window.equalizer.presetList->setCurrentIndex(1);  // "jazz", stored flat at 1
  QTest::mouseClick(window.equalizer.flatGainsButton, Qt::LeftButton);
  for (int b = 0; b < kBands; ++b) QCOMPARE(window.equalizer.bandSliders[b]->level(), 0);
  QCOMPARE(bytesAt(window, gainOffset(1, 0), 15), QByteArray(15, '\0'));
  QCOMPARE(bytesAt(window, 312, 15), rockBytes);
  QCOMPARE(window.equalizer.activeModeGroup->selected(), mode);
  // Flat sliders pressed flat again change nothing, not even the status line.
  window.statusLine->setText(QStringLiteral("marker"));
  // The edit handler runs on a change of value. Setting 0 on a slider already at 0 is no change,
  // so the marker stays.
  QTest::mouseClick(window.equalizer.flatGainsButton, Qt::LeftButton);
  QCOMPARE(window.statusLine->text(), QStringLiteral("marker"));
  // "perso" and "normal" have flat built-in gains.
  for (int preset : {10, 0}) {
    window.equalizer.presetList->setCurrentIndex(preset);
    // The sliders are first moved off zero; otherwise the check below would pass even if the
    // button did nothing.
    for (int b = 0; b < kBands; ++b) window.equalizer.bandSliders[b]->setLevel(5);
    QTest::mouseClick(window.equalizer.builtInGainsButton, Qt::LeftButton);
    for (int b = 0; b < kBands; ++b) QCOMPARE(window.equalizer.bandSliders[b]->level(), 0);
  }
}

void TestPages::presetChoice() {
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.equalizerPageButton, Qt::LeftButton);
  // "jazz" holds the same gains as "normal" (1 everywhere): nothing moves.
  window.statusLine->setText(QStringLiteral("marker"));
  // The sliders would be given the values they already have, so no edit handler runs and the
  // status line keeps the marker.
  window.equalizer.presetList->setCurrentIndex(1);
  QCOMPARE(window.statusLine->text(), QStringLiteral("marker"));
  // "pop" holds others: the sliders move, and that warns.
  window.equalizer.presetList->setCurrentIndex(2);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  for (int b = 0; b < kBands; ++b) QCOMPARE(window.equalizer.bandSliders[b]->level(), window.image().gain(2, b));
  // An edit is in the image at once: it is there when the preset comes back.
  window.equalizer.presetList->setCurrentIndex(1);
  // "jazz" goes from 1 to 9, and the switch to "pop" and back reloads the sliders from the image.
  // A 9 on return therefore proves the edit was stored without any further action.
  slideTo(window.equalizer.bandSliders[0], 9);
  window.equalizer.presetList->setCurrentIndex(2);
  window.equalizer.presetList->setCurrentIndex(1);
  QCOMPARE(window.equalizer.bandSliders[0]->level(), 9);
  QCOMPARE(window.equalizer.bandValues[0]->text(), QStringLiteral("9"));
}

// Byte 195 holds the mode the radio buttons choose, while the list only decides which preset's
// gains the sliders edit. Neither choice may move the other, so each is changed in turn with the
// other checked after it.
void TestPages::activeModeAndPresetAreSeparate() {
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.equalizerPageButton, Qt::LeftButton);
  window.equalizer.presetList->setCurrentIndex(4);
  choose(window.equalizer.activeModeGroup->button(11));  // "Auto"
  QCOMPARE(int(window.image()[195]), 11);
  QCOMPARE(window.equalizer.presetList->currentIndex(), 4);
  for (int b = 0; b < kBands; ++b) QCOMPARE(window.equalizer.bandSliders[b]->level(), window.image().gain(4, b));
  window.equalizer.presetList->setCurrentIndex(6);
  QCOMPARE(window.equalizer.activeModeGroup->selected(), 11);
}

void TestPages::valueLabelClick() {
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.equalizerPageButton, Qt::LeftButton);
  const QByteArray before = window.image().fileBytes();
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);
  // A click on the value label raises the unsaved warning although it edits nothing, which is why
  // the image is compared as well.
  QTest::mouseClick(window.equalizer.bandValues[2], Qt::LeftButton);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  QCOMPARE(window.image().fileBytes(), before);
}

// Names must match exactly, in case and length: "Rock" and "jazz " name nothing although "rock"
// and "jazz" are entries. An empty finished text, with named at -1, tells the test to type "pop"
// over everything instead.
void TestPages::typedTextNamingNoPreset_data() {
  QTest::addColumn<QString>("typed");     // over the whole text of "pop"
  QTest::addColumn<QString>("finished");  // then typed on, to name this entry again
  QTest::addColumn<int>("named");
  QTest::newRow("a letter") << "x"
                            << "" << -1;
  QTest::newRow("a name cut short") << "classiqu"
                                    << "e" << 4;
  QTest::newRow("upper case") << "Rock"
                              << "" << -1;
  QTest::newRow("a blank after a name") << "jazz "
                                        << "" << -1;
  QTest::newRow("nothing") << ""
                           << "jazz" << 1;
}

// Typed text that names no preset leaves no preset to edit: the band sliders
// and their two buttons cannot be used, and keep showing what they showed,
// until the text names an entry again.
void TestPages::typedTextNamingNoPreset() {
  QFETCH(QString, typed);
  QFETCH(QString, finished);
  QFETCH(int, named);
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.equalizerPageButton, Qt::LeftButton);
  window.equalizer.presetList->setCurrentIndex(2);  // "pop": gains that differ from the two flat presets
  QLineEdit* edit = window.equalizer.presetList->lineEdit();
  edit->setFocus();
  edit->selectAll();
  if (typed.isEmpty())
    QTest::keyClick(edit, Qt::Key_Backspace);
  else
    QTest::keyClicks(edit, typed);
  // -1 is the answer for text that names no entry.
  QCOMPARE(window.chosenPreset(), -1);
  // The sliders show the last preset the text named ("jazz" on the way to "jazz ").
  const QByteArray before = window.image().fileBytes();
  // What the sliders show is noted after the typing, not before: in the "jazz " row the text names
  // "jazz" for a moment, and the sliders move from the gains of "pop" to 1.
  std::array<int, kBands> shown{};
  QStringList labels;
  for (int b = 0; b < kBands; ++b) {
    shown[b] = window.equalizer.bandSliders[b]->level();
    labels << window.equalizer.bandValues[b]->text();
  }
  for (LevelScrollBar* slider : window.equalizer.bandSliders) QVERIFY(!slider->isEnabled());
  QVERIFY(!window.equalizer.builtInGainsButton->isEnabled());
  QVERIFY(!window.equalizer.flatGainsButton->isEnabled());
  // A user's keys and clicks move nothing, show nothing, store nothing.
  window.statusLine->setText(QStringLiteral("marker"));
  // The events are sent straight to the widgets, and a disabled widget ignores them, so the marker
  // and the noted values must survive all four.
  QTest::keyClick(window.equalizer.bandSliders[0], Qt::Key_Up);
  QTest::mouseClick(window.equalizer.bandSliders[1], Qt::LeftButton, {},
                    QPoint(window.equalizer.bandSliders[1]->width() / 2, 4));
  QTest::mouseClick(window.equalizer.builtInGainsButton, Qt::LeftButton);
  QTest::mouseClick(window.equalizer.flatGainsButton, Qt::LeftButton);
  for (int b = 0; b < kBands; ++b) {
    QCOMPARE(window.equalizer.bandSliders[b]->level(), shown[b]);
    QCOMPARE(window.equalizer.bandValues[b]->text(), labels[b]);
  }
  QCOMPARE(window.image().fileBytes(), before);
  QCOMPARE(window.statusLine->text(), QStringLiteral("marker"));
  // "Ecrire ovaro" then writes what the window shows: the file as it was.
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(w_->playerBytes(), before);

  // The text names an entry again: the controls come back, on that preset.
  if (!finished.isEmpty()) {
    // The rest is added at the cursor, which the first typing left at the end: "classiqu" and "e"
    // make "classique", preset 4.
    QTest::keyClicks(edit, finished);
  } else {
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("pop"));
    // QFETCH gave this run its own copy, so the table row is not altered.
    named = 2;
  }
  QCOMPARE(window.chosenPreset(), named);
  for (LevelScrollBar* slider : window.equalizer.bandSliders) QVERIFY(slider->isEnabled());
  QVERIFY(window.equalizer.builtInGainsButton->isEnabled());
  QVERIFY(window.equalizer.flatGainsButton->isEnabled());
  // Coming back loads the gains of the named preset from the image, so a slider never keeps
  // showing another preset's values.
  for (int b = 0; b < kBands; ++b) QCOMPARE(window.equalizer.bandSliders[b]->level(), window.image().gain(named, b));
  // A band moved now stores what it shows.
  window.equalizer.bandSliders[0]->setFocus();
  QTest::keyClick(window.equalizer.bandSliders[0], Qt::Key_Up);
  // Compared with the slider and not with a fixed number, because the gains of "pop" and
  // "classique" depend on the seeded file.
  QCOMPARE(window.image().gain(named, 0), window.equalizer.bandSliders[0]->level());
  QCOMPARE(window.equalizer.bandValues[0]->text(), QString::number(window.equalizer.bandSliders[0]->level()));
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
}

// Supplies main() with an application object and runs the test slots. The class is declared in
// this source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
