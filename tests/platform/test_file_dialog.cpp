#include "support/TestSupport.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/QtTranslations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// What the dialog's detail list shows of each entry of its folder: name -> (type, date).
struct Listed {
    QString type, date;
};

QMap<QString, Listed> listing(QFileDialog* dialog, int expectedRows)
{
    QMap<QString, Listed> out;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view) {
        ADD_FAILURE() << "the dialog shows no file list";
        return out;
    }
    const QAbstractItemModel* m = view->model();
    // The folder is read by a thread of Qt's: wait until its entries have arrived with their
    // details.
    for (int i = 0; i < 100; ++i) {
        bool complete = m->rowCount(view->rootIndex()) == expectedRows;
        for (int r = 0; complete && r < expectedRows; ++r)
            complete = !m->index(r, 3, view->rootIndex()).data().toString().isEmpty();
        if (complete)
            break;
        QTest::qWait(50);
    }
    for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
        const QModelIndex name = m->index(r, 0, view->rootIndex());
        out.insert(name.data().toString(),
                   {m->index(r, 2, view->rootIndex()).data().toString(), m->index(r, 3, view->rootIndex()).data().toString()});
    }
    return out;
}

} // namespace

// The tests run under C.UTF-8, a system locale that is not Chinese: the file list of the
// program's dialogs still names folders and writes dates as a Chinese desktop does.
TEST(FileDialog, ListsTypesAndDatesInTheProgramsLocale)
{
    cs::ui::useChineseLocale();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("报表")));
    const QDateTime stamp(QDate(2026, 12, 14), QTime(9, 30));
    {
        QFile file(dir.filePath(QStringLiteral("月报.xlsx")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // Dated once written: the write itself would date it now.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const QString chineseDate = QLocale(QLocale::Chinese, QLocale::China).toString(stamp, QLocale::ShortFormat);
    ASSERT_FALSE(chineseDate.contains(QStringLiteral("Dec")));

    QMap<QString, Listed> shown;
    QString caption;
    cs::test::ModalScript modal;
    modal.then([&](QDialog* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        shown = listing(dialog, 2);
        dialog->reject();
    });
    EXPECT_TRUE(cs::ui::askSaveFileName(nullptr, QStringLiteral("保存电子表格"), dir.filePath(QStringLiteral("月报.xlsx")),
                                        QStringLiteral("电子表格 (*.xlsx)"))
                    .isEmpty());
    EXPECT_TRUE(modal.done());
    EXPECT_EQ(caption, QStringLiteral("保存电子表格"));
    ASSERT_TRUE(shown.contains(QStringLiteral("报表"))) << shown.keys().join(' ').toStdString();
    ASSERT_TRUE(shown.contains(QStringLiteral("月报.xlsx"))) << shown.keys().join(' ').toStdString();
    EXPECT_EQ(shown[QStringLiteral("报表")].type, QStringLiteral("文件夹"));
    EXPECT_EQ(shown[QStringLiteral("月报.xlsx")].date, chineseDate);
    QLocale::setDefault(QLocale::system());
}
