// Form1: the program's one window.
//
// The window owns the settings image, the paths, and every control. Controls
// keep their form names, both as members and as object names (tests find them
// by name); an indexed control array is a list whose handler gets the index.
#pragma once

#include "image/settings_image.h"
#include "image/storage.h"
#include "platform/platform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace ovaro {

class Form1 : public QWidget {
  Q_OBJECT

  Platform& platform_;  // first: the members below are built from it

 public:
  explicit Form1(Platform& platform, QWidget* parent = nullptr);

  Platform& platform() { return platform_; }

  // The state of the whole run.
  SettingsImage tab_reglages;
  Storage storage{platform_, tab_reglages};  // chemin_appareil, chemin_lecture

  // Reads chemin_lecture into the image and fills every page from it.
  void fin_init();

  // Commands.
  void writeToPlayer();  // "Ecrire ovaro"
  void writeBackup();    // "Sauvegarde "

  // Controls directly on the window.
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
  QLabel* Label11;           // the device root
  QLabel* Label12;
  QLabel* Label13;           // hint line
  QLabel* Label14;
  QLabel* Label18;
  QLabel* Label19;
  QGroupBox* Frame13;        // "A<>B-Rec"
  QGroupBox* Frame8;         // "Contraste"
  QGroupBox* parametre;
  QGroupBox* Freq_FM;
  QGroupBox* egaliseur;
  QGroupBox* srs;

  // Equalizer page.
  QComboBox* Combo1;  // preset list

 private:
  void buildWindow();
};

// Status texts.
inline const QString kUnsavedWarning =
    QStringLiteral("attention votre modification n'est pas enregistée dans l'ovaro");
inline const QString kWrittenToPlayer = QStringLiteral(" vos modifications on été effectués sur l'ovaro");
inline const QString kBackupWritten = QStringLiteral("fichier sauvegardé");
inline const QString kFileLoaded = QStringLiteral("fichier bien chargé");

}  // namespace ovaro
