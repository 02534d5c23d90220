// Everything between the launch and the first display of the window.
#pragma once

#include <QString>

#include <optional>

namespace ovaro {

class SettingsWindow;

// The window's Load sequence. Returns false when the program ends here
// (no player found): the window must then never be shown. With playerFolder
// the player is looked for there alone, without the drive scan.
bool runStartup(SettingsWindow& window, const std::optional<QString>& playerFolder = std::nullopt);

}  // namespace ovaro
