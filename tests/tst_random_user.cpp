// A randomized user: from a seed, a few hundred actions on the real widgets
// as a user does them (pages, option buttons, sliders, the preset list and
// typing into it, the FM boxes, validating, cities and station transfers,
// "lire ovaro", "Sauvegarde ", "Lire sauvegarde", now and then "Ecrire ovaro",
// Ctrl+Z, Ctrl+Maj+Z and Ctrl+Y), then "Ecrire ovaro". Every byte that no
// field covers must still be the byte read from the player, and every field
// must hold a valid value, in the image after each action and in the
// player's file after each write; undone and redone at once, edits leave
// the image and every control as they were.
//
// The seed comes from OVARO_SEED, or else from the clock; it is printed at the
// start and in every failure: OVARO_SEED=<seed> repeats the run.
#include "messages.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// Drives a shown SettingsWindow with random key presses and clicks, drawn from one generator so
// that a seed gives the same choices again. Each round, act runs one action and logs its steps,
// then randomSession checks the image, the player's file, the backup and the controls. The
// checking functions return an empty string when all is well and a description otherwise; CHECK
// turns a description into a failure carrying the seed and the end of the log. Both starting files
// share the bytes outside the fields, so one reference serves for every comparison. A last write
// then has to leave the player's file equal to the image.
constexpr int kActions = 300;

// Commas and dots both occur as separators, and 87,5 and 108,0 stand beside 87,4 and 108,1, one
// step away, to try both sides of a limit. Other entries are no plain number: letters, an
// exponent, a sign, a value far too long.
const QStringList kTypedFrequencies = {QStringLiteral("87,5"),   QStringLiteral("87.5"),
                                       QStringLiteral("101.3"),  QStringLiteral("108,0"),
                                       QStringLiteral("108,1"),  QStringLiteral("87,4"),
                                       QStringLiteral("99,95"),  QStringLiteral(" 95,0"),
                                       QStringLiteral("abc"),    QStringLiteral("QStringLiteral("),
                                       QStringLiteral("),5"),    QStringLiteral("1e2,0"),
                                       QStringLiteral("-90,0"),  QStringLiteral("9999999,0"),
                                       QStringLiteral("&H10,0"), QStringLiteral("100")};
const QStringList kTypedPresets = {
    QStringLiteral("normal"),          QStringLiteral("jazz"),  QStringLiteral("rock"),
    QStringLiteral("classique"),       QStringLiteral("perso"), QStringLiteral("Reggae"),
    QStringLiteral("extrème basses"),  QStringLiteral("clas"),  QStringLiteral("x"),
    QStringLiteral("QStringLiteral("), QStringLiteral(")Jazz"), QStringLiteral("normal QStringLiteral("),
    QStringLiteral(")danse")};

