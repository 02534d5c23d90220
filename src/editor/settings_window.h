// SettingsWindow: the program's one window.
//
// The window owns the settings image, the paths and every control. Each
// control keeps the name it had on the form the window was first drawn in as
// its object name ("Combo2", "Label10"; the buttons of an option group
// "Option3_0", "Option3_1", ...), so tests and the accessibility tree find it
// by that name, while the members say what it is. The controls of each page
// stand in one struct per page (general, parameters, equalizer, fm, srs); the
// command buttons, the page buttons and the lines of text stand on the window.
//
// Setting a control from code runs its edit handler exactly as a user change
// does, and only when the value changes: the handlers hang on the controls'
// change signals, which Qt delivers synchronously, nested in the setter.
#pragma once

#include "controls.h"
#include "image/settings_image.h"
#include "image/storage.h"
#include "messages.h"
#include "platform/platform.h"
#include "player/player.h"
#include "settings_text/option_groups.h"

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUndoStack>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

namespace ovaro {
namespace test {
struct WindowAccess;
}

class SettingsWindow : public QWidget {
  Q_OBJECT

  Platform& platform_;  // first: the members below are built from it

 public:
  explicit SettingsWindow(Platform& platform, QWidget* parent = nullptr);

  Platform& platform() { return platform_; }

  // --- The state of the whole run, to look at ------------------------------
  // Only the window changes it, through its controls and the calls below.
  const SettingsImage& image() const { return image_; }
  const Storage& storage() const { return storage_; }
  const Player& player() const { return player_; }
  // The file the next load reads: the player's, or the backup after "Lire
  // sauvegarde" until the next "Ecrire ovaro".
  QString nextReadPath() const;
  qint16 nextFmBox() const { return nextFmBox_; }
  const QString& stationFilePath() const { return stationFilePath_; }

  // --- What start-up tells the window -------------------------------------
  // The folder shown beside "Disque ovaro trouvé :" (empty to clear it).
  void showPlayerRoot(const QString& folder);
  // The eleven presets into presetList, the first one chosen.
  void fillPresetList();
  // The player's file (at a volume's root, or in a folder the user named),
  // the file the next load reads, and the players found on the volumes.
  // When it does not look like the player's (wrong length), says so and
  // switches the write off.
  void attachPlayer(const PlayerFile& found, const QList<PlayerFile>& onVolumes, bool recognised);
  // From now on, follows the player: notices when its volume goes away and
  // when it comes back, at the same place or another.
  void followPlayer();
  // Whether "Lire sauvegarde" has a backup to read.
  void setBackupAvailable(bool available);

  // --- Loading --------------------------------------------------------------
  // Reads nextReadPath into the image and sets every control from it.
  void loadControlsFromImage();
  // Puts the bytes of a settings file (an entry of the history) into the
  // image as the user's edit: every control set from it as a read sets them,
  // the same checks and messages for a refused value included, and the
  // unsaved-change warning. Nothing is written. The one way an edit of the
  // whole file comes in.
  void loadSettingsAsEdit(const QByteArray& bytes);
  // Sets the five band sliders from the gains of the preset chosen in presetList.
  void showPresetGains();
  // Reads the station directory into cityList and lists the first city's stations.
  void loadStationDirectory();

  // The list index of the entry chosen in presetList, or -1 while the user's
  // typing there names no entry.
  int chosenPreset() const;
  // The player's built-in gain that "Valeurs par défaut" gives a band: 0
  // until a file has been read.
  int builtInGain(int preset, int band) const { return builtInGainsKnown_ ? kBuiltInGains[preset][band] : 0; }
  // The option group that edits this field.
  OptionArray* optionGroup(IndexField field) const;
  // Whether the player's file, as last read or written, differs from the
  // image in a setting or in a byte that no setting covers (the bytes that
  // the window rewrites without changing a value, such as a level's two low
  // bytes, are no change).
  bool hasUnwrittenChanges() const;
  // The player's volume went away and has not come back (or a disk is in its
  // place that cannot be told to be it): "Ecrire ovaro" waits.
  bool playerAway() const { return player_.presence() != Presence::kPresent; }

  void showPage(Page page);

  // Makes the window, frame included, fit this area of the screen when it is
  // too large for it: the client area then scrolls. A window that fits keeps
  // its size.
  void fitInto(const QRect& area);

  // Every control stands on clientArea, which clientScroll shows.
  QScrollArea* clientScroll = nullptr;
  QWidget* clientArea = nullptr;
  // The two rows of command buttons and the status line: scrolled, the
  // client area keeps them in sight at its top.
  QList<QWidget*> commandBand() const;

