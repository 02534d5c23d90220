// The settings report: a settings file as lines of text, on real files, run
// with QCoreApplication alone (no display, no window).
#include "image/settings_image.h"
#include "messages.h"
#include "settings_text/settings_comparison.h"
#include "settings_text/settings_merge.h"
#include "settings_text/settings_report.h"
#include "support/fake_platform.h"
#include "support/settings_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The raw-string reports end with a line feed, which would give a last empty line; skipping empty
// parts drops it. The text is decoded as UTF-8, so the accented captions compare equal to the
// report's own strings.
QStringList linesOf(const char* text) { return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts); }

// The report lines that carry a mark.
QStringList marked(const QStringList& lines) {
  // A mark is a dash with a space on each side, between the stored value and the window's message.
  // The order of the report is kept, so callers can compare the result with an ordered list.
  QStringList out;
  for (const QString& line : lines)
    if (line.contains(QStringLiteral(" — "))) out << line;
  return out;
}

// The demo player's settings.dat, with "," for the decimal separator.
const char* const kDemoReport = R"(Général, A<>B-Rec : SRS-WOW
Général, Contraste : 5
Fréquences FM, A : 87,8
Fréquences FM, B : 105,5
Fréquences FM, C : 91,7
Fréquences FM, D : 93,5
Fréquences FM, E : 105,1
Fréquences FM, F : 92,1
Fréquences FM, G : 107,1
Fréquences FM, H : 104,3
Fréquences FM, I : 104,7
Fréquences FM, J : 101,1
Fréquences FM, Préréglage choisi sur l'ovaro : A
Paramètres, Modes répétition : Normal
Paramètres, extinction automatique : désactivé
Paramètres, Extinction rétroéclairage : 5 Sec.
Paramètres, USB : Ovaro +charge
Paramètres, Qualité d'enregistrement : 16 Khz
Paramètres, Vitesse défilement des titres : X 1
Egaliseur, Egaliseur actif : Normal
Egaliseur, normal, 62 : 0
Egaliseur, normal, 250 : 0
Egaliseur, normal, 1K : 0
Egaliseur, normal, 4K : 0
Egaliseur, normal, 16K : 0
Egaliseur, jazz, 62 : 12
Egaliseur, jazz, 250 : -2
Egaliseur, jazz, 1K : -4
Egaliseur, jazz, 4K : 0
Egaliseur, jazz, 16K : 8
Egaliseur, pop, 62 : -4
Egaliseur, pop, 250 : 8
Egaliseur, pop, 1K : 8
Egaliseur, pop, 4K : -2
Egaliseur, pop, 16K : 0
Egaliseur, rock, 62 : 18
Egaliseur, rock, 250 : -4
Egaliseur, rock, 1K : -2
Egaliseur, rock, 4K : 14
Egaliseur, rock, 16K : 14
Egaliseur, classique, 62 : 8
Egaliseur, classique, 250 : 8
Egaliseur, classique, 1K : 8
Egaliseur, classique, 4K : -3
Egaliseur, classique, 16K : 0
Egaliseur, extrème basses, 62 : 12
Egaliseur, extrème basses, 250 : 12
Egaliseur, extrème basses, 1K : 2
Egaliseur, extrème basses, 4K : -7
Egaliseur, extrème basses, 16K : -12
Egaliseur, techno, 62 : 16
Egaliseur, techno, 250 : -2
Egaliseur, techno, 1K : 0
Egaliseur, techno, 4K : 13
Egaliseur, techno, 16K : 14
Egaliseur, danse, 62 : 14
Egaliseur, danse, 250 : 12
Egaliseur, danse, 1K : 10
Egaliseur, danse, 4K : -3
Egaliseur, danse, 16K : -2
Egaliseur, live, 62 : -3
Egaliseur, live, 250 : 7
Egaliseur, live, 1K : 7
Egaliseur, live, 4K : 5
Egaliseur, live, 16K : 2
Egaliseur, Reggae, 62 : 0
Egaliseur, Reggae, 250 : -3
Egaliseur, Reggae, 1K : -1
Egaliseur, Reggae, 4K : 7
Egaliseur, Reggae, 16K : 0
Egaliseur, perso, 62 : 0
Egaliseur, perso, 250 : 0
Egaliseur, perso, 1K : 0
Egaliseur, perso, 4K : 0
Egaliseur, perso, 16K : 0
WOW-SRS-3D, True bass : 5
WOW-SRS-3D, Son 3D : 5
WOW-SRS-3D, Focus : graves
WOW-SRS-3D, Type d'écouteurs : Ecouteurs
)";

// An empty file: start-up's two texts, then every field as a 0 byte shows.
const char* const kEmptyFileReport = R"(attention 0
je ne reconnait pas l'ovaro
Général, A<>B-Rec : SRS-WOW
Général, Contraste : 0
Fréquences FM, A : ,0
Fréquences FM, B : ,0
Fréquences FM, C : ,0
Fréquences FM, D : ,0
Fréquences FM, E : ,0
Fréquences FM, F : ,0
Fréquences FM, G : ,0
Fréquences FM, H : ,0
Fréquences FM, I : ,0
Fréquences FM, J : ,0
Fréquences FM, Préréglage choisi sur l'ovaro : A
Paramètres, Modes répétition : Normal
Paramètres, extinction automatique : désactivé
Paramètres, Extinction rétroéclairage : 3 S
Paramètres, USB : Ovaro +charge
Paramètres, Qualité d'enregistrement : 8 Khz
Paramètres, Vitesse défilement des titres : X 1
Egaliseur, Egaliseur actif : Normal
Egaliseur, normal, 62 : 0
Egaliseur, normal, 250 : 0
Egaliseur, normal, 1K : 0
Egaliseur, normal, 4K : 0
Egaliseur, normal, 16K : 0
Egaliseur, jazz, 62 : 0
Egaliseur, jazz, 250 : 0
Egaliseur, jazz, 1K : 0
Egaliseur, jazz, 4K : 0
Egaliseur, jazz, 16K : 0
Egaliseur, pop, 62 : 0
Egaliseur, pop, 250 : 0
Egaliseur, pop, 1K : 0
Egaliseur, pop, 4K : 0
Egaliseur, pop, 16K : 0
Egaliseur, rock, 62 : 0
Egaliseur, rock, 250 : 0
Egaliseur, rock, 1K : 0
Egaliseur, rock, 4K : 0
Egaliseur, rock, 16K : 0
Egaliseur, classique, 62 : 0
Egaliseur, classique, 250 : 0
Egaliseur, classique, 1K : 0
Egaliseur, classique, 4K : 0
Egaliseur, classique, 16K : 0
Egaliseur, extrème basses, 62 : 0
Egaliseur, extrème basses, 250 : 0
Egaliseur, extrème basses, 1K : 0
Egaliseur, extrème basses, 4K : 0
Egaliseur, extrème basses, 16K : 0
Egaliseur, techno, 62 : 0
Egaliseur, techno, 250 : 0
Egaliseur, techno, 1K : 0
Egaliseur, techno, 4K : 0
Egaliseur, techno, 16K : 0
Egaliseur, danse, 62 : 0
Egaliseur, danse, 250 : 0
Egaliseur, danse, 1K : 0
Egaliseur, danse, 4K : 0
Egaliseur, danse, 16K : 0
Egaliseur, live, 62 : 0
Egaliseur, live, 250 : 0
Egaliseur, live, 1K : 0
Egaliseur, live, 4K : 0
Egaliseur, live, 16K : 0
Egaliseur, Reggae, 62 : 0
Egaliseur, Reggae, 250 : 0
Egaliseur, Reggae, 1K : 0
Egaliseur, Reggae, 4K : 0
Egaliseur, Reggae, 16K : 0
Egaliseur, perso, 62 : 0
Egaliseur, perso, 250 : 0
Egaliseur, perso, 1K : 0
Egaliseur, perso, 4K : 0
Egaliseur, perso, 16K : 0
WOW-SRS-3D, True bass : 0
WOW-SRS-3D, Son 3D : 0
WOW-SRS-3D, Focus : graves
WOW-SRS-3D, Type d'écouteurs : Mini écouteurs
)";

}  // namespace