// Types text key by key; a letter beyond ASCII comes as its text alone, as
// from a French keyboard.
void typeText(QWidget* widget, const QString& text) {
  // One event per character lets the widget react to each intermediate text, as it does for a
  // user, which setting the text at once would not.
  for (const QChar c : text) {
    // For "extrème basses", the è has code 232 and takes the second way, the other characters the
    // first.
    if (c.unicode() < 128)
      QTest::keyClick(widget, char(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Why the 621 bytes are not a file the player can take, or empty.
QString invalidFields(const QByteArray& file) {
  // The size comes first because the checks below index the bytes without looking at the length
  // again.
  if (file.size() != kFileSize) return QStringLiteral("%1 bytes long").arg(file.size());
  // A plain char may be signed; the cast makes 0xFF read as 255 rather than -1, as the arithmetic
  // below requires.
  auto byte = [&](int offset) { return static_cast<quint8>(file[offset]); };
  // Bytes are unsigned here, so only the upper bound needs a check.
  for (const IndexField& f : kIndexFields)
    if (byte(f.offset) > f.maxIndex) return QStringLiteral("index at %1 is %2").arg(f.offset).arg(byte(f.offset));
  for (int k = 0; k < kFmSlots; ++k) {
    const int at = frequencyOffset(k);
    // Three bytes, the lowest first: 87500 kHz is stored as 204, 85, 1, since 204 + 85 × 256 +
    // 65536 = 87500.
    const int khz = byte(at) + 256 * byte(at + 1) + 65536 * byte(at + 2);
    if (khz < kMinFrequencyKhz || khz > kMaxFrequencyKhz)
      return QStringLiteral("frequency %1 is %2 kHz").arg(k).arg(khz);
  }
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b) {
      const int at = gainOffset(p, b);
      const int low = byte(at);
      // A gain is a signed number in three bytes, the lowest first. Zero or more has both upper
      // bytes 0.
      const bool positive = low <= kMaxGain && byte(at + 1) == 0 && byte(at + 2) == 0;
      // Below zero, both upper bytes are 255 and the low one is 256 plus the gain: -1 is 255, 255,
      // 255. A low byte in range with the wrong upper bytes is neither form and is refused.
      const bool negative = low >= 256 + kMinGain && byte(at + 1) == 255 && byte(at + 2) == 255;
      if (!positive && !negative) return QStringLiteral("gain of preset %1 band %2 is %3").arg(p).arg(b).arg(low);
    }
  for (LevelField f : {field::sound3dLevel, field::trubassLevel}) {
    bool found = false;
    // A level counts only when all three bytes match the same row; bytes taken from different rows
    // are no level.
    for (const auto& row : kLevelCodes)
      found = found || (byte(f.offset) == row[0] && byte(f.offset + 1) == row[1] && byte(f.offset + 2) == row[2]);
    if (!found) return QStringLiteral("level at %1 is no level").arg(f.offset);
  }
  // The byte holds ten times the contrast, so level 3 is 30, while 35 lies between two levels and
  // is refused.
  const int contrast = byte(field::contrast);
  if (contrast % 10 != 0 || contrast > 10 * kMaxContrast) return QStringLiteral("contrast byte is %1").arg(contrast);
  return {};
}

// The offsets where an uncovered byte differs from the one read.
QList<int> uncoveredChanges(const QByteArray& read, const QByteArray& now) {
  QList<int> changed;
  // Goes over the full length and counts an uncovered byte missing from a short file as changed.
  // The bytes read must themselves be kFileSize long.
  for (int i = 0; i < kFileSize; ++i)
    if (!coveredByField(i) && (i >= now.size() || now[i] != read[i])) changed << i;
  return changed;
}

// What is wrong with a file (or the image) that should be valid and keep the
// uncovered bytes read, or empty.
QString problemWith(const QString& what, const QByteArray& file, const QByteArray& read) {
  // The order matters: an image that passes invalidFields has the right length, so the byte named
  // in the second message can be fetched from it without running past its end.
  if (const QString invalid = invalidFields(file); !invalid.isEmpty()) return what + QStringLiteral(": ") + invalid;
  if (const QList<int> changed = uncoveredChanges(read, file); !changed.isEmpty())
    return what + QStringLiteral(": the uncovered byte at %1 is %2, %3 was read")
                      .arg(changed.first())
                      .arg(quint8(file[changed.first()]))
                      .arg(quint8(read[changed.first()]));
  return {};
}

// Other valid values in every field, the uncovered bytes of base.
QByteArray sameNoiseOtherFields(const QByteArray& base, unsigned seed) {
  // A different seed gives different field values, so reading the backup visibly changes the
  // image. Copying the uncovered bytes from base then lets the image, the player's file and the
  // backup all be compared with the bytes first read.
  QByteArray other = cleanSettingsFile(seed);
  for (int i = 0; i < kFileSize; ++i)
    if (!coveredByField(i)) other[i] = base[i];
  return other;
}

// A line gives a city, its region, then pairs of frequency and station name. The rows mix ordinary
// pairs with awkward ones: 108.1 and 87.4 at the edges, "abc" for a frequency, a decimal comma, an
// empty last pair, a city without stations, and a line wholly in quotes with a comma inside.
const QByteArray kStations =
    "Paris1;Paris;87.8;France Inter;104.3;RTL;108.1;Trop haute\r\n"
    "Lyon1;Rhone;88.4;Radio Une;abc;Sans frequence;101,3;Virgule\r\n"
    "Brest1;Finistere;87.5;Bas;108.0;Haut;87.4;Trop bas;;\r\n"
    "Vide1;Rien\r\n"
    "\"Cite1;Entre guillemets;95.5;Une, deux\"\r\n";

}  // namespace

class TestRandomUser : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this slot before the others, so the generator is seeded by the time the session
  // draws from it.
  void initTestCase();
  void randomSession();

 private:
  // One random action, told in the log; each kind of action is a function.
  void act(StartedWindow& w);
  void choosePage(SettingsWindow& window);
  void chooseOption(SettingsWindow& window);   // every group, its buttons disabled or not
  void moveSlider(SettingsWindow& window);     // with the keyboard or the mouse
  void usePresetList(SettingsWindow& window);  // a choice, or typing
  void useBandButtons(SettingsWindow& window);
  void typeFrequency(SettingsWindow& window);
  void validateFrequencies(SettingsWindow& window);
  void useStations(SettingsWindow& window);
  void useFileCommand(SettingsWindow& window);  // "lire ovaro", "Sauvegarde ", "Lire sauvegarde"
  void writeNowAndThen(SettingsWindow& window);
  void pointAtControl(SettingsWindow& window);  // the hint line
  void undoOrRedo(SettingsWindow& window);      // one key, wherever the focus is
  void undoThenRedo(SettingsWindow& window);    // as many undone as redone: nothing changed
  void showPage(SettingsWindow& window, Page page, const QString& forWhat);
  QString failure(const QString& what) const;
  int pick(int n) { return int(rng_.bounded(quint32(n))); }
  bool chance(int percent) { return pick(100) < percent; }

  quint32 seed_ = 0;
  QRandomGenerator rng_;
  QStringList log_;
  QString problem_;  // found by an action, checked after it
};

void TestRandomUser::initTestCase() {
  // Tells a seed of 0 from a variable that is unset or not a number; toUInt gives 0 for all three.
  bool ok = false;
  seed_ = qEnvironmentVariable("OVARO_SEED").toUInt(&ok);
  // The milliseconds since 1970 no longer fit in 32 bits; the remainder is at most 4294967290 and
  // does.
  if (!ok) seed_ = quint32(QDateTime::currentMSecsSinceEpoch() % 4294967291u);
  rng_.seed(seed_);
  qInfo("seed %u (OVARO_SEED=%u repeats this run)", seed_, seed_);
}

QString TestRandomUser::failure(const QString& what) const {
  // The single seed argument fills both places marked %1. The description and the log go in
  // together in one call, so a percent sign typed or shown in one of them is not taken for a place
  // to fill. With fewer than twelve lines, qMax keeps the start at 0 and the whole log is shown.
  return QStringLiteral("seed %1 (OVARO_SEED=%1 repeats it), after %2 actions: %3\n  last actions:\n    %4")
      .arg(seed_)
      .arg(log_.size())
      .arg(what, log_.mid(qMax(0, int(log_.size()) - 12)).join(QStringLiteral("\n    ")));
}

void TestRandomUser::showPage(SettingsWindow& window, Page page, const QString& forWhat) {
  QPushButton* button = pageButton(window, page);
  log_ << QStringLiteral("page ") + button->text() + QStringLiteral(" for ") + forWhat;
  QTest::mouseClick(button, Qt::LeftButton);
}

void TestRandomUser::act(StartedWindow& w) {
  SettingsWindow& window = w.window();
  using Action = void (TestRandomUser::*)(SettingsWindow&);
  // The more common actions twice.
  static const Action kActions[] = {
      &TestRandomUser::choosePage,          &TestRandomUser::chooseOption,   &TestRandomUser::chooseOption,
      &TestRandomUser::moveSlider,          &TestRandomUser::moveSlider,     &TestRandomUser::usePresetList,
      &TestRandomUser::useBandButtons,      &TestRandomUser::typeFrequency,  &TestRandomUser::typeFrequency,
      &TestRandomUser::validateFrequencies, &TestRandomUser::useStations,    &TestRandomUser::useFileCommand,
      &TestRandomUser::writeNowAndThen,     &TestRandomUser::pointAtControl, &TestRandomUser::undoOrRedo,
      &TestRandomUser::undoOrRedo,          &TestRandomUser::undoThenRedo};
  (this->*kActions[pick(int(std::size(kActions)))])(window);
}

void TestRandomUser::choosePage(SettingsWindow& window) {
  const Page pages[] = {Page::General, Page::Fm, Page::Parameters, Page::Equalizer, Page::Srs};
  QPushButton* page = pageButton(window, pages[pick(5)]);
  log_ << QStringLiteral("page ") + page->text();
  QTest::mouseClick(page, Qt::LeftButton);
}

void TestRandomUser::chooseOption(SettingsWindow& window) {
  const OptionGroupInfo& info = optionGroups()[size_t(pick(kOptionGroupCount))];
  OptionArray* group = window.optionGroup(info.field);
  showPage(window, info.page, group->objectName());
  const int i = pick(group->count());
  log_ << QStringLiteral("option %1(%2)").arg(group->objectName()).arg(i);
  choose(group->button(i));
}

void TestRandomUser::moveSlider(SettingsWindow& window) {
  const int which = pick(3 + kBands);
  LevelScrollBar* slider = which == 0   ? window.general.contrastSlider
                           : which == 1 ? window.srs.trubassSlider
                           : which == 2 ? window.srs.sound3dSlider
                                        : window.equalizer.bandSliders[size_t(which - 3)];
  showPage(window, which == 0 ? Page::General : which < 3 ? Page::Srs : Page::Equalizer, slider->objectName());
  if (chance(70)) {
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    slider->setFocus();
    for (int n = pick(4) + 1; n > 0; --n) {
      const Qt::Key key = keys[pick(6)];
      log_ << QStringLiteral("key %1 on %2").arg(QKeySequence(key).toString(), slider->objectName());
      QTest::keyClick(slider, key);
    }
    return;
  }
  // The arrow at either end, or the track.
  const int y = pick(3) == 0 ? 4 : pick(2) == 0 ? slider->height() - 4 : 20 + pick(qMax(1, slider->height() - 40));
  log_ << QStringLiteral("click %1 at y %2").arg(slider->objectName()).arg(y);
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
}

void TestRandomUser::usePresetList(SettingsWindow& window) {
  showPage(window, Page::Equalizer, QStringLiteral("Combo1"));
  if (chance(50)) {
    const Qt::Key key = chance(50) ? Qt::Key_Down : Qt::Key_Up;
    log_ << QStringLiteral("key %1 on the preset list").arg(QKeySequence(key).toString());
    window.equalizer.presetList->setFocus();
    QTest::keyClick(window.equalizer.presetList, key);
    return;
  }
  QLineEdit* edit = window.equalizer.presetList->lineEdit();
  const QString& text = kTypedPresets[pick(int(kTypedPresets.size()))];
  const bool replace = chance(70);
  log_ << QStringLiteral("type \"%1\" into the preset list%2")
              .arg(text, replace ? QStringLiteral(" over its text") : QString());
  edit->setFocus();
  if (replace) edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Backspace);
  else
    typeText(edit, text);
}

