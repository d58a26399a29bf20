#pragma once
#include "platform/db/Database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

namespace cs::db {

// Thrown by an event handler to refuse an insert, edit, post, cancel or delete. The handler
// shows its own message first, if any; the dataset swallows the veto and stays as it was.
struct Abort {};

enum class DsState { Inactive, Browse, Edit, Insert };

class Dataset;

struct Field {
    enum class Kind { Data, Calculated, Lookup };
    QString name;
    QString label;          // column heading; the name when empty
    QString displayFormat;  // number mask for display, e.g. "#,###.00"
    QString editFormat;     // number mask while editing, e.g. "#.00"
    bool visible = true;
    bool readOnly = false;
    int size = 0;           // maximum characters of a text field (0 = no limit)
    int displayWidth = 0;   // grid column width in characters (0 = automatic)
    int titleAlignment = 0; // Qt::Alignment of the column heading (0 = the grid's default)
    Kind kind = Kind::Data;
    std::function<QVariant(const Dataset&)> calc;  // calculated fields
    // What a grid shows before the value of a row (a QColor: a swatch of that colour), if any.
    std::function<QVariant(int row)> decoration;
    // Lookup fields: the value of resultColumn in lookupTable whose keyColumn equals keyField.
    // A lookup whose readOnly is cleared is editable in a grid: its editor (a delegate of the
    // window) writes the key field.
    QString keyField, lookupTable, lookupKey, lookupResult;
};

// A table or a query with a current record, the browse/edit/insert states and the events the
// windows rely on. It is the model of the data-aware grid and edits. Opening reads the first page
// only, so a table of a million rows shows its first rows at once. The rest is read once, when
// first needed, into a temporary snapshot (the row ids of a table in row id order, else the
// rows themselves) that is then read a page at a time: walking costs one pass over the result,
// and memory holds only the pages in use. No read stays open between calls; rows already shown
// are not shown again when writes come between pages.
class Dataset : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Dataset(QObject* parent = nullptr);
    ~Dataset() override;

