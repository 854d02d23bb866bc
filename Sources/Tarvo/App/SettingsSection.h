#pragma once

#include <array>

// The panes of the settings window, in tab order.
enum class SettingsSection { general, weather, scenes, effects, sound, about };

// Each pane's title, in tab order: its tab shows it, and the command line
// (--help, a refused --settings-tab, a second launch's answer) names the tab
// by it.
inline constexpr std::array<const char*, 6> settingsSectionTitles = {"General", "Weather", "Scenes",
                                                                     "Effects", "Sound",   "About"};