// Qt Test runs each private slot as a test, initTestCase() first, and pairs a slot with the one of
// the same name plus "_data", which supplies its rows. One object serves the whole run, so the
// folder and the file counter below carry over from test to test.
class TestSettingsReport : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void demoFileWhole();
  void emptyFileWhole();
  // The pairing goes by name: renaming files() without this slot would leave the test with no rows
  // to fetch, and the same holds for the three other pairs.
  void files_data();
  void files();
  void everySettingOnceWhateverTheBytes();
  void entriesStandForTheFieldsBytes();
  void decimalSeparator_data();
  void decimalSeparator();
  void unreadableFile();
  void printing();
  void comparison_data();
  void comparison();
  void comparisonOfEverySetting();
  void merge_data();
  void merge();

 private:
  // The comma is the separator the expected texts are written with; decimalSeparator() is the test
  // that passes another one.
  SettingsReport reportOf(const QByteArray& bytes, const QString& separator = QStringLiteral(","));

  // The tests write their files under this folder, each in a subfolder of its own. It is removed
  // with its contents when the test object is destroyed.
  QTemporaryDir dir_;
  SystemPlatform platform_{QStringLiteral("/nonexistent-program-folder")};
  // Raised before use, so the first file is file1/settings.dat and no two calls of reportOf()
  // share a path, even when a test calls it several times.
  int files_ = 0;
};

// When this check fails, Qt Test runs none of the tests, so the others can build paths from the
// folder without checking it again.
void TestSettingsReport::initTestCase() { QVERIFY(dir_.isValid()); }

// Makes the report twice, from a file and straight from the bytes, so each test that comes through
// here also compares the two ways in. The file's report is the one returned.
SettingsReport TestSettingsReport::reportOf(const QByteArray& bytes, const QString& separator) {
  // Through a real file, read as the window reads one.
  const QString path = dir_.filePath(QStringLiteral("file%1/settings.dat").arg(++files_));
  writeBytes(path, bytes);
  const SettingsReport fromFile = reportSettingsFile(platform_, path, separator);
  const SettingsReport fromBytes = reportSettings(bytes, separator);
  // A difference is logged and not compared with QCOMPARE, which leaves the function with a plain
  // return and so doesn't fit one that must return a report.
  if (fromFile.lines() != fromBytes.lines() || fromFile.status != fromBytes.status ||
      fromFile.error != fromBytes.error)
    qWarning("the report of the file differs from that of its bytes");
  return fromFile;
}

// The demo file comes from a separate program, run on a path in the test's folder, and the report
// of what it wrote is compared line by line. This fixes the wording, the order and the values of a
// whole report at once.
void TestSettingsReport::demoFileWhole() {
  const QString path = dir_.filePath(QStringLiteral("demo/settings.dat"));
  // The path goes to another program and not to writeBytes(), so its folder is made here first.
  QDir().mkpath(dir_.filePath(QStringLiteral("demo")));
  // The program's path is a macro set at build time. QProcess::execute() gives -2 when the program
  // can't be started and -1 when it crashes, so comparing with 0 catches both as well as a failed
  // run.
  QCOMPARE(QProcess::execute(QStringLiteral(OVARO_DEMO_SETTINGS), {path}), 0);
  const SettingsReport report = reportSettingsFile(platform_, path, QStringLiteral(","));
  QCOMPARE(report.lines(), linesOf(kDemoReport));
  // No value of the demo file is refused and its length is right, so the status is 0, where the
  // empty file below gives 1.
  QCOMPARE(report.status, 0);
  QCOMPARE(report.error, QString());
}

// With no bytes at all, each field is read as 0 and the report is still complete. A frequency of 0
// shows as ",0", with no digit before the separator.
void TestSettingsReport::emptyFileWhole() {
  const SettingsReport report = reportOf(QByteArray());
  QCOMPARE(report.lines(), linesOf(kEmptyFileReport));
  // No line carries a mark here: the wrong length alone makes the status 1.
  QCOMPARE(report.status, 1);
}