    // ---- source
    // A whole table (optionally restricted by the one-column filter or a master link); editable.
    void setTable(const QString& table, const QString& orderBy = {});
    // A query with named parameters; read-only unless setUpdateTable names the table to write.
    void setSql(const QString& sql);
    // A query with its order given apart. The order must be total (end in a key of every row),
    // so that the first page may be read on its own and totals need no sort.
    void setSql(const QString& sql, const QString& totalOrder);
    void setUpdateTable(const QString& table, const QString& keyColumn = QStringLiteral("UniqueID"));
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return m_params.value(name); }
    // The one-column filter of a table: rows whose column equals value. Takes effect on open.
    void setFilter(const QString& column, const QVariant& value);
    void clearFilter();
    // A filter on the rows already read, for lists the user narrows without asking the
    // database again: only the records for which keep is true stay in view, in their order,
    // and the cursor goes to the first of them. keep reads the record through the dataset (its
    // current record while it judges). The filter stays on across reopening (it is applied to
    // the new result) until cleared; while it is on the dataset is read-only. Totals from
    // aggregate() still cover the whole result.
    void setRecordFilter(std::function<bool(const Dataset&)> keep);
    // The same for a filter that judges one stored column of the result: only that column is
    // read, in one pass over the rows already read, so narrowing a long list costs one value
    // per row, not whole records.
    void setRecordFilter(const QString& fieldName, std::function<bool(const QVariant&)> keep);
    void clearRecordFilter();
    bool isRecordFiltered() const { return m_recordFiltered; }
    // Master-detail: follows the master's current record; the detail column of inserted rows
    // takes the master's value.
    void setMasterLink(Dataset* master, const QString& masterField, const QString& detailField);
    QString tableName() const { return m_table; }
    QString updateTableName() const { return m_updateTable; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    bool isReadOnly() const
    {
        return m_readOnly || m_recordFiltered || (m_table.isEmpty() && m_updateTable.isEmpty());
    }
    void setPageSize(int n) { m_pageSize = qMax(1, n); }
    // Off: typing into a data-aware control never starts an edit or an insert; the controls
    // change the record only while it is new or already in edit (view windows, records opened
    // for reading). Windows still edit through edit(), insert() and setValue().
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }

    // ---- fields (data fields not declared are taken from the result as they come)
    Field& field(const QString& name);          // declares on first use
    const Field* findField(const QString& name) const;
    Field& addCalculated(const QString& name, const QString& label, std::function<QVariant(const Dataset&)> fn);
    Field& addLookup(const QString& name, const QString& label, const QString& keyField,
                     const QString& table, const QString& keyColumn, const QString& resultColumn);
    // Shows only these fields in this order (others stay readable); empty = all.
    void setVisibleFields(const QStringList& names);
    QStringList visibleFields() const;
    QStringList columnNames() const { return m_columns; }
    // How the schema declares a result column (an empty type for expressions, calculated and
    // lookup fields); known once the dataset has been open.
    ColumnDecl declaredColumn(const QString& name) const;

    // ---- open and close
    void open();      // throws DbError
    // Opens without reading: the statement, with the parameters as they are now, runs when the
    // rows are first asked for (a count, a value, a move or a walk; not a model's row count, so a
    // view of it stays empty meanwhile) or by read(). A list a clerk may never look at costs
    // nothing; totals from aggregate() need no read. The signals of opening come with the read.
    void openDeferred();
    // Reads a dataset opened deferred, as open() would have; nothing otherwise. Throws DbError;
    // a read that fails leaves the dataset closed.
    void read();
    bool isDeferred() const { return m_deferred; }
    void close();
    void refresh();   // reopens and tries to stay on the same key
    bool isActive() const { return m_state != DsState::Inactive; }
    bool isEmpty() const;
    // Rows the model holds now: the first page until more are asked for.
    int fetchedCount() const { return m_total; }
    // Rows of the whole result (one count statement while only the first page is read).
    int recordCount();
    // Makes every row reachable (the result is read once into a temporary snapshot; rows are
    // then read a page at a time, so memory stays bounded).
    void fetchAll();
    // Aggregates over the whole open result as stored (a pending edit is not in it), in one
    // statement, e.g. {"sum(Num*Price)", "count(*)"}.
    // The expressions are the program's own SQL over the result's columns, never user text.
    QVariantList aggregate(const QStringList& expressions) const;

    // ---- cursor
    int recNo() const { return m_cur; }  // -1 when empty
    bool setRecNo(int row);              // posts a pending edit first; false if refused
    void first() { setRecNo(0); }
    void last();
    bool next();    // false at the end (eof)
    bool prior();
    bool eof() const { return m_eof; }
    bool locate(const QString& fieldName, const QVariant& value, bool caseInsensitive = false);

    // ---- values of the current record
    QVariant value(const QString& fieldName) const;
    QVariant valueAt(int row, const QString& fieldName) const;
    QString text(const QString& fieldName) const;  // display text
    double number(const QString& fieldName) const { return value(fieldName).toDouble(); }
    void setValue(const QString& fieldName, const QVariant& v);  // edits the record; browse -> edit
    bool isModified() const { return m_modified; }

    // ---- editing
    DsState state() const { return m_state; }
    bool isEditing() const { return m_state == DsState::Edit || m_state == DsState::Insert; }
    bool edit();
    bool insert();  // before the current record
    bool append();  // at the end
    bool post();    // false when vetoed; throws DbError when the database refuses
    bool cancel();
    bool deleteRecord();
    // Lets data-aware controls write pending text into the record (before a post); false when
    // a control's text cannot become its field's value. The control has said why: the caller
    // stops there without a word of its own (its checks would read the field's old value).
    [[nodiscard]] bool updateRecord();
    // Called by a control, while the record is updated, whose text cannot be stored.
    void refuseUpdate() { m_updateRefused = true; }

    // ---- events (a handler throws Abort to veto)
    using Handler = std::function<void(Dataset&)>;
    Handler beforeInsert, afterInsert, onNewRecord, beforeEdit, afterEdit, beforePost, afterPost,
        beforeCancel, afterCancel, beforeDelete, afterDelete, afterScroll, afterOpen, beforeClose;

    // ---- model
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QString fieldAtColumn(int column) const;
    int columnOfField(const QString& name) const;

signals:
    void stateChanged(cs::db::DsState state);
    void currentChanged(int row);
    void recordChanged();        // values of the current record changed (edits, scroll, open)
    void aboutToUpdateRecord();  // controls flush pending text

