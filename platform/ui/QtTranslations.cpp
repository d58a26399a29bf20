/*
 * Makes Chinese (China) the default locale and loads Qt's own Chinese translations into the
 * running application, either when called directly or through a Qt pre-routine that runs once the
 * application object exists.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace cs::ui {

void useChineseLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

QTranslator* installQtTranslations()
{
    useChineseLocale();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    auto* translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("QtTranslations"));
    // A missing translation file or a refused install deletes the translator at once, so no unused
    // translator stays parented to the application.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

namespace {
void installAtStart() { installQtTranslations(); }
} // namespace

void installQtTranslationsAtStart() { qAddPreRoutine(installAtStart); }

} // namespace cs::ui