// Most rows take one clean file and change a few bytes, given as offset and value pairs. A row
// names the lines it wants to see and the full list of marked lines, which also proves that
// nothing else is refused.
void TestSettingsReport::files_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("status");
  QTest::addColumn<QStringList>("lines");   // each among the report's lines
  QTest::addColumn<QStringList>("marked");  // the report's marked lines, all of them

  const QByteArray clean = cleanSettingsFile(3);
  // The status follows from the marks: 0 without any, 1 otherwise. That holds for files of the
  // right length; the rows of other lengths further down have status 1 even without a mark, so
  // they are added with newRow() directly.
  const auto row = [&](const char* name, const Edits& edits, const QStringList& lines, const QStringList& marks) {
    QTest::newRow(name) << edited(clean, edits) << (marks.isEmpty() ? 0 : 1) << lines << marks;
  };

  // The largest index of each kind of group, and the ends of the value ranges.
  row("last buttons",
      {{111, 19},
       {195, 11},
       {213, 5},
       {222, 4},
       {240, 1},
       {258, 5},
       {447, 5},
       {456, 5},
       {570, 6},
       {588, 1},
       {606, 5}},
      {QStringLiteral("Fréquences FM, Préréglage choisi sur l'ovaro : T"),
       QStringLiteral("Egaliseur, Egaliseur actif : Auto"),
       QStringLiteral("Paramètres, Modes répétition : Aléatoire répété"),
       QStringLiteral("Paramètres, extinction automatique : 10 mn"),
       QStringLiteral("Paramètres, USB : Clef USB +charge"),
       QStringLiteral("Paramètres, Extinction rétroéclairage : Aucun éclairage"),
       QStringLiteral("Paramètres, Vitesse défilement des titres : X 8"),
       QStringLiteral("Général, A<>B-Rec : avance 6 secondes"),
       QStringLiteral("Paramètres, Qualité d'enregistrement : 48 Khz"), QStringLiteral("WOW-SRS-3D, Focus : Aigües"),
       QStringLiteral("WOW-SRS-3D, Type d'écouteurs : Grandes enceintes")},
      {});
  // Four of the fields are set to 0, the lowest index, and must show their first button. The empty
  // list of marks checks that the fields left as they were are accepted too.
  row("first buttons", {{111, 0}, {195, 0}, {258, 0}, {606, 0}},
      {QStringLiteral("Fréquences FM, Préréglage choisi sur l'ovaro : A"),
       QStringLiteral("Egaliseur, Egaliseur actif : Normal"),
       QStringLiteral("Paramètres, Extinction rétroéclairage : 3 S"),
       QStringLiteral("WOW-SRS-3D, Type d'écouteurs : Mini écouteurs")},
      {});

  // One past the last button of every group: the stored index and the window's message.
  const QStringList indexMarks = {
      QStringLiteral("Général, A<>B-Rec : 6 — indice abrec ovaro en dehors de la plage"),
      QStringLiteral(
          "Fréquences FM, Préréglage choisi sur l'ovaro : 20 — indice de fréquence FM en dehors de la plage"),
      QStringLiteral("Paramètres, Modes répétition : 6 — indice de mode de répétition en dehors de la plage"),
      QStringLiteral("Paramètres, extinction automatique : 5 — indice extinction ovaro en dehors de la plage"),
      QStringLiteral("Paramètres, Extinction rétroéclairage : 6 — indice rétroéclairage ovaro en dehors de la plage"),
      QStringLiteral("Paramètres, USB : 2 — indice mode usb ovaro en dehors de la plage"),
      QStringLiteral(
          "Paramètres, Qualité d'enregistrement : 7 — indice qualité d'enregistrement ovaro en dehors de la plage"),
      QStringLiteral(
          "Paramètres, Vitesse défilement des titres : 6 — indice vitesse de défilement ovaro en dehors de la plage"),
      QStringLiteral("Egaliseur, Egaliseur actif : 12 — indice d'égaliseur en dehors de la plage"),
      QStringLiteral("WOW-SRS-3D, Focus : 2 — indice focus ovaro en dehors de la plage"),
      QStringLiteral("WOW-SRS-3D, Type d'écouteurs : 6 — indice type d'écouteurs ovaro en dehors de la plage")};
  // The edits are in the order of the offsets, but the marks must be in the order of the report,
  // since the two lists are compared element by element. No plain lines are asked for: the marks
  // already hold the eleven settings changed here.
  row("every index one past its buttons",
      {{111, 20},
       {195, 12},
       {213, 6},
       {222, 5},
       {240, 2},
       {258, 6},
       {447, 6},
       {456, 6},
       {570, 7},
       {588, 2},
       {606, 6}},
      {}, indexMarks);
  // The largest value a byte holds. It must show as 255 and not as -1, so the index is read as
  // unsigned.
  row("index 255", {{213, 255}}, {},
      {QStringLiteral("Paramètres, Modes répétition : 255 — indice de mode de répétition en dehors de la plage")});

  // The contrast: the byte holds ten times the slider's value, halves to even.
  row("contrast 0", {{615, 0}}, {QStringLiteral("Général, Contraste : 0")}, {});
  // 45 stands for 4.5, halfway between two slider values, and goes to the even one, 4. Rounding
  // halves up would give 5.
  row("contrast 45", {{615, 45}}, {QStringLiteral("Général, Contraste : 4")}, {});
  // 55 stands for 5.5 and goes to 6, so together with the row above it tells rounding to even from
  // simply cutting the decimals off.
  row("contrast 55", {{615, 55}}, {QStringLiteral("Général, Contraste : 6")}, {});
  // 100 is the last byte accepted and shows as 10, the top of the slider.
  row("contrast 100", {{615, 100}}, {QStringLiteral("Général, Contraste : 10")}, {});
  // One more than the limit is refused. A refused contrast is shown with its decimal, 101 as 10,1,
  // because rounding would give 10 and hide why it was refused.
  row("contrast 101", {{615, 101}}, {},
      {QStringLiteral("Général, Contraste : 10,1 — indice contraste ovaro en dehors de la plage")});
  // The largest byte, 255, gives 25,5 with the same message.
  row("contrast 255", {{615, 255}}, {},
      {QStringLiteral("Général, Contraste : 25,5 — indice contraste ovaro en dehors de la plage")});

  // The levels, from the high byte alone; an unknown code shown as its 24 bits.
  row("TruBass high byte 64, other bytes anything", {{597, 7}, {598, 9}, {599, 64}},
      {QStringLiteral("WOW-SRS-3D, True bass : 5")}, {});
  // High bytes 0 and 127 are the codes of the two ends, levels 0 and 10. The lower bytes are left
  // as the clean file has them.
  row("3D levels 0 and 10", {{581, 0}, {599, 127}},
      {QStringLiteral("WOW-SRS-3D, Son 3D : 0"), QStringLiteral("WOW-SRS-3D, True bass : 10")}, {});
  // The three bytes are stored lowest first: 2, 0 and 65 (0x41) make 0x410002. A high byte of 65
  // is no code, although its neighbour 64 is level 5, so there is no rounding to the nearest
  // level.
  row("3D high byte 65", {{579, 2}, {580, 0}, {581, 65}}, {},
      {QStringLiteral("WOW-SRS-3D, Son 3D : 0x410002 — code de niveau inconnu")});
  // 63 is just under the code 64 and 128 just over the last code, 127. The 24 bits are written
  // with six digits, so 0, 0, 63 shows as 0x3F0000. True bass is marked first although its bytes
  // come later in the file.
  row("both levels unknown", {{579, 254}, {580, 255}, {581, 128}, {597, 0}, {598, 0}, {599, 63}}, {},
      {QStringLiteral("WOW-SRS-3D, True bass : 0x3F0000 — code de niveau inconnu"),
       QStringLiteral("WOW-SRS-3D, Son 3D : 0x80FFFE — code de niveau inconnu")});

  // Gains, from the low byte alone, of every preset (not only the one the
  // window shows first).
  row("gains at the sliders' ends", {{267, 244}, {268, 0}, {269, 0}, {429, 20}, {430, 255}, {431, 255}},
      {QStringLiteral("Egaliseur, normal, 62 : -12"), QStringLiteral("Egaliseur, perso, 16K : 20")}, {});
  // A preset takes 15 bytes, three for each of its five bands, from offset 267 on. Rock is preset
  // 3 and 4K is band 3, so its low byte is at 267 + 3 × 15 + 3 × 3 = 321. The highest gain
  // accepted is 20, so 21 is refused.
  row("gain 21 in rock, band 4K", {{321, 21}}, {},
      {QStringLiteral("Egaliseur, rock, 4K : 21 — gain de l'égaliseur rock bande 4K en dehors de la plage (21)")});
  // Low bytes from 81 up are read as negative: 243 - 256 = -13, one below the lowest gain, and 81
  // - 256 = -175, the furthest a gain can fall.
  row("gains -13 and -175 in perso", {{417, 243}, {429, 81}}, {},
      {QStringLiteral("Egaliseur, perso, 62 : -13 — gain de l'égaliseur perso bande 62 en dehors de la plage (-13)"),
       QStringLiteral(
           "Egaliseur, perso, 16K : -175 — gain de l'égaliseur perso bande 16K en dehors de la plage (-175)")});
  // 80 is the last low byte read as positive, and 81 in the row above is the first negative one.
  // The two rows fix the place where the sign changes, which isn't the usual 127 of a signed byte.
  row("gain 80", {{282, 80}}, {},
      {QStringLiteral("Egaliseur, jazz, 62 : 80 — gain de l'égaliseur jazz bande 62 en dehors de la plage (80)")});

  // FM slots are shown, never judged: the window judges them when the boxes are validated.
  row("FM slots at the ends of what the bytes hold",
      {{120, 204},
       {121, 85},
       {122, 1},
       {126, 0},
       {127, 0},
       {128, 0},
       {132, 244},
       {133, 1},
       {134, 0},
       {174, 255},
       {175, 255},
       {176, 255}},
      {QStringLiteral("Fréquences FM, A : 87,5"), QStringLiteral("Fréquences FM, B : ,0"),
       QStringLiteral("Fréquences FM, C : ,5"), QStringLiteral("Fréquences FM, J : 16777,2")},
      {});
  // 224 + 165 × 256 + 1 × 65536 = 108000 kHz. The decimal is shown even when it is 0.
  row("108 MHz", {{126, 224}, {127, 165}, {128, 1}}, {QStringLiteral("Fréquences FM, B : 108,0")}, {});

  // Several faults: one mark each, in the order of the report.
  row("faults on three pages", {{615, 200}, {213, 9}, {597, 0}, {598, 0}, {599, 1}}, {},
      {QStringLiteral("Général, Contraste : 20,0 — indice contraste ovaro en dehors de la plage"),
       QStringLiteral("Paramètres, Modes répétition : 9 — indice de mode de répétition en dehors de la plage"),
       QStringLiteral("WOW-SRS-3D, True bass : 0x010000 — code de niveau inconnu")});

  // Other lengths: start-up's texts first, then the file as the window loads
  // it, the bytes it lacks being 0. Status 1 whatever the values.
  QTest::newRow("620 bytes") << clean.left(620) << 1
                             << QStringList{QStringLiteral("attention 620"),
                                            QStringLiteral("je ne reconnait pas l'ovaro")}
                             << QStringList{};
  // The clean file is cut before offsets 606 and 615, so the headphone type and the contrast lose
  // their bytes and show what 0 gives, not what the clean file held.
  QTest::newRow("600 bytes: the last fields read as 0")
      << clean.left(600) << 1
      << QStringList{QStringLiteral("attention 600"), QStringLiteral("je ne reconnait pas l'ovaro"),
                     QStringLiteral("WOW-SRS-3D, Type d'écouteurs : Mini écouteurs"),
                     QStringLiteral("Général, Contraste : 0")}
      << QStringList{};
  // One byte too many lies after the last offset and reaches no setting, but it changes the
  // length, which is enough for the warnings and for status 1.
  QTest::newRow("622 bytes") << clean + QByteArray(1, '\x07') << 1 << QStringList{QStringLiteral("attention 622")}
                             << QStringList{};
  // 621 + 179 = 800 bytes, a length that still gets a report; unreadableFile() has 801 refused. A
  // wrong length and a bad value show together, the warnings first and the mark at its usual
  // place.
  QTest::newRow("800 bytes, a bad value too")
      << edited(clean, {{615, 101}}) + QByteArray(179, '\xff') << 1
      << QStringList{QStringLiteral("attention 800"), QStringLiteral("je ne reconnait pas l'ovaro")}
      << QStringList{QStringLiteral("Général, Contraste : 10,1 — indice contraste ovaro en "
                                    "dehors de la plage")};
}