void TestRandomUser::useBandButtons(SettingsWindow& window) {
  showPage(window, Page::Equalizer, QStringLiteral("the band buttons"));
  const int which = pick(3);
  QWidget* target = which == 0   ? static_cast<QWidget*>(window.equalizer.builtInGainsButton)
                    : which == 1 ? static_cast<QWidget*>(window.equalizer.flatGainsButton)
                                 : static_cast<QWidget*>(window.equalizer.bandValues[size_t(pick(kBands))]);
  log_ << QStringLiteral("click ") + target->objectName();
  QTest::mouseClick(target, Qt::LeftButton);
}

void TestRandomUser::typeFrequency(SettingsWindow& window) {
  showPage(window, Page::Fm, QStringLiteral("an FM box"));
  QLineEdit* box = window.fm.boxes[size_t(pick(chance(90) ? kFmSlots : kFmBoxes))];
  QTest::mouseClick(box, Qt::LeftButton);  // a disabled box takes no click
  if (!box->isEnabled()) {
    log_ << QStringLiteral("click ") + box->objectName() + QStringLiteral(" (disabled)");
    return;
  }
  const QString text = chance(20) ? QStringLiteral("%1,%2").arg(87 + pick(23)).arg(pick(10))
                                  : kTypedFrequencies[pick(int(kTypedFrequencies.size()))];
  log_ << QStringLiteral("type \"%1\" into %2").arg(text, box->objectName());
  box->selectAll();
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Delete);
  else
    typeText(box, text);
  if (chance(30)) QTest::keyClick(box, Qt::Key_Return);
}

