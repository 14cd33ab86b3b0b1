// The window's settings on Linux: QSettings' INI file, by default the user's
// ($XDG_CONFIG_HOME/Orlix/CheckMD5.conf, ~/.config when that is unset).
#pragma once

#include <QSettings>
#include <QString>

#include "Settings.h"

class TSettingsFile final : public ISettingsStore {
public:
    TSettingsFile();
    explicit TSettingsFile(const QString& path);  // a file of the caller's choosing

    QString path() const { return settings_.fileName(); }

    std::optional<std::string> text(std::string_view name) const override;
    std::optional<int> number(std::string_view name) const override;
    void setText(std::string_view name, const std::string& value) override;
    void setNumber(std::string_view name, int value) override;

private:
    QSettings settings_;
};