// The two lists are checked differently: each of the wanted lines must be somewhere in the report,
// while the marked lines must be exactly those of the row, in order.
void TestSettingsReport::files() {
  QFETCH(QByteArray, file);
  QFETCH(int, status);
  QFETCH(QStringList, lines);
  QFETCH(QStringList, marked);
  const SettingsReport report = reportOf(file);
  // On a missing line the whole report is printed, since the name of the line alone wouldn't tell
  // what was shown in its place.
  for (const QString& line : lines)
    if (!report.lines().contains(line))
      QFAIL(qPrintable(QStringLiteral("missing: ") + line + QStringLiteral("\nin:\n") +
                       report.lines().join(QLatin1Char('\n'))));
  // The leading colons are needed: QFETCH has just declared a local variable named marked, which
  // hides the function of the same name.
  QCOMPARE(::marked(report.lines()), marked);
  // The report also lists its refused lines itself. They must match those found by searching the
  // text for the dash.
  QCOMPARE(report.refusedLines(), marked);
  QCOMPARE(report.status, status);
  QCOMPARE(report.error, QString());
  // Start-up's texts come first, and only for another length.
  const bool rightLength = file.size() == kFileSize;
  QCOMPARE(report.lines().first().startsWith(QStringLiteral("attention ")), !rightLength);
  // 79 settings have a line each: 2 on the general page, 11 for FM, 6 parameters, 56 for the
  // equalizer (the active one and 11 presets of 5 bands) and 4 for WOW-SRS-3D. A wrong length adds
  // its two warnings before them.
  QCOMPARE(report.lines().size(), 79 + (rightLength ? 0 : 2));
}

void TestSettingsReport::everySettingOnceWhateverTheBytes() {
  // Every setting has a line of its own, named once, whatever the file holds.
  for (unsigned seed : {1u, 2u, 5u}) {
    // The pattern isn't built as valid settings, so values may be refused here. The names and
    // their order must not depend on that.
    const SettingsReport report = reportOf(patternBytes(kFileSize, seed));
    QStringList names;
    // The text before the first " : " is the name. Messages and values come after it, so a refused
    // line gives the same name as an accepted one.
    for (const QString& line : report.lines()) names << line.section(QStringLiteral(" : "), 0, 0);
    // The names of a clean file, found by removing everything from the first " : " to the end of
    // the line. Comparing the lists checks the order as well as the names.
    QCOMPARE(names, reportOf(cleanSettingsFile(seed))
                        .lines()
                        .replaceInStrings(QRegularExpression(QStringLiteral(" : .*")), QString()));
    // A set drops duplicates, so equal sizes mean that no name came twice.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
  }
}

