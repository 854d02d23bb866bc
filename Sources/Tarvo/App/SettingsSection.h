#pragma once

// The panes of the settings window, in tab order.
enum class SettingsSection { general, weather, scenes, effects, sound, about };