private:
    struct Row {
        QVector<QVariant> values;
    };
    // The rows of the result are a sequence of pieces: runs of rows held in memory (the first
    // page, inserted rows) and runs of positions in the snapshot (a temporary table holding the
    // rest of the result once it is needed). Reading a run costs its own rows only.
    struct Piece {
        qint64 first = 0;   // memory id or snapshot position of the piece's first row
        qint64 count = 0;
        bool mem = false;
    };
    struct Ref {
        bool mem = false;
        qint64 id = 0;
    };
    // The statements of the open dataset, fixed when it opens.
    struct Stmt {
        QString head;    // the result, ordered
        QString inner;   // the result unordered, for counts and totals
        QString keys;    // tables: the row ids in order (the snapshot of a table in row id order)
        Params params;
    };
    Stmt buildStmt() const;
    void openWith(const Stmt* stmt);  // the statement given, else one built from the settings now
    void readDeferred() const { if (m_deferred) const_cast<Dataset*>(this)->read(); }
    Params boundParams() const;
    void setState(DsState s);
    void moveTo(int row, bool notify = true);
    QVariant rawValue(int row, int col) const;
    QVariant computed(int row, const Field& f) const;
    QString writeTable() const { return m_table.isEmpty() ? m_updateTable : m_table; }
    QString keyColumn() const { return m_table.isEmpty() ? m_updateKey : QStringLiteral("rowid"); }
    int keyIndex() const;
    int columnIndex(const QString& name) const;
    QStringList writableColumns();
    void reloadRow(Row& row, const QVariant& key);
    void masterScrolled();
    void signalDependents(const QString& fieldName);
    QString displayText(const QVariant& v, const Field* f, bool editing) const;

    void resetRows();
    int pieceOf(int row, qint64* offset) const;
    Ref refAt(int row) const;
    const Row* rowAt(int row) const;
    const Row* snapshotRow(qint64 position) const;
    void storeRow(int row, const Row& r);
    void insertMemRow(int at, qint64 id);
    void removeRowAt(int at);
    void materialise();
    int gapRow() const;  // view row where the rows not read yet go; -1 when all are read
    QString snapshotKeyColumn() const;
    int rowOfKey(const QVariant& key);  // view row of the record with this key; -1 if none
    qint64 anchorOf(const QString& keyCol, std::vector<qint64>* excluded);
    void dropSnapshot();
    void applyRecordFilter(bool notify = true);
    bool judgeSnapshotColumn(int col, std::vector<char>& keep);

    QString m_table, m_orderBy, m_sql, m_sqlOrder, m_updateTable, m_updateKey = QStringLiteral("UniqueID");
    Params m_params;
    QString m_filterColumn;
    QVariant m_filterValue;
    bool m_hasFilter = false;
    QPointer<Dataset> m_master;
    QString m_masterField, m_detailField;
    bool m_readOnly = false;
    bool m_autoEdit = true;
    bool m_updateRefused = false;
    int m_pageSize = 200;

    QStringList m_columns;            // result columns (for tables the first is rowid)
    QHash<QString, int> m_colIndex;   // lower-case name -> index
    QHash<QString, int> m_colExact;   // name as the result spells it -> index
    mutable int m_nextColumn = 0;     // where the next search by name starts
    std::vector<char> m_firstOfName;  // per result column: no column before it has its name
    QVector<ColumnDecl> m_declared;   // per result column
    std::vector<Field> m_fields;      // declared fields, including calculated and lookups
    QStringList m_visible;
    QStringList m_writable;           // cached columns of the write table

    Stmt m_stmt;
    std::vector<Piece> m_pieces;
    mutable std::vector<qint64> m_starts;  // view row of each piece's first row
    mutable bool m_startsValid = false;
    int m_gap = -1;                   // piece before which the rows not read yet go; -1: all read
    int m_total = 0;                  // rows in the view
    QHash<qint64, Row> m_mem;         // rows held in memory, by id
    qint64 m_nextMem = 1;
    qint64 m_headCount = 0;           // ids 1..m_headCount: the first page read at open
    QString m_snapTable, m_snapCreate;
    qint64 m_snapRows = 0;            // rows of the snapshot, its last row id
    bool m_snapKeys = false;          // the snapshot holds a table's row ids, not whole rows
    QHash<qint64, Row> m_overlay;     // whole-row snapshot rows as this dataset posted them
    QSet<QString> m_touchedKeys;      // keys of rows this dataset wrote since it opened
    mutable QHash<qint64, std::vector<Row>> m_pages;  // snapshot pages read, bounded
    mutable QHash<qint64, quint64> m_pageUse;
    mutable quint64 m_useTick = 0;
    mutable qint64 m_lastPageRead = -1;  // the snapshot page read last
    mutable qint64 m_walkFirstPage = 0;  // where the walk forward that read it began
    mutable int m_lastRow = -1;       // the row rowAt found last, while nothing moved
    mutable const Row* m_lastPtr = nullptr;

    std::function<bool(const Dataset&)> m_recordFilter;
    QString m_filterField;                             // set: m_valueFilter judges this column
    std::function<bool(const QVariant&)> m_valueFilter;
    bool m_recordFiltered = false;          // m_pieces hold only the rows kept
    // The numbers of the snapshot column judged last, by position (a whole-row snapshot does
    // not change), so that narrowing the list again judges them without reading the copy.
    struct JudgedColumn {
        int col = -1;
        std::vector<qint64> bits;   // the integer, or the double's bits
        std::vector<char> kind;     // 0 none (null or no row), 'i' integer, 'r' real
        void clear() { col = -1; bits = {}; kind = {}; }
    };
    mutable JudgedColumn m_judged;  // mutable: a page read that takes the copy again drops it
    std::vector<Piece> m_unfilteredPieces;  // every row of the result, while filtered

    int m_cur = -1;
    bool m_eof = true;
    DsState m_state = DsState::Inactive;
    bool m_deferred = false;          // open, its statement not run yet
    Row m_edit;                       // the record being edited or inserted
    int m_editRow = -1;               // while a calculated field reads another row: the edited one
    int editRow() const { return m_editRow >= 0 ? m_editRow : m_cur; }
    bool m_modified = false;
    QSet<int> m_changed;              // columns changed by the pending edit
    int m_insertRow = -1;
    bool m_restructuring = false;
    mutable QHash<QString, QHash<QString, QVariant>> m_lookupCache;
};

} // namespace cs::db