// A merge or a comparison works on the bytes listed by the entries, so a byte listed twice or left
// out would be copied or counted wrongly. The first half of this test counts the owners of each
// offset, the second looks at single entries.
void TestSettingsReport::entriesStandForTheFieldsBytes() {
  // Each byte a field covers belongs to exactly one entry, and no other byte
  // to any: a setting's bytes can be copied on their own, and the bytes
  // between the entries are those no field covers.
  const SettingsReport report = reportOf(patternBytes(kFileSize, 7));
  // One counter for each byte of the file, raised once for each entry that lists the offset.
  QList<int> owners(kFileSize, 0);
  for (const SettingEntry& entry : report.entries) {
    QVERIFY2(!entry.offsets.isEmpty(), qPrintable(entry.line()));
    for (int offset : entry.offsets) {
      // The range is checked before the offset is used as an index into the counters; a bad one
      // fails the test here with the entry's line as its message.
      QVERIFY2(offset >= 0 && offset < kFileSize, qPrintable(entry.line()));
      ++owners[offset];
    }
  }
  // Exactly one owner for a covered byte and none for another. This catches a byte shared by two
  // entries as well as a field that has no entry.
  for (int offset = 0; offset < kFileSize; ++offset)
    QVERIFY2(owners[offset] == (coveredByField(offset) ? 1 : 0),
             qPrintable(QStringLiteral("offset %1: %2 entries").arg(offset).arg(owners[offset])));

  // The bytes of a few entries, found by their key; a refused value keeps
  // the file's value and the window's message apart.
  const SettingsReport faulty =
      reportOf(edited(cleanSettingsFile(2), {{field::repeatMode.offset, 9}, {field::contrast, 101}}));
  struct Expected {
    Page page;
    QString label;
    QList<int> offsets;
    // An empty value means that the row doesn't check it. An empty refusal is checked: the entry
    // must have no message.
    QString value, refusal;
  };
  // The offsets are written as plain numbers, apart from the field constants used to build the
  // file. FM box C is the third slot, six bytes apart: 120 + 2 × 6 = 132, with three bytes used.
  // The gain of rock 4K owns its three bytes although its value is read from the first one.
  const Expected expected[] = {
      {Page::Parameters, QStringLiteral("Modes répétition"), {213}, QStringLiteral("9"), text::kRepeatModeOutOfRange},
      {Page::General, kContrastCaption, {615}, QStringLiteral("10,1"), text::kContrastOutOfRange},
      {Page::Fm, QStringLiteral("C"), {132, 133, 134}, {}, {}},
      {Page::Equalizer, QStringLiteral("rock, 4K"), {321, 322, 323}, {}, {}},
      {Page::Srs, kSound3dCaption, {579, 580, 581}, {}, {}},
      {Page::Fm, kFmPresetChoiceCaption, {111}, {}, {}},
  };
  for (const Expected& e : expected) {
    // An entry is found by its page and label together, as a label such as "C" means nothing
    // without its page. The pointer is null when nothing matches, so it is checked before use.
    const SettingEntry* entry = faulty.find({e.page, e.label});
    QVERIFY2(entry, qPrintable(e.label));
    QCOMPARE(entry->offsets, e.offsets);
    QCOMPARE(entry->refusal, e.refusal);
    if (!e.value.isEmpty()) QCOMPARE(entry->value, e.value);
  }
  // The report keeps refused values in its bytes as they were, 9 and 101, and corrects nothing.
  // The plain offsets also confirm that the two field constants used above stand for 213 and 615.
  QCOMPARE(faulty.fileBytes, edited(cleanSettingsFile(2), {{213, 9}, {615, 101}}));
  // A short file: its entries read the missing bytes as 0, as the window does.
  QCOMPARE(reportOf(cleanSettingsFile(2).left(600)).fileBytes,
           cleanSettingsFile(2).left(600) + QByteArray(kFileSize - 600, '\0'));
}

// The rows read the same two values, a frequency and a refused contrast, with different
// separators, so the separator is checked both in an accepted value and beside a message.
void TestSettingsReport::decimalSeparator_data() {
  QTest::addColumn<QString>("separator");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("point") << QStringLiteral(".")
                         << QStringList{QStringLiteral("Fréquences FM, A : 87.5"),
                                        QStringLiteral("Général, Contraste : 10.1 — indice contraste "
                                                       "ovaro en dehors de la plage")};
  QTest::newRow("comma") << QStringLiteral(",")
                         << QStringList{QStringLiteral("Fréquences FM, A : 87,5"),
                                        QStringLiteral("Général, Contraste : 10,1 — indice "
                                                       "contraste ovaro en dehors de la plage")};
  // Arabic, Persian, Urdu: the separator the boxes would be written with.
  QTest::newRow("U+066B") << QString(QChar(0x066B))
                          << QStringList{
                                 QStringLiteral("Fréquences FM, A : 87") + QChar(0x066B) + QStringLiteral("5"),
                                 QStringLiteral("Général, Contraste : 10") + QChar(0x066B) +
                                     QStringLiteral("1 — indice contraste ovaro en dehors de la plage")};
}

void TestSettingsReport::decimalSeparator() {
  QFETCH(QString, separator);
  QFETCH(QStringList, lines);
  // 204 + 85 × 256 + 65536 = 87500 kHz gives 87 and 5 around the separator, and contrast byte 101
  // gives 10 and 1.
  const SettingsReport report =
      reportOf(edited(cleanSettingsFile(4), {{120, 204}, {121, 85}, {122, 1}, {615, 101}}), separator);
  for (const QString& line : lines) QVERIFY2(report.lines().contains(line), qPrintable(line));
}

// Each case has a reason, but an error text goes only with the two files that are too long. Status
// 1 is the same in all of them, so a caller tells them apart by these two strings.
void TestSettingsReport::unreadableFile() {
  // No report at all, and why. The window's text for a failed read (which
  // blames the player's firmware) only for bytes that were read and are no
  // settings file.
  struct Case {
    // Used as the message when a case fails, since the cases run in one loop and not as separate
    // rows.
    const char* name;
    QString path;
    QString reason;
    QString error;
  };
  const QString tooLong = dir_.filePath(QStringLiteral("long/settings.dat"));
  // One byte more than the longest length that still gets a report; the second file is far beyond
  // it and must give the same answer.
  writeBytes(tooLong, patternBytes(801));
  const QString muchTooLong = dir_.filePath(QStringLiteral("longer/settings.dat"));
  writeBytes(muchTooLong, patternBytes(100000));
  const QString folder = dir_.filePath(QStringLiteral("folder/settings.dat"));
  // This makes settings.dat itself a folder, so the path exists but isn't a file to read.
  QDir().mkpath(folder);
  QList<Case> cases = {
      {"801 bytes", tooLong, text::kLongerThanAnyImage, text::kReadFailed},
      {"100000 bytes", muchTooLong, text::kLongerThanAnyImage, text::kReadFailed},
      {"missing", dir_.filePath(QStringLiteral("nowhere/settings.dat")), text::kNoSuchFile, {}},
      {"a folder", folder, text::kNotRegularFile, {}},
  };
#ifndef Q_OS_WIN  // Windows has no read permission to take away
  const QString locked = dir_.filePath(QStringLiteral("locked/settings.dat"));
  writeBytes(locked, cleanSettingsFile());
  // With no permission left the file exists but can't be opened. It can still be deleted with the
  // temporary folder, because on Unix that depends on the permissions of the folder holding it.
  QFile::setPermissions(locked, QFileDevice::Permissions());
  if (::geteuid() != 0)  // root reads it anyway
    cases.append({"no read permission", locked, text::kAccessDenied, {}});
  else
    qInfo("running as root: the case of a file without read permission is left out");
#endif

  // These cases need paths that reportOf() can't give, so reportSettingsFile() is called directly.
  for (const Case& c : cases) {
    const SettingsReport report = reportSettingsFile(platform_, c.path, QStringLiteral(","));
    // No partial report: not even the lines of the bytes that would have fitted.
    QVERIFY2(report.lines().isEmpty(), c.name);
    QCOMPARE(report.status, 1);
    QCOMPARE(report.error, c.error);
    QCOMPARE(report.reason, c.reason);
  }
  // The bytes alone, too long.
  const SettingsReport report = reportSettings(patternBytes(801), QStringLiteral(","));
  QCOMPARE(report.lines(), QStringList());
  QCOMPARE(report.status, 1);
  QCOMPARE(report.error, text::kReadFailed);
}

