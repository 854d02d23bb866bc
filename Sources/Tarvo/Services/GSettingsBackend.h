#pragma once

#include "Tarvo/Services/DesktopBackend.h"

#include <optional>

// GNOME, Cinnamon and MATE keep one picture for all screens in GSettings,
// read and written with the `gsettings` tool. GNOME has a second one for its
// dark style. Each key is a place of its own, whatever the screens.
class GSettingsBackend : public DesktopBackend
{
public:
    enum class Value { Uri, Path };

    GSettingsBackend(QString schema, QString key, Value value, QString darkKey = {});

    static std::unique_ptr<GSettingsBackend> gnome();
    static std::unique_ptr<GSettingsBackend> cinnamon();
    static std::unique_ptr<GSettingsBackend> mate();

    QString name() const override { return QStringLiteral("gsettings ") + m_schema; }
    QList<Place> places() override;
    Picture current(const Place& place) override;
    bool setPicture(const Place& place, const QString& path, QString* error) override;
    bool clearPicture(const Place& place, QString* error) override;

    // A GVariant string as `gsettings get` prints it ('...' or "..."), read back.
    static std::optional<QString> parseString(const QString& printed);
    // A text as a GVariant string literal for `gsettings set`.
    static QString quote(const QString& text);

private:
    bool write(const QString& key, const QString& value, QString* error);
    bool hasDarkKey();

    QString m_schema;
    QString m_key;
    Value m_value;
    QString m_darkKey; // a place when the schema has it (GNOME 42 and later)
    std::optional<bool> m_hasDarkKey;
};
