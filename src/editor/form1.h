// Form1: the program's one window.
//
// The window owns the settings image, the paths and every control. Controls
// keep their form names, as members and as object names (tests find them by
// name). An indexed control array is an std::array of widgets, or an
// OptionArray whose buttons are named "Option3_0", "Option3_1", ...
//
// Setting a control from code runs its edit handler exactly as a user change
// does, and only when the value changes: the handlers hang on the controls'
// change signals, which Qt delivers synchronously, nested in the setter.
#pragma once

#include "controls.h"
#include "image/settings_image.h"
#include "image/storage.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <array>

namespace ovaro {

class Form1 : public QWidget {
  Q_OBJECT

  Platform& platform_;  // first: the members below are built from it

 public:
  explicit Form1(Platform& platform, QWidget* parent = nullptr);

  Platform& platform() { return platform_; }

  // --- The state of the whole run ---------------------------------------
  SettingsImage tab_reglages;
  Storage storage{platform_, tab_reglages};  // chemin_appareil, chemin_lecture
  // Built-in band gains, [band][preset]; room for 6 bands and 16 presets,
  // filled (bands 0..4, presets 0..10) by every successful load.
  std::array<std::array<qint16, 16>, 6> tab_egal_defaut{};
  qint16 case_fm = 0;  // the FM box the next station transfer fills
  QString chemin_stations;  // station_fm2.csv

  // --- Public routines ------------------------------------------------------
  // Reads chemin_lecture into the image and sets every control from it.
  void fin_init();
  // Sets the five band sliders from the gains of the preset chosen in Combo1.
  void maj_fen_aa();

  // Reads the station directory into Combo2 and lists the first city's stations.
  void loadStationDirectory();

  // The list index of the entry chosen in Combo1, or -1 while the user's
  // typing there names no entry.
  int chosenPreset() const;

  enum class Page { General, Fm, Parameters, Equalizer, Srs };
  void showPage(Page page);

  // --- Controls directly on the window -----------------------------------------
  QPushButton* Command5;     // "Général"
  QPushButton* Command6;     // "Fréquences FM"
  QPushButton* Command3;     // "Paramètres"
  QPushButton* show_egal;    // "Egaliseur"
  QPushButton* Command9;     // "WOW-SRS-3D"
  QPushButton* Command1;     // "lire ovaro"
  QPushButton* enreg_ovaro;  // "Ecrire ovaro"
  QPushButton* Command2;     // "Lire sauvegarde"
  QPushButton* Command8;     // "Sauvegarde "
  QPushButton* fin;          // "Fin"
  QLabel* Label10;           // status line
  PathLabel* Label11;        // the device root
  QLabel* Label12;           // "Disque ovaro trouvé :"
  QLabel* Label13;           // hint line
  QLabel* Label14;           // contact line
  QLabel* Label18;           // updates line
  QLabel* Label19;           // thanks
  QGroupBox* parametre;      // the four page frames
  QGroupBox* Freq_FM;
  QGroupBox* egaliseur;
  QGroupBox* srs;

  // --- Home page ("Général") ---------------------------------------------------
  QGroupBox* Frame13;        // "A<>B-Rec"
  OptionArray* Option11;     // indice_abrec
  QGroupBox* Frame8;         // "Contraste"
  LevelScrollBar* VScroll2;  // contrast 0..10
  QLabel* Label1;            // its value

  // --- "Paramètres" -------------------------------------------------------------
  QGroupBox* Frame2;
  OptionArray* Option3;  // indice_repetition
  QGroupBox* Frame3;
  OptionArray* Option4;  // indice_qualite
  QGroupBox* Frame4;
  OptionArray* Option5;  // indice_defilement
  QGroupBox* Frame5;
  OptionArray* Option6;  // indice_extinction
  QGroupBox* Frame1;
  OptionArray* Option7;  // indice_retroeclairage
  QGroupBox* Frame6;
  OptionArray* Option8;  // indice_usb