// Goes through four files in turn: one with a refused value, a clean one, a missing one and one
// that is too long. Status 1 covers a refused value and a failure alike; what tells them apart is
// which stream got the text.
void TestSettingsReport::printing() {
  // The report on one stream, a failure on the other, as UTF-8 text lines.
  struct Printed {
    int status;
    QByteArray out, err;
  };
  // The buffers are read while the text streams still exist. A QTextStream holds back what it
  // writes until it is flushed or destroyed, so the bytes are all there only if printSettings()
  // flushes both streams before it returns.
  auto print = [this](const QString& path) {
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QTextStream outText(&out), errText(&err);
    const int status = printSettings(platform_, path, outText, errText);
    return Printed{status, out.data(), err.data()};
  };
  const QString path = dir_.filePath(QStringLiteral("print/settings.dat"));

  // Repeat mode 2 is accepted and contrast 101 refused. The status is 1, yet the whole report goes
  // to the first stream and nothing to the second: a refused value is part of the report, not a
  // failure to make one.
  writeBytes(path, edited(cleanSettingsFile(6), {{213, 2}, {615, 101}}));
  Printed printed = print(path);
  QCOMPARE(printed.status, 1);
  const QList<QByteArray> lines = printed.out.split('\n');
  // Splitting at line feeds gives the 79 lines and one empty piece after the last of them. Without
  // the last line feed there would be 79 pieces.
  QCOMPARE(lines.size(), 79 + 1);  // each line ends with a line feed
  QCOMPARE(lines.last(), QByteArray());
  // The accents are spelled as UTF-8 bytes, é being c3 a9, to check the encoding itself. A \x
  // escape takes in each hex digit that follows it, so a letter from a to f right after one would
  // need the string to be split there.
  QVERIFY(
      lines.contains(QByteArray("Param\xc3\xa8tres, Modes r\xc3\xa9p\xc3\xa9tition : R\xc3\xa9p\xc3\xa9ter tout")));
  QCOMPARE(printed.err, QByteArray());

  writeBytes(path, cleanSettingsFile(6));
  printed = print(path);
  QCOMPARE(printed.status, 0);
  // The same path, now with a clean file: the number of lines is unchanged, and only the status
  // tells that nothing was refused.
  QCOMPARE(printed.out.count('\n'), 79);
  QCOMPARE(printed.err, QByteArray());

  const QString missing = dir_.filePath(QStringLiteral("print/none.dat"));
  printed = print(missing);
  QCOMPARE(printed.status, 1);
  // When no report can be made the first stream stays empty, so output sent to a file holds either
  // a whole report or nothing.
  QCOMPARE(printed.out, QByteArray());
  // The path as the system writes it: with backslashes on Windows.
  QCOMPARE(QString::fromUtf8(printed.err),
           QDir::toNativeSeparators(missing) + QStringLiteral(" : ") + text::kNoSuchFile + QStringLiteral("\n"));

  writeBytes(path, patternBytes(801));
  printed = print(path);
  QCOMPARE(printed.status, 1);
  QCOMPARE(printed.out, QByteArray());
  // Two lines here, the window's text and then the path with its reason. The missing file above
  // gave only the second, because its error text is empty.
  QCOMPARE(QString::fromUtf8(printed.err), text::kReadFailed + QStringLiteral("\n") + QDir::toNativeSeparators(path) +
                                               QStringLiteral(" : ") + text::kLongerThanAnyImage +
                                               QStringLiteral("\n"));
}

// Each row gives two files, the settings that differ and two counts. Every differing byte belongs
// to one of three kinds: in a setting shown as different, in no setting at all, or in a setting
// that still reads the same.
void TestSettingsReport::comparison_data() {
  QTest::addColumn<QByteArray>("a");
  QTest::addColumn<QByteArray>("b");
  QTest::addColumn<QStringList>("differences");  // "page, label : in A → in B", in the order of the report
  QTest::addColumn<int>("uncovered");            // differing bytes no setting covers
  QTest::addColumn<int>("unread");               // differing bytes of settings that read the same

  const QByteArray clean = cleanSettingsFile(5);
  const QString repeat = QStringLiteral("Paramètres, Modes répétition : ");
  QTest::newRow("equal files") << clean << clean << QStringList() << 0 << 0;
  // Both sides edit the same clean file, so the repeat mode is sure to be the only difference,
  // whatever value the clean file holds there.
  QTest::newRow("one setting apart") << edited(clean, {{213, 1}}) << edited(clean, {{213, 2}})
                                     << QStringList{repeat + QStringLiteral("Répéter 1 → Répéter tout")} << 0 << 0;
  // The message stays on the side of the value it belongs to, here the first, before the arrow.
  QTest::newRow("a refused value, with the window's message")
      << edited(clean, {{213, 9}}) << edited(clean, {{213, 2}})
      << QStringList{repeat + QStringLiteral("9 — ") + text::kRepeatModeOutOfRange +
                     QStringLiteral(" → Répéter tout")}
      << 0 << 0;
  // A file cut short: its two warnings shift nothing, its missing byte is 0.
  QTest::newRow("620 bytes, the repeat mode apart")
      << edited(clean, {{213, 1}}).left(620) << edited(clean, {{213, 2}, {620, 0}})
      << QStringList{repeat + QStringLiteral("Répéter 1 → Répéter tout")} << 0 << 0;
  // The cut file has offsets 0 to 619, so byte 620 is read as 0 and differs from 7. No setting
  // covers it, so it is counted and not listed.
  QTest::newRow("620 bytes against its last byte")
      << clean.left(620) << edited(clean, {{620, 7}}) << QStringList() << 1 << 0;
  // The 179 bytes past the end are not compared at all: the counts stay 0 although the two files
  // have different lengths.
  QTest::newRow("800 bytes against its first 621")
      << clean + QByteArray(179, '\xff') << clean << QStringList() << 0 << 0;
  // Changing bits of the byte already there makes it differ whatever the clean file holds; a fixed
  // value could happen to be the same.
  QTest::newRow("three bytes no setting covers")
      << clean
      << edited(clean, {{0, uchar(clean[0]) ^ 1}, {112, uchar(clean[112]) ^ 0x80}, {616, uchar(clean[616]) ^ 0xff}})
      << QStringList() << 3 << 0;
  // The gains read their low byte alone, the levels their high byte.
  QTest::newRow("a gain's high bytes, a level's low ones")
      << edited(clean, {{268, 0}, {269, 0}, {597, 2}, {598, 0}, {599, 64}})
      << edited(clean, {{268, 9}, {269, 9}, {597, 7}, {598, 0}, {599, 64}}) << QStringList() << 0 << 3;
  // Clearing the third byte takes away 65536: 87500 - 65536 = 21964 kHz, rounded to 22,0. A slot
  // is six bytes with three used, so byte 123 right after them belongs to no setting and is
  // counted apart.
  QTest::newRow("an FM slot's third byte, and an uncovered byte beside it")
      << edited(clean, {{120, 204}, {121, 85}, {122, 1}, {123, 0}})
      << edited(clean, {{120, 204}, {121, 85}, {122, 0}, {123, 1}})
      << QStringList{QStringLiteral("Fréquences FM, A : 87,5 → 22,0")} << 1 << 0;
}

