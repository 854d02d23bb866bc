#pragma once

#include <QString>

// The texts and small rules of the status menu.
class MenuText
{
public:
    MenuText() = delete;

    // The value times 100, rounded with halves away from zero, then "%":
    // 0.55 -> "55%", 0.125 -> "13%". A value that is not finite shows "--%".
    static QString percent(double value);
    // The same number followed by "% warm".
    static QString warm(double value);
    // A text as an ordinary menu item shows it: "&" stays literal instead of
    // marking a mnemonic.
    static QString item(const QString& text);

    // The intensity presets: their titles and values by tag (0, 1, 2).
    static constexpr int presetCount = 3;
    static QString presetTitle(int tag);
    static double presetValue(int tag);
    // A preset is ticked when the stored intensity lies less than 0.13 from it.
    static bool presetTicked(int tag, double intensity);
    static constexpr double presetTolerance = 0.13;

    // The status item's full title and the short form drawn into its icon
    // (minutes of a countdown, or the temperature without its unit letter).
    static QString compactTitle(const QString& title);
};