  // --- "WOW-SRS-3D" ---------------------------------------------------------------
  QGroupBox* Frame11;        // "True bass"
  LevelScrollBar* VScroll3;  // niveau_trubass 0..10
  QLabel* Label15;
  QGroupBox* Frame12;        // "Son 3D"
  LevelScrollBar* VScroll4;  // niveau_3d 0..10
  QLabel* Label17;
  QGroupBox* Frame7;
  OptionArray* Option9;      // indice_ecouteurs
  QGroupBox* Frame10;
  OptionArray* Option10;     // indice_focus

  // --- "Egaliseur" ------------------------------------------------------------------
  QComboBox* Combo1;                           // preset list
  std::array<LevelScrollBar*, 5> VScroll1{};   // band gains -12..20
  std::array<QLabel*, 5> bandLabels{};         // Label4 .. Label8: "62" .. "16K"
  std::array<ClickableLabel*, 5> Label2{};     // band values
  QPushButton* def_egal;                       // "Valeurs par défaut"
  QPushButton* raz_egali;                      // "Mise à normal"
  QLabel* Label3;                              // "Egaliseur actif"
  OptionArray* Option1;                        // indice_egaliseur

  // --- "Fréquences FM" ----------------------------------------------------------------
  std::array<QLabel*, 20> Label9{};     // row letters "A" .. "T"
  std::array<QLineEdit*, 20> Text1{};   // frequency boxes; 10..19 disabled
  OptionArray* Option2;                 // indice_fm; all disabled
  WrappingButton* enreg_f_fm;           // "    valide les fréquences FM"
  QLabel* Label16;                      // instructions
  QComboBox* Combo2;                    // cities
  QListWidget* List1;                   // stations of the chosen city

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void buildWindow();
  void buildGeneralPage();
  void buildParametersPage();
  void buildSrsPage();
  void buildEqualizerPage();
  void buildFmPage();

  // An option array whose handler writes its index field, with the
  // unsaved-change warning unless warns is false.
  OptionArray* bindIndexField(OptionArray* array, IndexField field, bool warns);
  void warnUnsaved();
  void hoverOver(QWidget* control);

  // Commands.
  void writeToPlayer();  // "Ecrire ovaro"
  void writeBackup();    // "Sauvegarde "
  void readBackup();     // "Lire sauvegarde"

  // Equalizer page.
  void onBandChanged(int band, int gain);
  void setBandsFromBuiltIn();  // "Valeurs par défaut"
  void setBandsFlat();         // "Mise à normal"
  void onPresetTyped(const QString& text);

  // FM page.
  void validateFrequencies();  // "    valide les fréquences FM"
  void chooseTargetBox(int box);
  void selectCity();       // Combo2: an entry chosen
  void fillStationList();
  void transferStation();  // List1: a double-click

  QHash<QWidget*, QString> hints_;
  bool cityFillRunning_ = false;
  bool cityFillRestart_ = false;
};

// Status texts.
inline const QString kUnsavedWarning =
    QStringLiteral("attention votre modification n'est pas enregistée dans l'ovaro");
inline const QString kWrittenToPlayer = QStringLiteral(" vos modifications on été effectués sur l'ovaro");
inline const QString kBackupWritten = QStringLiteral("fichier sauvegardé");
inline const QString kFileLoaded = QStringLiteral("fichier bien chargé");

// The FM page's light cyan, and the box colours of that page.
inline const QColor kFmPageColour(192, 255, 255);
inline const QColor kBoxWhite(255, 255, 255);
inline const QColor kBoxChosen(0, 255, 255);
inline const QColor kBoxNextTarget = kFmPageColour;  // a station transfer's next target

// kHz as the FM boxes show them ("###.0"): tenths of MHz rounded, a half up,
// computed on the integer, with the given decimal separator.
QString formatFrequency(int khz, const QString& decimalSeparator);

}  // namespace ovaro