void TestSettingsReport::comparison() {
  QFETCH(QByteArray, a);
  QFETCH(QByteArray, b);
  QFETCH(QStringList, differences);
  QFETCH(int, uncovered);
  QFETCH(int, unread);
  const SettingsComparison comparison = compareSettings(a, b, QStringLiteral(","));
  // Checked first, because two files that can't be compared also give an empty list of
  // differences.
  QVERIFY(comparison.comparable());
  QStringList lines;
  for (const SettingDifference& d : comparison.differences)
    lines << d.key.name() + QStringLiteral(" : ") + d.inA + QStringLiteral(" → ") + d.inB;
  // The list must match in order as well as content, so differences come out in the order of the
  // report.
  QCOMPARE(lines, differences);
  QCOMPARE(comparison.uncoveredBytes, uncovered);
  // Example: in the row where a gain's two high bytes and a level's low byte change, no value
  // changes, so no difference is listed and the three bytes are counted here.
  QCOMPARE(comparison.unreadSettingBytes, unread);
  // Nothing differs exactly when the window loads both to the same bytes.
  QCOMPARE(comparison.same(), comparison.a.fileBytes == comparison.b.fileBytes);
  // Each file's warnings stay with its report.
  QCOMPARE(comparison.a.warnings.isEmpty(), a.size() == kFileSize);
  // A file has warnings exactly when its length isn't the normal one, whatever the length of the
  // file it is compared with.
  QCOMPARE(comparison.b.warnings.isEmpty(), b.size() == kFileSize);
  // The other way round: the same settings, the values swapped.
  const SettingsComparison back = compareSettings(b, a, QStringLiteral(","));
  QCOMPARE(back.differences.size(), comparison.differences.size());
  // The two lists have the same size, checked just above, so one index is good for both.
  for (qsizetype i = 0; i < back.differences.size(); ++i) {
    QCOMPARE(back.differences[i].key, comparison.differences[i].key);
    QCOMPARE(back.differences[i].inA, comparison.differences[i].inB);
  }
  // Swapping the files doesn't change how many uncovered bytes differ.
  QCOMPARE(back.uncoveredBytes, uncovered);
}

void TestSettingsReport::comparisonOfEverySetting() {
  // Two files apart in every field: every setting, once, with its bytes.
  const SettingsComparison comparison =
      compareSettings(contrastingSettingsFile(0), contrastingSettingsFile(1), QStringLiteral(","));
  const SettingsReport& report = comparison.a;
  // Equal sizes mean that each entry has a difference. The loop then matches them by position,
  // which proves that none is missing, doubled or out of order.
  QCOMPARE(comparison.differences.size(), report.entries.size());
  for (qsizetype i = 0; i < report.entries.size(); ++i) {
    const SettingDifference& d = comparison.differences[i];
    QCOMPARE(d.key, report.entries[i].key());
    QCOMPARE(d.offsets, report.entries[i].offsets);
    // The difference shows the value as the report does, message included if there is one. The key
    // was taken from the first report and must be found in the second, since the result is used at
    // once.
    QCOMPARE(d.inB, comparison.b.find(d.key)->shownValue());
  }
  // The two files differ only in bytes that settings cover.
  QCOMPARE(comparison.uncoveredBytes, 0);
  // A file that is no settings file compares with nothing.
  const SettingsComparison tooLong =
      compareSettings(contrastingSettingsFile(0), patternBytes(801), QStringLiteral(","));
  // With one file refused, the comparison is neither comparable nor the same; the empty list of
  // differences must not be taken for equality. The reason is found in the report of the file at
  // fault.
  QVERIFY(!tooLong.comparable());
  QVERIFY(!tooLong.same());
  QCOMPARE(tooLong.b.error, text::kReadFailed);
  QVERIFY(tooLong.differences.isEmpty());
}