  // --- Controls directly on the window -----------------------------------------
  QPushButton* generalPageButton = nullptr;     // "Général"
  QPushButton* fmPageButton = nullptr;          // "Fréquences FM"
  QPushButton* parametersPageButton = nullptr;  // "Paramètres"
  QPushButton* equalizerPageButton = nullptr;   // "Egaliseur"
  QPushButton* srsPageButton = nullptr;         // "WOW-SRS-3D"
  QPushButton* reloadButton = nullptr;          // "lire ovaro"
  QPushButton* writePlayerButton = nullptr;     // "Ecrire ovaro"
  QPushButton* readBackupButton = nullptr;      // "Lire sauvegarde"
  QPushButton* writeBackupButton = nullptr;     // "Sauvegarde "
  QPushButton* quitButton = nullptr;            // "Fin"
  QPushButton* historyButton = nullptr;         // "Historique", on the home page
  QLabel* statusLine = nullptr;
  PathLabel* playerRootLabel = nullptr;  // the root of the player's volume
  QLabel* playerRootCaption = nullptr;   // "Disque ovaro trouvé :"
  // With several players plugged in: how many, and the one to take.
  QLabel* playersFoundLabel = nullptr;
  QComboBox* playerChoice = nullptr;
  QLabel* hintLine = nullptr;
  QLabel* contactLine = nullptr;
  QLabel* updatesLine = nullptr;
  QLabel* thanksLine = nullptr;

  // --- The pages' controls, one struct per page ---------------------------------
  // The home page ("Général"): its two frames stand on the window itself.
  struct GeneralPage {
    QGroupBox* abRecFrame = nullptr;           // "A<>B-Rec"
    OptionArray* abRecGroup = nullptr;         // abRecKey
    QGroupBox* contrastFrame = nullptr;        // "Contraste"
    LevelScrollBar* contrastSlider = nullptr;  // 0..10
    QLabel* contrastValue = nullptr;
  } general;

  // "Paramètres"
  struct ParametersPage {
    QGroupBox* page = nullptr;  // the page's frame
    QGroupBox* repeatModeFrame = nullptr;
    OptionArray* repeatModeGroup = nullptr;
    QGroupBox* recordingQualityFrame = nullptr;
    OptionArray* recordingQualityGroup = nullptr;
    QGroupBox* scrollSpeedFrame = nullptr;
    OptionArray* scrollSpeedGroup = nullptr;
    QGroupBox* autoOffFrame = nullptr;
    OptionArray* autoOffGroup = nullptr;
    QGroupBox* backlightFrame = nullptr;
    OptionArray* backlightGroup = nullptr;
    QGroupBox* usbModeFrame = nullptr;
    OptionArray* usbModeGroup = nullptr;
  } parameters;

  // "WOW-SRS-3D"
  struct SrsPage {
    QGroupBox* page = nullptr;                // the page's frame
    QGroupBox* trubassFrame = nullptr;        // "True bass"
    LevelScrollBar* trubassSlider = nullptr;  // 0..10
    QLabel* trubassValue = nullptr;
    QGroupBox* sound3dFrame = nullptr;        // "Son 3D"
    LevelScrollBar* sound3dSlider = nullptr;  // 0..10
    QLabel* sound3dValue = nullptr;
    QGroupBox* headphonesFrame = nullptr;
    OptionArray* headphonesGroup = nullptr;
    QGroupBox* focusFrame = nullptr;
    OptionArray* focusGroup = nullptr;
  } srs;

  // "Egaliseur"
  struct EqualizerPage {
    QGroupBox* page = nullptr;                          // the page's frame
    QComboBox* presetList = nullptr;                    // the preset whose gains the sliders show
    std::array<LevelScrollBar*, kBands> bandSliders{};  // gains -12..20
    std::array<QLabel*, kBands> bandNames{};            // "62" .. "16K"
    std::array<ClickableLabel*, kBands> bandValues{};
    QPushButton* builtInGainsButton = nullptr;  // "Valeurs par défaut"
    QPushButton* flatGainsButton = nullptr;     // "Mise à normal"
    QLabel* activeModeHeading = nullptr;        // "Egaliseur actif"
    OptionArray* activeModeGroup = nullptr;     // equalizerMode
  } equalizer;