void TestRandomUser::validateFrequencies(SettingsWindow& window) {
  showPage(window, Page::Fm, QStringLiteral("enreg_f_fm"));
  log_ << QStringLiteral("validate the FM boxes");
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
}

void TestRandomUser::useStations(SettingsWindow& window) {
  showPage(window, Page::Fm, QStringLiteral("the stations"));
  if (chance(40)) {
    const Qt::Key key = chance(50) ? Qt::Key_Down : Qt::Key_Up;
    log_ << QStringLiteral("key %1 on the city list").arg(QKeySequence(key).toString());
    window.fm.cityList->setFocus();
    QTest::keyClick(window.fm.cityList, key);
  }
  if (window.fm.stationList->count() == 0) return;
  QListWidgetItem* item = window.fm.stationList->item(pick(window.fm.stationList->count()));
  const QPoint at = window.fm.stationList->visualItemRect(item).center();
  log_ << QStringLiteral("double-click station \"") + item->text() + QStringLiteral("\"");
  QTest::mouseClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, at);
}

void TestRandomUser::useFileCommand(SettingsWindow& window) {
  QPushButton* commands[] = {window.reloadButton, window.writeBackupButton, window.readBackupButton};
  QPushButton* command = commands[pick(3)];
  log_ << QStringLiteral("click \"") + command->text() + QStringLiteral("\"") +
              (command->isEnabled() ? QStringLiteral("") : QStringLiteral(" (disabled)"));
  QTest::mouseClick(command, Qt::LeftButton);
}

