// The desktop's services for the window: the browser, the file manager, the clipboard; and the
// language chosen at start.
#include "Desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QUrl>

#include "CheckMD5.h"
#include "HowToPage.h"

TLanguage SpeakTheDesktopsLanguage(QApplication& application) {
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages()) {
        languages.push_back(language.toStdString());
    }
    const TLanguage language = LanguageFor(languages, ForcedLanguageFromEnvironment());
    SetLanguage(language);
    auto* translator = new QTranslator(&application);
    if (translator->load(QStringLiteral("qtbase_") + QLatin1String(LanguageFileSuffix(language)),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
    return language;
}

void TMD5FormQt::openWebPage(const std::string& address) {
    // Percent-encoded already (a file URL's bytes as they are on disk): taken as it stands. Whether
    // a browser opened is not examined.
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(address)));
}

void TMD5FormQt::showFolder(const std::string& folder) {
    // From the bytes: a name that is not UTF-8 reaches the file manager as it is on disk.
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(FileUrlOf(folder))));
}

std::string TMD5FormQt::clipboardText() {
    return QGuiApplication::clipboard()->text().toStdString();
}

void TMD5FormQt::setClipboardText(const std::string& text) {
    if (!text.empty()) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}