  // "Fréquences FM"
  struct FmPage {
    QGroupBox* page = nullptr;                   // the page's frame
    std::array<QLabel*, kFmBoxes> rowLetters{};  // "A" .. "T"
    std::array<QLineEdit*, kFmBoxes> boxes{};    // those past kFmSlots disabled
    OptionArray* presetGroup = nullptr;          // fmPreset; all disabled
    WrappingButton* validateButton = nullptr;    // "    valide les fréquences FM"
    QLabel* instructions = nullptr;
    QComboBox* cityList = nullptr;
    QListWidget* stationList = nullptr;  // the stations of the chosen city
  } fm;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  // The window keeps its one size: a maximise asked for all the same (Qt's
  // own title bar on Wayland offers one whatever the window says) is undone.
  void changeEvent(QEvent* event) override;

 private:
  // The tests' one way to set the run state up as a user cannot (tests/support/window_fixture.h).
  friend struct test::WindowAccess;

  // --- Undo and redo (edit_steps.cpp) ---------------------------------------
  // What a step of the undo stack puts back: the image and the FM boxes'
  // texts, and with them where the user was (the preset whose gains the
  // sliders show, the target box and the boxes' colours).
  struct WindowState {
    SettingsImage image;
    std::array<QString, kFmBoxes> boxes;
    int preset = -1;
    qint16 targetBox = 0;
    std::array<QColor, kFmBoxes> boxColours;
  };
  // One user action, made one step of the undo stack: opened when the
  // action starts (an option chosen, a slider step, a preset's cascade, the
  // FM boxes validated, a station transferred, a file loaded), it takes the
  // window's state; at its end, the outermost one pushes a step when the
  // action changed a setting's value, a byte no setting covers or an FM
  // box's text. The handlers that the action runs in cascade open their own,
  // which are part of the outermost one. Nothing is a step before a file
  // has been read (start-up), nor while a step is undone or redone.
  class EditStep {
   public:
    enum class Kind {
      kEdit,  // on the page shown, which undo and redo show again
      kLoad,  // the whole image: the page shown stays
    };
    explicit EditStep(SettingsWindow& window, Kind kind = Kind::kEdit);
    ~EditStep();
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

   private:
    SettingsWindow& window_;
    bool active_;
    std::optional<Page> page_;
    WindowState before_;
  };
  class UndoStep;  // the step on the stack
  // Which FM boxes' texts and colours, and whether the target box, a step
  // put back when it was last undone: redone, it sets those alone again.
  struct FmPutBack {
    std::array<bool, kFmBoxes> boxes{};
    std::array<bool, kFmBoxes> colours{};
    bool targetBox = false;
  };
  void setUpUndo();
  WindowState state() const;
  // Puts back what differs between from and to, as to has it (undoing: to
  // is the state before the step); every control is set from the image,
  // the handlers kept from writing back.
  void restoreState(const WindowState& to, const WindowState& from, std::optional<Page> page, bool undoing,
                    FmPutBack& fmPutBack);
  void undoStep();
  void redoStep();
  // The status line after an undo or a redo: the unsaved-change warning
  // when the image (or an FM box) differs from the player's file as last
  // read or written, else what it said when that file was read or written.
  void tellUnsavedState();
  Page shownPage() const;
  // A value the controls cannot show (a bad file's): told, and "Ecrire
  // ovaro" goes off for good; said once, not again when undo shows it.
  void refuseValue(const QString& message);

  // Building, each page in its own file with its part of the loading.
  void buildClientArea();
  // The client area scrolled this far down: the command band moves with it.
  void keepCommandsInSight(int scrolled);
  void buildCommandButtons();
  void buildHomeLabels();
  void buildPageFrames();
  void connectCommands();
  void setUpHints();
  void buildGeneralPage();
  void buildParametersPage();
  void buildSrsPage();
  void buildEqualizerPage();
  void buildFmPage();
  void bindOptionGroups();
  // The history of the player's file (history_window.cpp): kept by the
  // player from now on, and the home page's button that shows it.
  void buildHistory();
  void showHistory();

  // The loader's steps, in its order: the FM boxes, then every other control (showSettings).
  void loadFmBoxes();
  void showSettings();
  // A settings file's bytes into the image, and every control set from
  // them, as the loader sets them.
  void showFileBytes(const QByteArray& bytes);
  void loadOptionGroups();
  void loadContrast();
  void loadSrsLevels();
  // A value of the file read is refused: "Ecrire ovaro" goes off for good,
  // its hint naming the refused values of that file.
  void rejectFile();
  // "Ecrire ovaro" goes off for good, for this reason (a text of messages.h).
  void switchWriteOff(const QString& reason);
  // Why "Ecrire ovaro" is off, one text of messages.h per reason, the
  // oldest first: as yet the files a load refused, for the whole run. A
  // reason of another kind joins here; the player away switches it off too,
  // for now without one (the status line says it).
  QStringList writeOffReasons() const;
  // "Ecrire ovaro" on or off, its hint and description saying why it is off.
  void updateWriteButton();