void TestSettingsReport::merge_data() {
  // What the program last read or wrote on the player (base), the window's
  // image (mine), the player's file now (theirs); the merge's bytes, the
  // settings it changes on the player and those changed on both sides.
  QTest::addColumn<QByteArray>("base");
  QTest::addColumn<QByteArray>("mine");
  QTest::addColumn<QByteArray>("theirs");
  QTest::addColumn<QByteArray>("merged");
  // Names are in the order of the report. A setting changed on both sides to different values is
  // in both lists.
  QTest::addColumn<QStringList>("written");
  QTest::addColumn<QStringList>("conflicts");
  const QString repeat = QStringLiteral("Paramètres, Modes répétition");
  // The two bytes are fixed here so that each edit below is a real change, whatever the clean file
  // holds.
  const QByteArray base = edited(cleanSettingsFile(5), {{213, 1}, {222, 0}});
  const QByteArray theirs = edited(base, {{222, 3}});  // the player changed its power-off
  // Nothing changed in the window, so the player's file comes out as it is and nothing is written.
  QTest::newRow("nothing of mine") << base << base << theirs << theirs << QStringList() << QStringList();
  // Each side changed another setting, so both changes are kept. Only the owner's is listed as
  // written, since the player already has its own.
  QTest::newRow("different settings") << base << edited(base, {{213, 2}}) << theirs << edited(theirs, {{213, 2}})
                                      << QStringList{repeat} << QStringList();
  // Mine says 2 and theirs 3, where the base had 1: the owner's 2 wins, and the setting is named
  // as written and as a conflict.
  QTest::newRow("the same setting, another value")
      << base << edited(base, {{213, 2}}) << edited(theirs, {{213, 3}}) << edited(theirs, {{213, 2}})
      << QStringList{repeat} << QStringList{repeat};
  // Both sides went from 1 to 2. There is nothing left to write and nothing to settle, so both
  // lists are empty.
  QTest::newRow("the same setting, the same value") << base << edited(base, {{213, 2}}) << edited(theirs, {{213, 2}})
                                                    << edited(theirs, {{213, 2}}) << QStringList() << QStringList();
  // Per setting: one FM box, one band of one preset.
  const Edits boxA{{120, 0x8C}, {121, 0x5D}, {122, 0x01}};  // 89,5
  // The same frequency in hexadecimal: 0xCC + 0x55 × 256 + 0x01 × 65536 = 87500 kHz.
  const Edits boxB{{126, 0xCC}, {127, 0x55}, {128, 0x01}};  // 87,5
  // The boxes are merged one by one: box A comes from the window and box B from the player.
  // Merging FM as a whole would lose one of them.
  QTest::newRow("two FM boxes") << base << edited(base, boxA) << edited(base, boxB)
                                << edited(edited(base, boxB), boxA) << QStringList{QStringLiteral("Fréquences FM, A")}
                                << QStringList();
  // Preset 1 is jazz, and its bands 0 and 1 are 62 and 250. Each offset is that of the gain's low
  // byte.
  const int jazz62 = gainOffset(1, 0);
  const int jazz250 = gainOffset(1, 1);
  // The player's gain is -2 over three bytes, 0xFE 0xFF 0xFF, of which the first is read: 254 -
  // 256 = -2. Both gains must survive, although they are in the same preset.
  QTest::newRow("two bands of one preset")
      << base << edited(base, {{jazz62, 7}, {jazz62 + 1, 0}, {jazz62 + 2, 0}})
      << edited(base, {{jazz250, 0xFE}, {jazz250 + 1, 0xFF}, {jazz250 + 2, 0xFF}})
      << edited(base, {{jazz250, 0xFE},
                       {jazz250 + 1, 0xFF},
                       {jazz250 + 2, 0xFF},
                       {jazz62, 7},
                       {jazz62 + 1, 0},
                       {jazz62 + 2, 0}})
      << QStringList{QStringLiteral("Egaliseur, jazz, 62")} << QStringList();
  // The bytes no setting covers are the player's, an FM slot's three others included.
  const Edits noise{{0, 0x11}, {123, 0x22}, {500, 0x33}, {620, 0x44}};
  // The window's image has its own values in bytes 0 and 124, which no setting covers. They are
  // dropped, even at byte 0 where the player's file changed too, and this isn't reported as a
  // conflict.
  QTest::newRow("unknown bytes, theirs kept")
      << base << edited(edited(base, {{213, 2}}), {{0, 0x55}, {124, 0x66}}) << edited(base, noise)
      << edited(edited(base, noise), {{213, 2}}) << QStringList{repeat} << QStringList();
  // The short file from the player is filled up with a 0, so the merged file has the full length
  // and byte 620 is 0.
  QTest::newRow("a player's file of 620 bytes")
      << base << edited(base, {{213, 2}}) << edited(base, {{620, 0}}).left(620) << edited(base, {{213, 2}, {620, 0}})
      << QStringList{repeat} << QStringList();
  // What the window rewrites when it loads a file, keeping the value, is no
  // change of the owner's: the player's bytes stay.
  const int trubass = field::trubassLevel.offset;
  // Bytes that are not what the window would write but read as ordinary values: two low bytes of a
  // level, the middle byte of a gain, and contrast 53, shown as 5.
  const Edits odd{{trubass, 7}, {trubass + 1, 9}, {jazz62 + 1, 5}, {field::contrast, 53}};
  // The same settings as the window writes them: the ignored bytes cleared and the contrast a
  // round 50. None of the values shown changes.
  const Edits rewritten{{trubass, 2}, {trubass + 1, 0}, {jazz62 + 1, 0}, {field::contrast, 50}};
  const QByteArray oddBase = edited(edited(base, {{trubass + 2, 64}}), odd);  // level 5, a gain, contrast 5
  // Mine differs from the base in bytes but not in any value. Comparing bytes would take this for
  // a change by the owner and write to settings nobody touched.
  QTest::newRow("the window's rewriting") << oddBase << edited(oddBase, rewritten) << edited(oddBase, {{222, 3}})
                                          << edited(oddBase, {{222, 3}}) << QStringList() << QStringList();
  // Here the high byte goes from 64 to 51, so the level really changes. All three of its bytes are
  // then taken from the window's image, the low ones included.
  QTest::newRow("the window's rewriting, and the owner's level")
      << oddBase << edited(oddBase, {{trubass, 54}, {trubass + 1, 51}, {trubass + 2, 51}}) << oddBase
      << edited(oddBase, {{trubass, 54}, {trubass + 1, 51}, {trubass + 2, 51}})
      << QStringList{QStringLiteral("WOW-SRS-3D, True bass")} << QStringList();
  // Every setting changed on both sides: the owner's everywhere, the
  // player's bytes between them (an FM slot's three other bytes among them).
  const QByteArray everyOther = contrastingSettingsFile(1);
  SettingsImage third;
  // 200 is past the last button of each group. The merge must treat a refused index as any other
  // value and find a conflict there.
  for (const IndexField& f : kIndexFields) third.setIndex(f, 200);  // refused: a value all the same
  // Steps of 300 kHz give each slot a frequency of its own, from 95000 for the first, so a mix-up
  // between slots would show in the merged bytes.
  for (int k = 0; k < kFmSlots; ++k) third.encodeFrequency(k, 95000 + 300 * k);
  // The remainder keeps each gain within the slider's range while it varies with preset and band.
  // With -12 and 20 as the ends there are 33 values: preset 0, band 0 gets -12 + 11 = -1, and
  // preset 1, band 0 gets 2.
  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b)
      third.encodeGain(p, b, kMinGain + (3 * p + 7 * b + 11) % (kMaxGain - kMinGain + 1));
  third.encodeLevel(field::sound3dLevel, 5);
  third.encodeLevel(field::trubassLevel, 1);
  third.encodeContrast(6);
  // The bytes between the settings get a pattern of their own, cut to 8 bits: offset 112 gives
  // 785, stored as 17. This lets the merged file show which side each of them came from.
  for (int offset = 0; offset < kFileSize; ++offset)
    if (!coveredByField(offset)) third[offset] = quint8(offset * 7 + 1);
  const QByteArray theirsEverywhere = third.fileBytes();
  // Worked out byte by byte and without mergeSettings(): the player's file, with each covered byte
  // replaced by the window's.
  QByteArray expected = theirsEverywhere;
  for (int offset = 0; offset < kFileSize; ++offset)
    if (coveredByField(offset)) expected[offset] = everyOther[offset];
  // The names of all the settings, in report order. The list serves twice in the row below, since
  // each setting is both written and in conflict.
  QStringList everySetting;
  for (const SettingEntry& entry : reportSettings(everyOther, QStringLiteral(",")).entries)
    everySetting << entry.key().name();
  QTest::newRow("every setting, on both sides")
      << contrastingSettingsFile(0) << everyOther << theirsEverywhere << expected << everySetting << everySetting;
}

// Checks the merged bytes and the two lists of names against the row, then checks the merge
// against itself by comparing its result with the player's file.
void TestSettingsReport::merge() {
  QFETCH(QByteArray, base);
  QFETCH(QByteArray, mine);
  QFETCH(QByteArray, theirs);
  QFETCH(QByteArray, merged);
  QFETCH(QStringList, written);
  QFETCH(QStringList, conflicts);
  const SettingsMerge merge = mergeSettings(base, mine, theirs);
  // The result has the full length even when the player's file is shorter, as in the row of 620
  // bytes.
  QCOMPARE(merge.bytes.size(), kFileSize);
  QCOMPARE(merge.bytes, merged);
  // Turns keys into readable names, so a failure prints the settings concerned.
  const auto names = [](const QList<SettingKey>& keys) {
    QStringList out;
    for (const SettingKey& key : keys) out << key.name();
    return out;
  };
  QCOMPARE(names(merge.written), written);
  QCOMPARE(names(merge.conflicts), conflicts);
  // What the merge changes on the player is what it says it changes.
  const SettingsComparison change = compareSettings(theirs, merge.bytes, QStringLiteral(","));
  QStringList changed;
  for (const SettingDifference& d : change.differences) changed << d.key.name();
  // The settings that differ between the player's file and the result must be those the merge says
  // it writes, in the same order. A change it didn't report would fail here even if the row's
  // bytes had been given wrongly too.
  QCOMPARE(changed, written);
  // No uncovered byte of the player's may change, whatever the window's image holds in its place.
  QCOMPARE(change.uncoveredBytes, 0);
}

// The include after this line brings in the code that moc generates for the Q_OBJECT class above.
// The class is defined in a source file and not in a header, so that code must be included here,
// after the definition.
QTEST_GUILESS_MAIN(TestSettingsReport)
#include "tst_settings_report.moc"