void TestRandomUser::writeNowAndThen(SettingsWindow& window) {
  if (!chance(25)) return;
  log_ << QStringLiteral("click \"Ecrire ovaro\"");
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
}

void TestRandomUser::pointAtControl(SettingsWindow& window) {
  const QList<QWidget*> all = window.findChildren<QWidget*>();
  QWidget* control = all[pick(int(all.size()))];
  if (!control->isVisible()) return;
  const QPoint at = control->mapTo(&window, control->rect().center());
  log_ << QStringLiteral("point at ") + control->objectName();
  QTest::mouseMove(window.windowHandle(), at);
}

void TestRandomUser::undoOrRedo(SettingsWindow& window) {
  const QKeyCombination keys[] = {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y};
  const QKeyCombination key = keys[pick(3)];
  QWidget* focus = QApplication::focusWidget();
  log_ << QStringLiteral("key %1 on %2")
              .arg(QKeySequence(key).toString(), focus ? focus->objectName() : QStringLiteral("the window"));
  QTest::keyClick(focus ? focus : &window, key.key(), key.keyboardModifiers());
}

void TestRandomUser::undoThenRedo(SettingsWindow& window) {
  // Away from the text boxes, whose own typing the keys would undo first.
  window.generalPageButton->setFocus();
  // No more than there are: once none is left, Ctrl+Z does nothing and
  // redo would redo what was undone before.
  const int n = qMin(pick(3) + 1, WindowAccess::stepsToUndo(window));
  log_ << QStringLiteral("Ctrl+Z %1 times, then redo as many").arg(n);
  // What the user made (the settings, the FM boxes and the target box), not
  // where undo took the eye meanwhile (the page, the preset shown).
  const auto made = [&window] {
    QStringList boxes = shownControls(window).filter(QRegularExpression(QStringLiteral("^(Text1_|target box)")));
    return boxes;
  };
  const QByteArray image = window.image().fileBytes();
  const QStringList shown = made();
  for (int i = 0; i < n; ++i) QTest::keyClick(window.generalPageButton, Qt::Key_Z, Qt::ControlModifier);
  for (int i = 0; i < n; ++i) {
    if (chance(50))
      QTest::keyClick(window.generalPageButton, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else
      QTest::keyClick(window.generalPageButton, Qt::Key_Y, Qt::ControlModifier);
  }
  if (window.image().fileBytes() != image) problem_ = QStringLiteral("undone and redone, the image is not as it was");
  const QStringList now = made();
  for (qsizetype i = 0; i < now.size() && problem_.isEmpty(); ++i)
    if (now[i] != shown[i])
      problem_ = QStringLiteral("undone and redone, the window shows %1 where it showed %2").arg(now[i], shown[i]);
}

// Fails the test with the seed and the last actions when problem is not empty.
#define CHECK(problem)                                         \
  do {                                                         \
    const QString found_ = (problem);                          \
    if (!found_.isEmpty()) QFAIL(qPrintable(failure(found_))); \
  } while (false)

void TestRandomUser::randomSession() {
  const QByteArray read = cleanSettingsFile(seed_);
  const QByteArray backup = sameNoiseOtherFields(read, seed_ ^ 0x5EEDu);
  StartedWindow w(read, backup, kStations);
  SettingsWindow& window = w.window();
  window.show();
  window.activateWindow();  // the undo keys are the window's
  QVERIFY(QTest::qWaitForWindowActive(&window));
  FakePlatform& platform = w.platform();
  CHECK(platform.messages.isEmpty()
            ? QString()
            : QStringLiteral("start-up said ") + platform.messages.join(QStringLiteral(" | ")));

  for (int n = 0; n < kActions; ++n) {
    const int messages = int(platform.messages.size());
    act(w);
    for (int m = messages; m < platform.messages.size(); ++m)
      log_ << QStringLiteral("  message: ") + platform.messages[m];
    CHECK(std::exchange(problem_, QString()));
    CHECK(platform.quitRequested ? QStringLiteral("the program asked to end") : QString());
    CHECK(problemWith(QStringLiteral("the image"), window.image().fileBytes(), read));
    CHECK(problemWith(QStringLiteral("the player's file"), w.playerBytes(), read));
    CHECK(problemWith(QStringLiteral("the backup"), readBytes(w.backupPath()), read));
    CHECK(controlsDisagree(window));
    CHECK(window.writePlayerButton->isEnabled() ? QString()
                                                : QStringLiteral("\"Ecrire ovaro\" went off on clean files"));
  }

  log_ << QStringLiteral("click \"Ecrire ovaro\" at the end");
  platform.messages.clear();
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  CHECK(platform.messages.isEmpty()
            ? QString()
            : QStringLiteral("the write said ") + platform.messages.join(QStringLiteral(" | ")));
  CHECK(window.statusLine->text() == text::kWrittenToPlayer
            ? QString()
            : QStringLiteral("the status line says ") + window.statusLine->text());
  const QByteArray written = w.playerBytes();
  CHECK(problemWith(QStringLiteral("the written file"), written, read));
  CHECK(written == window.image().fileBytes() ? QString() : QStringLiteral("the file is not the image"));
}

// Real widgets need a full application object with a window system, where the platform tests
// manage with a core one.
QTEST_MAIN(TestRandomUser)
#include "tst_random_user.moc"