  // Following the player (player_follow.cpp).
  void lookForPlayer();  // the volumes changed
  // The players found, in playerChoice, shown when there are several.
  void showPlayersFound();
  void choosePlayer(int index);  // playerChoice: the owner took another one
  // Reads the file the next load reads into the image; false, with the
  // failure told, when it could not.
  bool readNextFile();
  // Before writing over a player's file that changed since it was read:
  // what differs, and whether to write anyway, to write only the owner's
  // changes into it (the merged bytes go with the reply), to read it, or
  // to cancel.
  ChangedFileReply askAboutChangedFile(const QByteArray& onPlayer);

  // Each page button and the page it shows.
  std::array<std::pair<QPushButton*, Page>, 5> pageButtons() const;
  void warnUnsaved();
  void hoverOver(QWidget* control);
  // The pointer is on a control whose hint the hint line shows.
  bool pointerOnHintedControl() const;
  // The hint of a control (or of the control it is part of); none for the others.
  std::optional<QString> hintOf(QWidget* control) const;
  void showHint(const QString& hint);  // into the hint line

  // Commands.
  void writeToPlayer();  // "Ecrire ovaro"
  void writeBackup();    // "Sauvegarde "
  void readBackup();     // "Lire sauvegarde"
  // Before a write: when FM boxes hold frequencies the image does not, asks
  // whether to validate them first, to write without them, or not to write.
  // True when the write goes ahead.
  bool settleFrequencies(text::Destination to);

  // Equalizer page.
  void onBandChanged(int band, int gain);
  void setBandsFromBuiltIn();  // "Valeurs par défaut"
  void setBandsFlat();         // "Mise à normal"
  void onPresetTyped(const QString& text);
  // The band sliders and their two buttons usable only while presetList's
  // text names a preset.
  void enableBandEditing();

  // FM page.
  void validateFrequencies();  // "    valide les fréquences FM"
  // The letters of the rows "A" to "J" whose box shows a frequency other than
  // the image's.
  QStringList unvalidatedFmRows() const;
  void chooseTargetBox(int box);
  // The target box (nextFmBox) tells a screen reader that it is the target.
  void describeTargetBox();
  void selectCity();  // cityList: an entry chosen
  void fillStationList();
  void transferStation();  // stationList: a double-click

  // The state of the whole run.
  SettingsImage image_;
  Storage storage_{platform_, image_};
  Player player_{platform_};
  PlayerHistory history_{platform_};
  bool readingBackup_ = false;  // the next load reads the backup, not the player's file
  qint16 nextFmBox_ = 0;        // the FM box the next station transfer fills
  QString stationFilePath_;     // station_fm2.csv

  std::array<OptionArray*, kOptionGroupCount> optionGroups_{};  // in the order of optionGroups()
  bool builtInGainsKnown_ = false;                              // a file has been read
  bool writeSwitchedOff_ = false;                               // a bad file: off until the program ends
  QStringList fileRefusals_;  // why: the files' values refused, or the files themselves, as said
  QByteArray bytesRead_;      // the last file read, as read: before a page's fallback changed a value
  QHash<QWidget*, QString> hints_;
  QPointer<QWidget> pointedAt_;  // the control the pointer last moved over, none over the bare window
  QList<QWidget*> homePage_;     // shown with the home page only: its labels, its two frames
  int commandsMoved_ = 0;        // how far down the command band stands from its place
  bool cityFillRunning_ = false;
  bool cityFillRestart_ = false;
  QUndoStack* undoStack_ = nullptr;
  int openSteps_ = 0;       // EditSteps open now, nested
  bool restoring_ = false;  // a step is being undone or redone
  QString lastFileStatus_;  // what the status line said when the player's file was last read or written
};

// The FM page's light cyan, and the box colours of that page.
inline const QColor kFmPageColour(192, 255, 255);
inline const QColor kBoxWhite(255, 255, 255);
inline const QColor kBoxChosen(0, 255, 255);
inline const QColor kBoxNextTarget = kFmPageColour;  // a station transfer's next target

}  // namespace ovaro
