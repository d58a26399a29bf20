#include "support/TestSupport.h"
#include "platform/ui/QtTranslations.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

namespace {
QString cancelText()
{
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
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(cancelText(), "Cancel");

    // Asked for before the application exists, or after: installed either way.
    cs::ui::installQtTranslationsAtStart();
    EXPECT_EQ(cancelText(), QStringLiteral("取消"));
    for (QTranslator* t : qApp->findChildren<QTranslator*>("QtTranslations", Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(cancelText(), "Cancel");
}
