// Every text the program says to its user: the message boxes, the status
// line, the hint line, and the reasons it gives when a file operation fails.
//
// Owners of the player have known most of these texts in this very form for
// years, odd spellings included ("enregistée", "on été effectués", "je ne
// reconnait pas"): they are kept exactly as they stand. Tests compare against
// these same constants.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

namespace ovaro::text {

// A path as the user's system writes it, wherever a text names a file or a
// folder: C:\Users\alice\settings.dat on Windows (Qt keeps "/" inside).
inline QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

// --- Start-up ------------------------------------------------------------------
inline const QString kPlayerNotFound = QStringLiteral("l'ovaro n'a pas été trouvé");
// The player's file is not 621 bytes long: "attention 620".
inline QString wrongLength(qint64 length) { return QStringLiteral("attention ") + QString::number(length); }
inline const QString kPlayerNotRecognised = QStringLiteral("je ne reconnait pas l'ovaro");

// --- Loading a settings file ------------------------------------------------------
inline const QString kReadFailed = QStringLiteral("je ne reconnais pas un OVARO muni du firmware 2,226");
inline const QString kFmPresetOutOfRange = QStringLiteral("indice de fréquence FM en dehors de la plage");
inline const QString kEqualizerModeOutOfRange = QStringLiteral("indice d'égaliseur en dehors de la plage");
inline const QString kRepeatModeOutOfRange = QStringLiteral("indice de mode de répétition en dehors de la plage");
inline const QString kAutoOffOutOfRange = QStringLiteral("indice extinction ovaro en dehors de la plage");
inline const QString kBacklightOutOfRange = QStringLiteral("indice rétroéclairage ovaro en dehors de la plage");
inline const QString kUsbModeOutOfRange = QStringLiteral("indice mode usb ovaro en dehors de la plage");
inline const QString kRecordingQualityOutOfRange =
    QStringLiteral("indice qualité d'enregistrement ovaro en dehors de la plage");
inline const QString kScrollSpeedOutOfRange =
    QStringLiteral("indice vitesse de défilement ovaro en dehors de la plage");
inline const QString kAbRecKeyOutOfRange = QStringLiteral("indice abrec ovaro en dehors de la plage");
inline const QString kFocusOutOfRange = QStringLiteral("indice focus ovaro en dehors de la plage");
inline const QString kHeadphonesOutOfRange = QStringLiteral("indice type d'écouteurs ovaro en dehors de la plage");
inline const QString kContrastOutOfRange = QStringLiteral("indice contraste ovaro en dehors de la plage");
// A stored band gain the slider cannot hold.
inline QString gainOutOfRange(const QString& preset, const QString& band, int gain) {
  return QStringLiteral("gain de l'égaliseur %1 bande %2 en dehors de la plage (%3)").arg(preset, band).arg(gain);
}

// A stored SRS level code that is none of the eleven. The window says nothing
// of it (the slider goes to the middle); the settings report marks it so.
inline const QString kUnknownLevelCode = QStringLiteral("code de niveau inconnu");

// --- The status line -------------------------------------------------------------
inline const QString kUnsavedWarning =
    QStringLiteral("attention votre modification n'est pas enregistée dans l'ovaro");
inline const QString kWrittenToPlayer = QStringLiteral(" vos modifications on été effectués sur l'ovaro");
inline const QString kBackupWritten = QStringLiteral("fichier sauvegardé");
inline const QString kFileLoaded = QStringLiteral("fichier bien chargé");

// --- Validating the FM boxes --------------------------------------------------------
inline const QString kFrequencyRefused = QStringLiteral("erreur");
// Box k (0-based) holds no readable frequency: numbered from 1, after two blanks.
inline QString unreadableFrequency(int box) {
  return QStringLiteral("mauvaise valeur pour la fréquence ") + QLatin1Char(' ') + QString::number(box + 1);
}

// --- Writing while FM boxes hold frequencies not validated -----------------------
// Asked by "Ecrire ovaro" and "Sauvegarde " before they write; the rows are
// named by their letters.
enum class Destination { kPlayer, kBackup };
inline QString rowLetters(const QStringList& rows) {
  if (rows.size() < 2) return rows.join(QString());
  return rows.mid(0, rows.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" et ") + rows.last();
}
inline QString unvalidatedFrequencies(const QStringList& rows, Destination to) {
  const QString where = to == Destination::kPlayer ? QStringLiteral("qui vont être écrits sur l'ovaro")
                                                   : QStringLiteral("qui vont être sauvegardés");
  if (rows.size() == 1)
    return QStringLiteral(
               "La fréquence FM de la case %1 n'a pas été validée (« valide les fréquences FM ») : "
               "elle n'est pas dans les réglages %2.")
        .arg(rows.first(), where);
  return QStringLiteral(
             "Les fréquences FM des cases %1 n'ont pas été validées (« valide les fréquences FM ») : "
             "elles ne sont pas dans les réglages %2.")
      .arg(rowLetters(rows), where);
}
// The answers, in this order: validate the boxes first, write without them, cancel.
inline QStringList unvalidatedAnswers(qsizetype rows, Destination to) {
  const bool player = to == Destination::kPlayer;
  const QString without = rows == 1 ? QStringLiteral(" sans elle") : QStringLiteral(" sans elles");
  return {player ? QStringLiteral("Valider puis écrire") : QStringLiteral("Valider puis sauvegarder"),
          (player ? QStringLiteral("Écrire") : QStringLiteral("Sauvegarder")) + without, QStringLiteral("Annuler")};
}

// --- Writing ----------------------------------------------------------------------
inline QString playerWriteFailed(const QString& path, const QString& reason) {
  return QStringLiteral("L'écriture sur l'ovaro a échoué (%1) : %2.").arg(shownPath(path), reason);
}
// What the player's file holds after a failed write, told after the failure.
inline const QString kPlayerFileUnchanged = QStringLiteral(" Le fichier de l'ovaro n'a pas été modifié.");
inline const QString kPlayerFileHasChanges =
    QStringLiteral(" Relu sur l'ovaro, le fichier contient pourtant vos modifications.");
inline const QString kPlayerFileUnknown = QStringLiteral(
    " Le fichier de l'ovaro n'a pas pu être relu : il est peut-être incomplet. "
    "Réessayez « Ecrire ovaro », et gardez vos réglages avec « Sauvegarde ».");
// Why a write to the player was not even tried.
inline const QString kPlayerUnplugged = QStringLiteral("l'ovaro n'est plus branché");
// The file at the player's place is not the player's (unplugged, another
// disk mounted there): nothing was written. recognisable: the player's
// volume has a serial, by which the program will know it again.
inline QString playerGone(const QString& root, bool recognisable) {
  if (recognisable)
    return QStringLiteral(
               "L'ovaro n'est plus branché sur %1 : rien n'a été écrit. "
               "Rebranchez-le : le programme le retrouvera, et vos réglages sont toujours là.")
        .arg(shownPath(root));
  return QStringLiteral(
             "L'ovaro n'est plus branché sur %1 : rien n'a été écrit. Son disque n'a pas de numéro de série : "
             "rebranché, le programme ne pourra pas savoir si c'est le même ovaro, et « lire ovaro » le lira. "
             "Vos réglages sont toujours là (« Sauvegarde » les garde).")
      .arg(shownPath(root));
}
// "lire ovaro" with no file at the player's place.
inline QString playerNotPlugged(const QString& root) {
  return QStringLiteral("L'ovaro n'est pas branché sur %1 : rien n'a été lu.").arg(shownPath(root));
}
// Written to the player found at another place than the window showed.
inline QString writtenToPlayerAt(const QString& root) {
  return kWrittenToPlayer + QStringLiteral(" (%1)").arg(shownPath(root));
}
// The write landed, but hidden, system and read-only could not be set again.
inline QString writtenButNotProtected(const QString& reason) {
  return QStringLiteral(
             " vos modifications on été effectués sur l'ovaro, mais le fichier n'a pas pu être "
             "remis en lecture seule (%1)")
      .arg(reason);
}

// --- Following the player ------------------------------------------------------------
// In the status line; each says when the changes shown are not on the player yet.
inline QString withUnsavedWarning(const QString& said, bool unsaved) {
  return unsaved ? said + QStringLiteral(" — ") + kUnsavedWarning : said;
}
inline QString playerAway(bool unsaved) {
  return withUnsavedWarning(QStringLiteral("l'ovaro a été débranché : « Ecrire ovaro » attend son retour"), unsaved);
}
inline QString playerBack(const QString& root, bool unsaved) {
  return withUnsavedWarning(QStringLiteral("l'ovaro est de retour (%1)").arg(shownPath(root)), unsaved);
}
// A disk at the player's place that nothing can tell to be it or not (its
// volume has no serial, and it was mounted again).
inline QString cannotTellPlayer(const QString& root, bool unsaved) {
  return withUnsavedWarning(QStringLiteral("un disque est branché à %1 : le programme ne peut pas savoir si c'est le "
                                           "même ovaro ; « lire ovaro » le lit")
                                .arg(shownPath(root)),
                            unsaved);
}
inline QString otherPlayer(const QString& root, bool unsaved) {
  return withUnsavedWarning(
      QStringLiteral("un autre ovaro est branché (%1) : ce n'est pas celui-ci, il n'est pas utilisé")
          .arg(shownPath(root)),
      unsaved);
}

// --- Several players plugged in ------------------------------------------------------
inline QString playersFound(qsizetype count) { return QStringLiteral("%1 disques ovaro trouvés :").arg(count); }
// A volume's serial as Windows writes serials: "1234-ABCD".
inline QString serialDigits(quint32 serial) {
  const QString hex = QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
  return hex.left(4) + QLatin1Char('-') + hex.mid(4);
}
// A player's serial as the window shows it: "n° 1234-ABCD".
inline QString playerSerial(std::optional<quint32> serial) {
  return serial ? QStringLiteral("n° ") + serialDigits(*serial) : QStringLiteral("sans numéro de série");
}
// One of them: its root, its label and its serial.
inline QString foundPlayer(const QString& root, const QString& label, std::optional<quint32> serial) {
  return QStringLiteral("%1 — %2 — %3")
      .arg(shownPath(root), label.isEmpty() ? QStringLiteral("sans nom") : label, playerSerial(serial));
}
inline QString readOtherPlayer(const QString& root) {
  return QStringLiteral(
             "Vos modifications ne sont pas enregistées dans l'ovaro. Lire quand même l'ovaro branché sur %1 ?")
      .arg(shownPath(root));
}
// The answers, in this order: read the other player, cancel.
inline QStringList readOtherPlayerAnswers() { return {QStringLiteral("Lire cet ovaro"), QStringLiteral("Annuler")}; }

// --- Writing over a player's file that changed since it was read --------------------
// Who changed a setting that differs, since the program last read or wrote the player's file.
enum class ChangedBy { kPlayer, kOwner, kBoth };
// One setting that differs: "Paramètres, Modes répétition : Répéter un sur l'ovaro, Répéter tout à écrire",
// followed, for one the owner changed, by what "Écrire seulement mes modifications" does with it.
inline QString changedSetting(const QString& setting, const QString& onPlayer, const QString& toWrite,
                              ChangedBy by = ChangedBy::kPlayer) {
  QString said = QStringLiteral("%1 : %2 sur l'ovaro, %3 à écrire").arg(setting, onPlayer, toWrite);
  if (by == ChangedBy::kOwner) said += QStringLiteral(" (votre modification)");
  if (by == ChangedBy::kBoth) said += QStringLiteral(" (modifié ici et sur l'ovaro : votre valeur est écrite)");
  return said;
}
// settings: changedSetting of each, the owner's first; unshownBytes: how
// many of the bytes that differ the program does not show (those no setting
// covers, and those of a setting that it does not read); ownerChanges: how
// many of the settings the owner changed ("Écrire seulement mes
// modifications" writes those alone).
inline QString playerFileChanged(const QStringList& settings, int unshownBytes, qsizetype ownerChanges) {
  constexpr qsizetype kShown = 12;
  QString said = QStringLiteral(
      "Le fichier de l'ovaro a changé depuis qu'il a été lu ou écrit ici (l'ovaro a peut-être enregistré ses "
      "propres réglages, ou un autre programme l'a modifié).");
  if (settings.isEmpty()) {
    said += unshownBytes == 1 ? QStringLiteral(" Seul 1 octet que le programme ne montre pas diffère.")
            : unshownBytes > 1
                ? QStringLiteral(" Seuls %1 octets que le programme ne montre pas diffèrent.").arg(unshownBytes)
                : QStringLiteral(" Seuls des octets que le programme ne montre pas diffèrent.");
  } else {
    said += QStringLiteral(" Réglages qui diffèrent :\n");
    said += settings.mid(0, kShown).join(QLatin1Char('\n'));
    if (settings.size() > kShown) said += QStringLiteral("\n… et %1 autres").arg(settings.size() - kShown);
    if (unshownBytes == 1) said += QStringLiteral("\nDe plus, 1 octet que le programme ne montre pas diffère.");
    if (unshownBytes > 1)
      said += QStringLiteral("\nDe plus, %1 octets que le programme ne montre pas diffèrent.").arg(unshownBytes);
  }
  said += ownerChanges == 0
              ? QStringLiteral(
                    "\n\n« Écrire seulement mes modifications » laisse le fichier de l'ovaro tel qu'il est : aucun "
                    "de ces réglages n'a été modifié ici.")
          : ownerChanges == 1
              ? QStringLiteral(
                    "\n\n« Écrire seulement mes modifications » n'écrit que votre modification et laisse tout le "
                    "reste du fichier de l'ovaro tel qu'il est.")
              : QStringLiteral(
                    "\n\n« Écrire seulement mes modifications » n'écrit que vos %1 modifications et laisse tout le "
                    "reste du fichier de l'ovaro tel qu'il est.")
                    .arg(ownerChanges);
  return said + QStringLiteral("\n\nÉcrire vos réglages par-dessus ?");
}
// The answers, in this order: write anyway, write only the owner's changes
// into the player's file, read the player's file instead, cancel; the
// last, which writes nothing, is the default.
inline QStringList playerFileChangedAnswers() {
  return {QStringLiteral("Écrire quand même"), QStringLiteral("Écrire seulement mes modifications"),
          QStringLiteral("lire ovaro"), QStringLiteral("Annuler")};
}
inline constexpr int kPlayerFileChangedWrite = 0;      // "Écrire quand même"
inline constexpr int kPlayerFileChangedWriteMine = 1;  // "Écrire seulement mes modifications"
inline constexpr int kPlayerFileChangedRead = 2;       // "lire ovaro"
inline constexpr int kPlayerFileChangedDefault = 3;    // "Annuler"
// After "Écrire seulement mes modifications", after what the status line
// says of a write: the player kept its other settings (which the window
// shows now).
inline const QString kMergedIntoPlayer = QStringLiteral(", ses autres réglages gardés");
inline QString backupFailed(const QString& path, const QString& reason) {
  return QStringLiteral("La sauvegarde a échoué (%1) : %2.").arg(shownPath(path), reason);
}

// --- The history of the player's file ---------------------------------------------
// What the player's file held could not be kept in the history folder: said
// before the write goes on, or after the read.
inline QString historyNotKeptBeforeWrite(const QString& folder, const QString& reason) {
  return QStringLiteral(
             "Ce que contenait le fichier de l'ovaro n'a pas pu être gardé dans l'historique (%1) : %2. "
             "L'écriture se fait quand même.")
      .arg(shownPath(folder), reason);
}
inline QString historyNotKeptAfterRead(const QString& folder, const QString& reason) {
  return QStringLiteral("Ce que contient le fichier de l'ovaro n'a pas pu être gardé dans l'historique (%1) : %2.")
      .arg(shownPath(folder), reason);
}
// The button on the home page, and the window it opens.
inline const QString kHistoryButton = QStringLiteral("Historique");
inline const QString kHistoryHint = QStringLiteral(
    "En appuyant sur ce bouton, vous voyez ce que contenait le fichier de l'ovaro avant chaque écriture, "
    "et vous pouvez le recharger dans la fenêtre");
inline const QString kHistoryTitle = QStringLiteral("Historique du fichier de l'ovaro");
inline const QString kHistoryIntro = QStringLiteral(
    "Avant chaque écriture sur l'ovaro, et à la première lecture de chaque ovaro, le programme garde ce "
    "que contient son fichier. Les entrées, les plus récentes d'abord :");
inline const QString kHistoryEmpty =
    QStringLiteral("L'historique est vide : il se remplit à chaque écriture sur l'ovaro.");
// The columns of the entries, and of the settings that differ.
inline QStringList historyEntryColumns() {
  return {QStringLiteral("Date et heure"), QStringLiteral("Ovaro"), QStringLiteral("Différences avec la fenêtre")};
}
inline const QString kHistoryDifferencesCaption =
    QStringLiteral("Réglages de l'entrée choisie qui diffèrent de la fenêtre :");
inline QStringList historyDifferenceColumns() {
  return {QStringLiteral("Page"), QStringLiteral("Réglage"), QStringLiteral("Valeur alors"),
          QStringLiteral("Valeur maintenant")};
}
// How far an entry is from the window: its settings that differ, and the
// bytes that differ that the program does not show.
inline QString historyDifferenceCount(qsizetype settings, int unshownBytes) {
  if (settings == 0 && unshownBytes == 0) return QStringLiteral("identique");
  if (settings == 0)
    return unshownBytes == 1 ? QStringLiteral("aucun réglage (1 octet non montré)")
                             : QStringLiteral("aucun réglage (%1 octets non montrés)").arg(unshownBytes);
  return settings == 1 ? QStringLiteral("1 réglage") : QStringLiteral("%1 réglages").arg(settings);
}
inline const QString kHistoryEntryUnreadable = QStringLiteral("illisible");
// Under the settings that differ.
inline const QString kHistoryNoneChosen = QStringLiteral("Choisissez une entrée de l'historique.");
inline const QString kHistorySameAsWindow = QStringLiteral("Cette entrée est identique à la fenêtre.");
inline QString historyUnshownBytes(int count) {
  return count == 1 ? QStringLiteral("De plus, 1 octet que le programme ne montre pas diffère.")
                    : QStringLiteral("De plus, %1 octets que le programme ne montre pas diffèrent.").arg(count);
}
inline QString historyEntryNotRead(const QString& reason) {
  return QStringLiteral("Cette entrée ne peut pas être lue : %1.").arg(reason);
}
// Where the program keeps its files.
inline QString historyKeptIn(const QString& folder) {
  return QStringLiteral("L'historique est gardé dans : %1").arg(shownPath(folder));
}
inline QString backupKeptIn(const QString& path) {
  return QStringLiteral("La copie de sauvegarde (« Sauvegarde ») est gardée dans : %1").arg(shownPath(path));
}
inline const QString kHistoryLoad = QStringLiteral("Charger dans la fenêtre");
inline const QString kHistoryLoadDescription = QStringLiteral(
    "Met les réglages de l'entrée choisie dans la fenêtre, sans rien écrire : « Ecrire ovaro » les écrit");
inline const QString kHistoryClose = QStringLiteral("Fermer");
// What a screen reader calls the list and the table.
inline const QString kHistoryEntriesName = QStringLiteral("Entrées de l'historique");
inline const QString kHistoryDifferencesName = QStringLiteral("Réglages qui diffèrent de la fenêtre");

// --- Why a file operation failed (the reason in the two texts above) -----------
inline const QString kNoSuchFile = QStringLiteral("le fichier n'existe pas");
inline const QString kAccessDenied = QStringLiteral("accès refusé");
inline const QString kReadOnlyMedium = QStringLiteral("le support est en lecture seule");
inline const QString kMediumFull = QStringLiteral("le support est plein");
inline const QString kInputOutputError = QStringLiteral("erreur d'entrée-sortie (l'appareil a-t-il été débranché ?)");
inline const QString kDeviceGone = QStringLiteral("l'appareil n'est plus accessible");
// A link at the end of the path (opened without following it), or links that
// lead round in a circle or too deep.
inline const QString kSymbolicLinks =
    QStringLiteral("le chemin est un lien symbolique, ou passe par trop de liens symboliques");
inline const QString kIsFolder = QStringLiteral("le chemin est un dossier");
inline const QString kNotAFolderOnPath = QStringLiteral("un élément du chemin n'est pas un dossier");
inline const QString kNotRegularFile = QStringLiteral("ce n'est pas un fichier ordinaire");
inline const QString kHeldByAnotherProgram = QStringLiteral("le fichier est ouvert dans un autre programme");
inline const QString kWrongMediumType = QStringLiteral("le support n'est pas d'un type reconnu");
inline const QString kNameTooLong = QStringLiteral("le nom du fichier ou de son chemin est trop long");
inline const QString kInvalidName = QStringLiteral("le nom du fichier ou de son chemin n'est pas valable");
inline const QString kNameRefusedByMedium = QStringLiteral("le nom contient un caractère que le support refuse");
inline const QString kTooManyOpenFiles = QStringLiteral("trop de fichiers sont ouverts");
inline const QString kOutOfMemory = QStringLiteral("la mémoire manque");
inline const QString kFileTooBig = QStringLiteral("le fichier est trop gros");
inline const QString kFileReadOnly = QStringLiteral("le fichier est en lecture seule");
inline const QString kBusy = QStringLiteral("le fichier ou l'appareil est occupé");
inline const QString kBeingDeleted = QStringLiteral("le fichier est en cours de suppression");
inline const QString kTryAgain = QStringLiteral("la ressource est momentanément indisponible, réessayez");
inline const QString kInterrupted = QStringLiteral("l'opération a été interrompue");
inline const QString kCancelled = QStringLiteral("l'opération a été annulée");
inline const QString kAlreadyExists = QStringLiteral("le fichier existe déjà");
inline const QString kFolderNotEmpty = QStringLiteral("le dossier n'est pas vide");
inline const QString kOtherVolume = QStringLiteral("le fichier et sa destination ne sont pas sur le même volume");
inline const QString kTooManyLinks = QStringLiteral("le fichier a trop de liens");
inline const QString kInvalidOperation = QStringLiteral("le système refuse cette opération sur ce fichier");
inline const QString kNotSupported = QStringLiteral("le système de fichiers ne permet pas cette opération");
inline const QString kNotOpen = QStringLiteral("le fichier n'est pas ouvert");
inline const QString kReaderGone = QStringLiteral("le programme qui lisait à l'autre bout s'est arrêté");
inline const QString kBadAddress = QStringLiteral("adresse mémoire non valable (une faute du programme)");
inline const QString kNotLocked = QStringLiteral("le fichier ne peut pas être verrouillé");
inline const QString kDamaged = QStringLiteral("le système de fichiers est endommagé (faites vérifier le support)");
inline const QString kNetworkVolumeGone = QStringLiteral("le volume en réseau ne répond plus");
inline const QString kEncryptionKeyMissing = QStringLiteral("le fichier est chiffré et sa clé n'est pas chargée");
inline const QString kBlockedByAntivirus = QStringLiteral("l'antivirus a bloqué le fichier");
// An error code the program has no words for, nor (on Windows) the system;
// with its symbolic name when the C library gives one ("ENOMSG").
inline QString systemError(unsigned long code) { return QStringLiteral("erreur %1 du système").arg(code); }
inline QString systemError(long code, const QString& name) {
  return QStringLiteral("erreur %1 du système (%2)").arg(code).arg(name);
}
inline const QString kLongerThanAnyImage = QStringLiteral("le fichier fait plus de 800 octets");
inline QString folderNotCreated(const QString& folder) {
  return QStringLiteral("le dossier %1 ne peut pas être créé").arg(shownPath(folder));
}
// On standard error: the user's own station directory cannot be read, and
// the installed one is read in its place.
inline QString userStationsUnreadable(const QString& path, const QString& reason, const QString& instead) {
  return QStringLiteral(
             "ovaro-parametrage : le répertoire des stations « %1 » ne peut pas être lu (%2) ; "
             "lecture de « %3 » à la place")
      .arg(path, reason, instead);
}
// On standard error, at start-up: a record of the station directory (the
// text up to a comma or a line end) longer than the program reads of one,
// cut to its first characters; past the first few, the others counted.
inline QString stationRecordCut(const QString& path, qint64 line, qsizetype longest) {
  return QStringLiteral(
             "ovaro-parametrage : le répertoire des stations « %1 », ligne %2 : enregistrement de plus de %3 "
             "caractères, seuls les %3 premiers sont lus")
      .arg(shownPath(path))
      .arg(line)
      .arg(longest);
}
inline QString moreStationRecordsCut(const QString& path, qint64 count, qsizetype longest) {
  return QStringLiteral(
             "ovaro-parametrage : le répertoire des stations « %1 » : %2 autres enregistrements de plus de %3 "
             "caractères, coupés de même")
      .arg(shownPath(path))
      .arg(count)
      .arg(longest);
}
inline QString readBackFailed(const QString& reason) { return QStringLiteral("relecture impossible : ") + reason; }
inline const QString kReadBackDiffers = QStringLiteral("le fichier relu ne correspond pas à ce qui a été écrit");

// --- The hint line: what each button does -------------------------------------
inline const QString kGeneralPageHint =
    QStringLiteral("En appuyant sur ce bouton, vous avez accès à la page d'accueil du programme");
inline const QString kFmPageHint =
    QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications des fréquences FM");
inline const QString kParametersPageHint =
    QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications de différents paramètres");
inline const QString kEqualizerPageHint =
    QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications de l'égaliseur");
inline const QString kSrsPageHint =
    QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications des paramêtres son 3D");
inline const QString kReloadHint =
    QStringLiteral("En appuyant sur ce bouton, vous rechargez les infos qui sont stockées sur l'OVARO");
inline const QString kWritePlayerHint =
    QStringLiteral("en appuyant sur ce bouton, vous enregistrez vos modifications sur l'OVARO");
inline const QString kReadBackupHint = QStringLiteral(
    "En appuyant sur ce bouton, vous chargez les informations que vous aviez sauvegardée sur votre disque dur");
inline const QString kWriteBackupHint =
    QStringLiteral("En appuyant sur ce bouton, vous sauvegardez les informations courantes sur votre disque dur");
inline const QString kQuitHint =
    QStringLiteral("En appuyant sur ce bouton, vous mettez fin au programme de paramétrage de votre OVARO");
inline const QString kContactHint =
    QStringLiteral("Vous pouvez envoyer toutes remarques ou suggestions à cette adresse");
// After an edit that Ctrl+Z can undo.
inline const QString kUndoHint =
    QStringLiteral("Ctrl+Z annule la dernière modification, Ctrl+Maj+Z ou Ctrl+Y la rétablit");
inline const QString kPlayerChoiceHint = QStringLiteral(
    "Plusieurs disques ovaro sont branchés : choisissez celui dont vous voulez lire et modifier les réglages");
// After the last word of a hint that the hint line has no room for.
inline const QString kHintCut = QStringLiteral(" …");

// --- Why "Ecrire ovaro" is off: its hint while it is -----------------------------
// The reasons, one after the other.
inline QString writePlayerOffHint(const QStringList& reasons) {
  return QStringLiteral("« Ecrire ovaro » est désactivé ") + reasons.join(QStringLiteral(", et "));
}
// A reason that lasts until the program ends: a file read held values the
// window refuses (their lines of the settings report), or what the window
// said of a file it could not take (kReadFailed, kPlayerNotRecognised).
inline QString refusedValues(const QStringList& reportLines) {
  return QStringLiteral("jusqu'à la fin du programme, car des valeurs lues sont refusées : ") +
         reportLines.join(QStringLiteral(" ; "));
}
// Reasons that last while the player is not there to write to.
inline const QString kWriteOffWhilePlayerAway = QStringLiteral("tant que l'ovaro n'est pas branché");
inline QString writeOffWhileCannotTell(const QString& root) {
  return QStringLiteral(
             "tant que le programme ne peut pas savoir si le disque branché à %1 est le même ovaro "
             "(« lire ovaro » le lit)")
      .arg(shownPath(root));
}
inline QString untilTheEnd(const QString& said) {
  return QStringLiteral("jusqu'à la fin du programme (« %1 »)").arg(said);
}

// --- What a screen reader is told beyond the captions ----------------------------
// The row of page buttons, heard as the tabs of one tab list.
inline const QString kPageTabsName = QStringLiteral("Pages");
// The hint line, whose text (a blank at first) is its description.
inline const QString kHintLineName = QStringLiteral("Aide");
// The FM box the next station transfer fills.
inline const QString kTargetBoxDescription = QStringLiteral("Case choisie : la prochaine station transférée y va");

// --- The command line (the program's name and " : " go before each) -------------
// Standard output could not be written (a full disk, a closed pipe), with why
// when the system says it.
inline QString writeError(const QString& reason) {
  return reason.isEmpty() ? QStringLiteral("erreur d'écriture") : QStringLiteral("erreur d'écriture : ") + reason;
}
// Standard output was closed when the program started (ovaro-parametrage --print >&-).
inline const QString kStandardOutputClosed = QStringLiteral("la sortie standard est fermée");
// The window path without any display to open the window on.
inline const QString kNoDisplay = QStringLiteral(
    "aucun affichage graphique n'a été trouvé : la fenêtre ne peut pas s'ouvrir "
    "(« --print » montre les réglages sans fenêtre)");
// --print without a file names the player's file first, on a line of its own.
inline QString printedPlayerFile(const QString& path) { return QStringLiteral("Fichier de l'ovaro : ") + path; }
// --compare: the file "sauvegarde" names, on a line of its own as the player's file above.
inline QString comparedBackupFile(const QString& path) { return QStringLiteral("Fichier de sauvegarde : ") + path; }
// --compare: what start-up would say of a file of another length, after its name.
inline QString comparedFileWarning(const QString& path, const QString& warning) {
  return path + QStringLiteral(" : ") + warning;
}
// --compare: a setting that differs, "Paramètres, Modes répétition : Normal → Répéter tout".
inline QString comparedSetting(const QString& setting, const QString& inA, const QString& inB) {
  return QStringLiteral("%1 : %2 → %3").arg(setting, inA, inB);
}
// --compare, last: how many of the bytes that differ no setting shows.
inline QString comparedUnshownBytes(int count) {
  return QStringLiteral("Octets qui diffèrent et que le programme ne montre pas : %1").arg(count);
}

// The title of every message box.
inline const QString kMessageTitle = QStringLiteral("Paramètrage ovaro");

}  // namespace ovaro::text
