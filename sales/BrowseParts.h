#pragma once
// What the browsing windows of sales share: queries shown by column headings, the date range
// of a year or one of its months for their month grids, the layout of the managing windows, and
// the moves between a list and the scratch table a document is put together in, and the product
// tree products are picked from.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;
namespace cs::db { class Dataset; }

namespace cs::sales {

// A dataset showing only the given (field, heading) columns, in their order; the fields of
// amounts display "#,###.00".
cs::db::Dataset* headedQuery(QObject* parent, const QString& objectName,
                             const std::vector<std::pair<const char*, const char*>>& columns,
                             const QStringList& amounts = {});

// The days of the year in yearText (month 0) or of one of its months as the date texts
// [from, to); false when the text is no year.
bool yearMonthRange(const QString& yearText, int month, QString* from, QString* to);

// Reopens a dataset on the dates [from, to) as its :From and :To. Throws cs::db::DbError.
void openDateRange(cs::db::Dataset* ds, const QString& from, const QString& to);
// Reopens a month grid on the year in yearText; false, and nothing done, when it is no year.
// Throws cs::db::DbError.
bool openYear(cs::db::Dataset* months, const QString& yearText);
// Reopens a list on select, narrowed by where (none when empty), in the given order.
// Throws cs::db::DbError.
void reopenList(cs::db::Dataset* ds, const QString& select, const QString& where, const QString& order,
                const QVariantMap& params);

// The managing windows: the year with its refresh button over the period grids on the left; the
// search, the list of documents, the chosen document's lines and the buttons on the right.
struct ManagerParts {
    QLineEdit* year = nullptr;
    QPushButton* refresh = nullptr;
    QList<QWidget*> periods;
    QString findCaption;
    QLineEdit* find = nullptr;
    QPushButton* findButton = nullptr;
    QWidget* list = nullptr;
    QWidget* lines = nullptr;
    QList<QPushButton*> buttons;
};
void layOutManager(QWidget* window, const ManagerParts& parts);

// The ">>" and "<<" buttons moving rows into a scratch table and back, and 全部 that makes them
// move every row at once.
void newMoveButtons(QPushButton** right, QPushButton** left, QCheckBox** all);
// Takes the current row of a scratch table out, or every row with all; a pending edit is dropped.
// table is the scratch's own name, never user text. Throws cs::db::DbError.
void removeScratchRows(cs::db::Dataset* scratch, const QString& table, bool all);

// The amounts (Num × Price) of a scratch table's rows and their total are amounts a money column
// holds; else a warning and false. table is the scratch's own name, never user text. Throws
// cs::db::DbError.
bool scratchAmountsFit(const QString& table);

// A level of the product tree (the table in the order of its key), read only, showing one column
// under a heading.
cs::db::Dataset* productLevel(QObject* parent, const QString& objectName, const QString& table, const QString& key,
                              const QString& column, const QString& heading);
// Reopens a level of the product tree on the rows under the current row of the level above it
// (none when that is empty); upperKey is the upper level's key. Throws cs::db::DbError.
void showUnder(cs::db::Dataset* level, cs::db::Dataset* upper, const QString& upperKey);

// The discount taken off list prices, in per cent: from 0 to 100, else a warning and false.
// Beyond 100 a price would turn negative, and with it the shipment and the ledger.
bool checkDiscount(double percent);

} // namespace cs::sales
