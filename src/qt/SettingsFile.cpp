/*
 * Stores text and numbers by name in an INI file through QSettings. Reading goes by the type of
 * the stored value, and a missing or unsuitable one gives nullopt, so the caller can tell it from
 * an empty text or a zero.
 */
#include "SettingsFile.h"

#include "TextDecoding.h"

namespace {

QString Key(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

}  // namespace

TSettingsFile::TSettingsFile()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orlix"),
                QStringLiteral("CheckMD5")) {}

TSettingsFile::TSettingsFile(const QString& path) : settings_(path, QSettings::IniFormat) {}

std::optional<std::string> TSettingsFile::text(std::string_view name) const {
    const QVariant value = settings_.value(Key(name));
    // A path that is not UTF-8 was kept as bytes.
    if (value.typeId() == QMetaType::QByteArray) return value.toByteArray().toStdString();
    if (value.typeId() == QMetaType::QString) return value.toString().toStdString();
    return std::nullopt;
}

std::optional<int> TSettingsFile::number(std::string_view name) const {
    // An INI file holds text: a number is whatever reads whole as one.
    const QVariant value = settings_.value(Key(name));
    // A number set in this session may still be an int, while one read from the file is a string;
    // both are accepted.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int) {
        return std::nullopt;
    }
    bool isNumber = false;
    // Surrounding spaces are allowed: " 12 " gives 12, but "12px" or a value too large for an int
    // gives nullopt.
    const int number = value.toString().trimmed().toInt(&isNumber);
    if (!isNumber) return std::nullopt;
    return number;
}

void TSettingsFile::setText(std::string_view name, const std::string& value) {
    if (IsValidUtf8(value)) {
        settings_.setValue(Key(name), QString::fromStdString(value));
    } else {
        // Stored as a QByteArray, which QSettings marks as such in the file, so text() gets the
        // same bytes back.
        settings_.setValue(Key(name), QByteArray::fromStdString(value));
    }
}

void TSettingsFile::setNumber(std::string_view name, int value) {
    settings_.setValue(Key(name), value);
}
