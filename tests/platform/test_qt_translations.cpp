/*
 * Checks that installing the program's Qt translations makes Qt's standard buttons and dialogs
 * read in Chinese and the default locale Chinese, whatever the system's. Each check reads a cancel
 * button's text from a new button box, so it sees the translators installed at that moment. Each
 * test takes out the translators it added and resets the default locale, so later tests start in
 * English.
 */
#include "support/TestSupport.h"
#include "platform/ui/QtTranslations.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

namespace {
QString cancelText()
{
    // A fresh box looks its button texts up against the translators installed now.
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}
} // namespace

TEST(QtTranslations, StandardDialogsSpeakChinese)
{
    QTranslator* translator = cs::ui::installQtTranslations();
    ASSERT_NE(translator, nullptr) << "Qt's Chinese translations are not installed (qt6-translations-l10n)";
    EXPECT_EQ(cancelText(), QStringLiteral("取消"));
    {
        QColorDialog dialog;
        EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
    }
    // The returned translator belongs to the caller: it is taken out and freed before checking
    // that English returns.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(cancelText(), "Cancel");

    // Asked for before the application exists, or after: installed either way.
    cs::ui::installQtTranslationsAtStart();
    EXPECT_EQ(cancelText(), QStringLiteral("取消"));
    // Translators installed at start are found as direct children of the application named
    // QtTranslations, then removed and freed.
    for (QTranslator* t : qApp->findChildren<QTranslator*>("QtTranslations", Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(cancelText(), "Cancel");
    // Installing at start also makes the default locale Chinese, as the next test shows, so it is
    // put back.
    QLocale::setDefault(QLocale::system());
}

TEST(QtTranslations, TheLocaleIsChineseWhateverTheSystems)
{
    // As on a machine whose system locale is not Chinese (the tests run under C.UTF-8).
    QLocale::setDefault(QLocale::c());
    cs::ui::installQtTranslationsAtStart();
    EXPECT_EQ(QLocale().name(), "zh_CN");
    EXPECT_EQ(QLocale().monthName(3), QStringLiteral("三月"));
    EXPECT_EQ(QLocale().dayName(1), QStringLiteral("星期一"));
    {
        // Qt's own widgets and dialogs take it when they are made.
        QCalendarWidget calendar;
        EXPECT_EQ(calendar.locale().name(), "zh_CN");
        QFileDialog dialog;
        EXPECT_EQ(dialog.locale().name(), "zh_CN");
    }
    for (QTranslator* t : qApp->findChildren<QTranslator*>("QtTranslations", Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(QLocale::system());
}
