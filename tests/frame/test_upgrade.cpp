// The database's schema version: an older database or backup of this system is brought to the
// present schema with its rows kept, a later one is refused untouched, and a failed upgrade leaves
// the file as it was.
#include "support/TestSupport.h"
#include "StartOn.h"
#include "frame/Backup.h"
#include "frame/DataModule.h"
#include "frame/DatabaseFile.h"
#include "frame/MainBoard.h"
#include "frame/StartScreen.h"
#include "frame/Startup.h"
#include "platform/db/Clock.h"
#include "platform/format/DateFormat.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using cs::test::find;
using cs::test::MessageScript;
using cs::test::startOn;
using cs::test::StartResult;
using cs::ui::Answer;

namespace {

// The schema as the databases of version 1 were supplied, kept as it was.
const QString kVersion1Sql = QStringLiteral(CHENGSUI_SCHEMA_DIR "/v1");

// A handle on a file outside the program's connection.
struct File {
    sqlite3* h = nullptr;
    explicit File(const QString& path) { sqlite3_open(QFile::encodeName(path).constData(), &h); }
    ~File() { sqlite3_close(h); }
    void exec(const QString& sql) const
    {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << sql.toStdString();
        sqlite3_free(err);
    }
    // Every row of a statement, columns joined by '/', rows by '\n'.
    QString rows(const QString& sql) const
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("<error>");
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row << (sqlite3_column_type(st, i) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            out << row.join('/');
        }
        sqlite3_finalize(st);
        return out.join('\n');
    }
    int version() const { return rows("PRAGMA user_version").toInt(); }
    // Every object of the file's own schema by kind and name, with its SQL (blanks folded).
    QMap<QString, QString> objects() const
    {
        QMap<QString, QString> out;
        const QString all = rows("SELECT type || ' ' || lower(name), coalesce(sql, '') FROM main.sqlite_master "
                                 "WHERE name NOT IN ('sqlite_sequence') AND sql IS NOT NULL");
        for (const QString& line : all.split('\n', Qt::SkipEmptyParts)) {
            const int cut = line.indexOf('/');
            out.insert(line.left(cut), line.mid(cut + 1).simplified());
        }
        return out;
    }
    // The contents of every table, table by table; the planner's statistics, which the program
    // keeps for itself, are not the clerk's rows.
    QMap<QString, QString> contents() const
    {
        QMap<QString, QString> out;
        for (const QString& t : rows("SELECT name FROM main.sqlite_master WHERE type = 'table'"
                                     " AND name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\' ORDER BY name")
                                    .split('\n'))
            out.insert(t, rows("SELECT * FROM \"" + t + "\" ORDER BY rowid"));
        return out;
    }
};

// A database file built from the SQL of a schema folder, recording no version (as supplied before).
void buildFrom(const QString& folder, const QString& path)
{
    const QString name = QStringLiteral("cs_test_old_build");
    {
        QSqlDatabase db = cs::db::createDatabaseFile(path, name);
        cs::db::applySchemaFolder(db, folder);
    }
    cs::db::closeConnection(name);
}

// A version 1 database with rows in every table: a whole sale road with its keys, and more rows
// of defaults everywhere else.
void buildVersion1WithRows(const QString& path)
{
    buildFrom(kVersion1Sql, path);
    File f(path);
    f.exec("INSERT INTO sale_Company (Name) VALUES ('旧公司');"
           "INSERT INTO sale_Sales (SalesID, Name) VALUES ('S1', '张三');"
           "INSERT INTO sale_Customer (CustomerID, Title, SalesID) VALUES ('C1', '老客户', 'S1');"
           "INSERT INTO sale_Contract (ContractID, SalesID, CustomerID, RecordDate) VALUES ('20240105-001', 'S1', 'C1', '2024-01-05');"
           "INSERT INTO sale_ContractList (ContractID, UniqueOrderID, Name, Num, Price, HaveSend) VALUES ('20240105-001', 1, '阀门', 10, 2.5, 4);"
           "INSERT INTO sale_Consignment (ConsigID, CustomerID, SalesID, RecordDate) VALUES ('20240106-001', 'C1', 'S1', '2024-01-06');"
           "INSERT INTO sale_ConsignmentList (ConsigID, ContractID, UniqueOrderID, UniqueConsigID, Num, Price, InvoiceNum) VALUES ('20240106-001', '20240105-001', 1, 1, 4, 2.5, 4);"
           "INSERT INTO sale_Invoice (InvoiceID, CustomerID) VALUES ('FP1', 'C1');"
           "INSERT INTO sale_InvoiceList (InvoiceID, ConsigID, UniqueConsigID, Num, Price) VALUES ('FP1', '20240106-001', 1, 4, 2.5);"
           "INSERT INTO sale_Payment (CustomerID, Amount) VALUES ('C1', 6);"
           "INSERT INTO sale_ReckonCenter (SalesID, CustomerID, ConsigID, SendAmount, Payment, Arrearage) VALUES ('S1', 'C1', '20240106-001', 10, 6, 4);");
    for (const QString& t : f.rows("SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'").split('\n'))
        f.exec("INSERT INTO \"" + t + "\" DEFAULT VALUES; INSERT INTO \"" + t + "\" DEFAULT VALUES;");
}

// A version 2 database with the same rows: version 1 and the first change, as version 2 left it.
void buildVersion2WithRows(const QString& path)
{
    buildVersion1WithRows(path);
    File f(path);
    f.exec(QString::fromUtf8(cs::schema::kChanges[0].sql));
    f.exec("PRAGMA user_version = 2");
}

// What an office adds to its database: a table of its notes, an index for a search, a view for a
// report tool.
const QString kUsersObjects = QStringLiteral(
    "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT);"
    "INSERT INTO Notes (Text) VALUES ('月底对账');"
    "CREATE INDEX CustomerByTitle ON sale_Customer (Title);"
    "CREATE VIEW ContractValue AS SELECT ContractID, total(Num * Price) AS Amount FROM sale_ContractList "
    "GROUP BY ContractID;");
QString usersObjectsIn(const QString& path)
{
    return File(path).rows("SELECT type, name, sql FROM sqlite_master "
                           "WHERE name IN ('Notes', 'CustomerByTitle', 'ContractValue') ORDER BY name");
}

QByteArray digestOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The files of a folder other than the database itself, the lock file of the programs that
// have it open and the record of the safety copies the program wrote.
QStringList othersIn(const QString& folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    out.removeAll("Chengsui.db");
    out.removeAll("Chengsui.db.inuse");
    out.removeAll("Chengsui.db.safety-copies");
    return out;
}

QString v(int version) { return QStringLiteral("第%1版").arg(version); }

// Restores the database in use from a folder through the backup window, answering Yes to the
// question if it comes; returns what the window said.
QStringList restoreFrom(const QString& folder)
{
    auto* window = new TDatabaseBackup;
    window->setSelectedFolder(folder);
    MessageScript msgs;
    msgs.answer(Answer::Yes);
    find<QPushButton>(window, "BitBtn2")->click();
    delete window;
    cs::test::settle();
    return msgs.texts();
}

// Starts on a file whose upgrade must fail: the start ends with one message, the file stays as it
// was and nothing is left beside it. Returns what the start said.
QString startWhoseUpgradeFails(const QString& path)
{
    const QByteArray original = digestOf(path);
    const StartResult r = startOn(path);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(digestOf(path), original);
    const QStringList left = othersIn(QFileInfo(path).absolutePath());
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    if (r.messages.size() != 1u) {
        ADD_FAILURE() << r.messages.size() << " messages";
        return {};
    }
    EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Critical);
    const QString text = r.messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("升级到%1失败，数据库文件没有改变").arg(v(cs::schema::kVersion))))
        << text.toStdString();
    return text;
}

} // namespace

TEST(SchemaUpgrade, AnUpgradedVersion1DatabaseEqualsAFreshOneObjectByObject)
{
    // The list counts up by one, so every database meets each change once.
    int expected = 2;
    for (const cs::schema::Change& c : cs::schema::kChanges)
        EXPECT_EQ(c.version, expected++);

    QTemporaryDir dir;
    const QString old = dir.filePath("old.db"), fresh = dir.filePath("fresh.db");
    buildFrom(kVersion1Sql, old);
    cs::test::buildDatabaseFile(fresh);
    ASSERT_EQ(cs::frame::schemaVersion(old), 1);  // recognised although it records no version
    ASSERT_EQ(cs::frame::schemaVersion(fresh), cs::schema::kVersion);
    {
        File f(old);
        cs::frame::upgradeDatabase(f.h, 1);
    }
    const QMap<QString, QString> upgraded = File(old).objects(), built = File(fresh).objects();
    for (auto it = built.begin(); it != built.end(); ++it)
        EXPECT_EQ(upgraded.value(it.key(), "<missing>"), it.value()) << it.key().toStdString();
    for (auto it = upgraded.begin(); it != upgraded.end(); ++it)
        EXPECT_TRUE(built.contains(it.key())) << "not in a fresh database: " << it.key().toStdString();
    EXPECT_EQ(File(old).version(), cs::schema::kVersion);
    EXPECT_TRUE(cs::frame::hasSystemSchema(old));
}

namespace {

// A version's definition as the program carries it, as a digest: for version 1 the SQL the
// databases supplied before versions were counted were built from, for each later one its step.
// Blanks are folded: only a change of the text counts, not its layout.
std::string definitionOf(int version)
{
    QString text;
    if (version == 1) {
        const QDir dir(kVersion1Sql);
        for (const QString& name : dir.entryList({"*.sql"}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            text += name + '\n' + QString::fromUtf8(f.readAll()) + '\n';
        }
    }
    for (const cs::schema::Change& c : cs::schema::kChanges)
        if (c.version == version)
            text = QString::fromUtf8(c.sql);
    return QCryptographicHash::hash(text.simplified().toUtf8(), QCryptographicHash::Sha256).toHex().toStdString();
}

} // namespace

// A version once on main is never redefined: a database made under its first definition would be
// refused by every later program, and an upgrade from it would not end as this system's. A change
// to the schema is the next version, with its step. Each released version is listed here with the
// digest of its definition.
TEST(SchemaUpgrade, NoReleasedVersionIsRedefined)
{
    const struct {
        int version;
        const char* digest;
    } released[] = {
        {1, "77ed79412adc1689527e85bb2ce9d6202feb0e3d09127fbeb0b6ad3fd4decf5c"},
        {2, "3d31c4225896310c14d2126424285dfc1b93747b2af5e4b5aa7b021f2037e97d"},
        {3, "9d76cbc13d270187e6f62be1ae74bc2a825b62b5a97a187e598d660736d0eb59"},
        {4, "eafb45c5558b3f29b404001bcd94b506420e78219d44e260388632f98fc8f972"},
        {5, "ef8059af03dcd2e2de56820635f8b99347771d8572b8109e49bb3c5822dc2f1d"},
        {6, "7c171648086c421bddabc5d298b22c3bd418bc2cf31627ca9fd61407cdf71582"},
        {7, "6053071af73229467bd933fdec80cdd46eafb148508f60bb511053379bf73714"},
    };
    int last = 0;
    for (const auto& r : released) {
        last = std::max(last, r.version);
        EXPECT_EQ(definitionOf(r.version), r.digest)
            << "Version " << r.version << " of the schema is on main already and must stay as it was released. Put its "
            << "definition back, and make the change as version " << cs::schema::kVersion + 1
            << ": a new entry at the end of kChanges with its step, and the *.sql files changed to match.";
    }
    EXPECT_LE(last, cs::schema::kVersion) << "a released version is gone from kChanges";
    for (int v = last + 1; v <= cs::schema::kVersion; ++v)
        ADD_FAILURE() << "Version " << v << " is not listed as released. When it goes to main, list it above as {" << v
                      << ", \"" << definitionOf(v) << "\"}; from then on it never changes.";
}

TEST(SchemaUpgrade, AVersion1DatabaseOpensUpgradedWithEveryRowAndASafetyCopy)
{
    cs::Clock::setToday(QDate(2025, 2, 3));
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    buildVersion1WithRows(path);
    const QMap<QString, QString> before = File(path).contents();
    ASSERT_FALSE(before.value("sale_ContractList").isEmpty());
    const QByteArray original = digestOf(path);

    // In the middle of the upgrade: the splash says what is going on, the copy is whole and the
    // database itself not yet changed.
    QString status;
    cs::frame::upgradeRunningForTest = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TStartScreen*>(w))
                status = s->status();
        const QStringList copies = othersIn(dir.path());
        ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
        EXPECT_EQ(digestOf(path), original);
        EXPECT_EQ(File(dir.filePath(copies[0])).contents(), before);
    };
    const StartResult r = startOn(path);
    cs::frame::upgradeRunningForTest = nullptr;
    cs::Clock::setToday({});

    EXPECT_TRUE(r.started);
    EXPECT_EQ(status, QStringLiteral("正在把数据库从第1版升级到%1，请稍候……").arg(v(cs::schema::kVersion)));
    const QStringList copies = othersIn(dir.path());
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression("^Chengsui\\.db\\.v1-2025020\\d-\\d{6}\\.bak$").match(copies[0]).hasMatch())
        << copies[0].toStdString();
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Information);
    EXPECT_TRUE(r.messages[0].text.startsWith(QStringLiteral("数据库已从第1版升级到%1").arg(v(cs::schema::kVersion))))
        << r.messages[0].text.toStdString();
    EXPECT_TRUE(r.messages[0].text.contains(QDir::toNativeSeparators(dir.filePath(copies[0]))));

    EXPECT_EQ(File(path).version(), cs::schema::kVersion);
    EXPECT_TRUE(cs::frame::hasSystemSchema(path));
    EXPECT_EQ(File(path).contents(), before);
    // The copy is the database as it was.
    EXPECT_EQ(File(dir.filePath(copies[0])).version(), 0);
    EXPECT_EQ(File(dir.filePath(copies[0])).contents(), before);

    // The next start finds nothing to do.
    const StartResult again = startOn(path);
    EXPECT_TRUE(again.started);
    EXPECT_TRUE(again.messages.empty());
    EXPECT_EQ(othersIn(dir.path()).size(), 1);
}

TEST(SchemaUpgrade, ABackupOfVersion1RestoresUpgradedAndStaysAsItWas)
{
    cs::test::TestDb db;
    db.exec("DELETE FROM sale_Company; INSERT INTO sale_Company (Name) VALUES ('现在')");
    QTemporaryDir folder;
    const QString backup = folder.filePath("Chengsui.db");
    buildVersion1WithRows(backup);
    const QMap<QString, QString> rows = File(backup).contents();
    const QByteArray original = digestOf(backup);

    const QStringList said = restoreFrom(folder.path());
    EXPECT_EQ(said.join('|').toStdString(), QStringList({QStringLiteral("找到备份，你确认恢复数据吗？"),
                                         QStringLiteral("恢复完成。\n备份来自本系统的第1版，已升级为%1。")
                                             .arg(v(cs::schema::kVersion))}).join('|').toStdString());
    ASSERT_TRUE(cs::db::isOpen());
    EXPECT_EQ(cs::db::scalar("SELECT Name FROM sale_Company WHERE Name IS NOT NULL").toString(), "旧公司");
    EXPECT_EQ(cs::db::scalar("PRAGMA user_version").toInt(), cs::schema::kVersion);
    EXPECT_EQ(File(db.path()).contents(), rows);
    EXPECT_TRUE(cs::frame::hasSystemSchema(db.path()));
    EXPECT_EQ(digestOf(backup), original);
    EXPECT_TRUE(othersIn(QFileInfo(db.path()).absolutePath()).isEmpty());
}

TEST(SchemaUpgrade, ALaterVersionIsRefusedNamingBothVersionsAndLeftUntouched)
{
    const int later = cs::schema::kVersion + 1;
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    cs::test::buildDatabaseFile(path);
    File(path).exec(QStringLiteral("PRAGMA user_version = %1").arg(later));
    const QByteArray original = digestOf(path);

    const StartResult r = startOn(path);
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(MainBoard.isNull());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Critical);
    for (const QString& words : {v(later), v(cs::schema::kVersion), QDir::toNativeSeparators(path)})
        EXPECT_TRUE(r.messages[0].text.contains(words)) << r.messages[0].text.toStdString();
    EXPECT_EQ(digestOf(path), original);
    EXPECT_TRUE(othersIn(dir.path()).isEmpty());

    // As a backup to restore: refused before the question, the database in use unchanged.
    cs::test::TestDb db;
    const QByteArray live = digestOf(db.path());
    const QStringList said = restoreFrom(dir.path());
    ASSERT_EQ(said.size(), 1);  // before the question
    EXPECT_TRUE(said[0].contains(v(later)) && said[0].contains(v(cs::schema::kVersion))) << said[0].toStdString();
    EXPECT_EQ(digestOf(path), original);
    EXPECT_EQ(digestOf(db.path()), live);
}

TEST(SchemaUpgrade, AFailureInTheMiddleLeavesTheFileAsItWas)
{
    using Step = cs::frame::UpgradeStep;
    for (Step step : {Step::SafetyCopy, Step::Changes, Step::Commit}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        buildVersion1WithRows(path);
        const QByteArray original = digestOf(path);
        cs::frame::upgradeFailStepForTest = step;
        const StartResult r = startOn(path);
        cs::frame::upgradeFailStepForTest.reset();
        EXPECT_FALSE(r.started) << int(step);
        ASSERT_EQ(r.messages.size(), 1u) << int(step);
        EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Critical);
        EXPECT_TRUE(r.messages[0].text.contains(QStringLiteral("升级到%1失败，数据库文件没有改变").arg(v(cs::schema::kVersion))))
            << r.messages[0].text.toStdString();
        EXPECT_EQ(digestOf(path), original) << int(step);
        // Neither a journal nor a copy of the unchanged file is left behind.
        EXPECT_TRUE(othersIn(dir.path()).isEmpty()) << othersIn(dir.path()).join(' ').toStdString();
    }

    // A change whose second statement fails: its first is undone with it.
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    buildVersion1WithRows(path);
    const QByteArray original = digestOf(path);
    const cs::schema::Change broken[] = {
        {2, "CREATE INDEX Upgrade_Title ON sale_Customer (Title); UPDATE sale_Customer SET Title = 'x';"
            "INSERT INTO no_such_table VALUES (1);"},
    };
    {
        File f(path);
        EXPECT_THROW(cs::frame::upgradeDatabase(f.h, 1, dir.filePath("copy.bak"), broken), cs::db::DbError);
        EXPECT_EQ(f.rows("SELECT count(*) FROM sqlite_master WHERE name = 'Upgrade_Title'"), "0");
    }
    EXPECT_EQ(digestOf(path), original);
    EXPECT_TRUE(othersIn(dir.path()).isEmpty()) << othersIn(dir.path()).join(' ').toStdString();
}

TEST(SchemaUpgrade, TheUsersOwnTablesIndexesAndViewsAreKeptThroughTheUpgradeAndTheBackup)
{
    cs::Clock::setToday(QDate(2025, 2, 3));
    const struct {
        const char* name;
        int version;
        std::function<void(const QString&)> build;
    } cases[] = {
        {"version 1", 1, buildVersion1WithRows},
        {"version 1 recording a version below 0", 1,
         [](const QString& p) {
             buildVersion1WithRows(p);
             File(p).exec("PRAGMA user_version = -3");
         }},
        {"version 2", 2, buildVersion2WithRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir, asItWas, target;
        const QString path = dir.filePath("Chengsui.db");
        c.build(path);
        File(path).exec(kUsersObjects);
        ASSERT_TRUE(QFile::copy(path, asItWas.filePath("Chengsui.db")));
        const QMap<QString, QString> rows = File(path).contents();
        const QString mine = usersObjectsIn(path);
        ASSERT_EQ(mine.count('\n'), 2);
        ASSERT_EQ(cs::frame::schemaVersion(path), c.version);

        QString amount;
        const StartResult r = startOn(path, [&] {
            amount = cs::db::scalar("SELECT Amount FROM ContractValue WHERE ContractID = '20240105-001'").toString();
        });
        EXPECT_TRUE(r.started);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_TRUE(r.messages[0].text.startsWith(
            QStringLiteral("数据库已从%1升级到%2").arg(v(c.version), v(cs::schema::kVersion))))
            << r.messages[0].text.toStdString();
        EXPECT_EQ(amount, "25");
        EXPECT_EQ(File(path).version(), cs::schema::kVersion);
        EXPECT_TRUE(cs::frame::hasSystemSchema(path));
        EXPECT_EQ(File(path).contents(), rows);
        EXPECT_EQ(usersObjectsIn(path), mine);

        // The upgraded database's backup restores with them.
        cs::db::openConnection(path);
        {
            auto* window = new TDatabaseBackup;
            window->setSelectedFolder(target.path());
            MessageScript msgs;
            find<QPushButton>(window, "BitBtn1")->click();
            delete window;
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("备份完成。")});
        }
        cs::db::closeConnection();
        const QString ask = QStringLiteral("找到备份，你确认恢复数据吗？");
        {
            cs::test::TestDb db;
            EXPECT_EQ(restoreFrom(QDir(target.path()).filePath(cs::fmt::formatDate(cs::Clock::today()))),
                      QStringList({ask, QStringLiteral("恢复完成。")}));
            EXPECT_EQ(File(db.path()).contents(), rows);
            EXPECT_EQ(usersObjectsIn(db.path()), mine);
        }
        // So does the database as it was, as a backup of its version.
        {
            cs::test::TestDb db;
            EXPECT_EQ(restoreFrom(asItWas.path()),
                      QStringList({ask, QStringLiteral("恢复完成。\n备份来自本系统的%1，已升级为%2。")
                                            .arg(v(c.version), v(cs::schema::kVersion))}));
            EXPECT_EQ(File(db.path()).contents(), rows);
            EXPECT_EQ(usersObjectsIn(db.path()), mine);
            EXPECT_TRUE(cs::frame::hasSystemSchema(db.path()));
        }
    }
    cs::Clock::setToday({});
}

TEST(SchemaUpgrade, AUsersObjectInTheWayStopsTheUpgradeNamingItAndTheFileStaysAsItWas)
{
    const struct {
        const char* name;
        void (*build)(const QString&);
        const char* sql;
        QString object;
    } cases[] = {
        {"a view of the user's over an export view the upgrade rewrites", buildVersion1WithRows,
         "CREATE VIEW MonthBySalesman AS SELECT Name, Title FROM View_ExcelMonthOne", "MonthBySalesman"},
        {"an index under the name of one the upgrade adds", buildVersion2WithRows,
         "CREATE INDEX sale_Customer_SalesCustomer ON sale_Customer (Title)", "sale_Customer_SalesCustomer"},
        {"a table under the name of an index the upgrade adds", buildVersion2WithRows,
         "CREATE TABLE sale_Customer_SalesCustomer (Note TEXT)", "sale_Customer_SalesCustomer"},
        {"a view under the name of an index the upgrade adds", buildVersion2WithRows,
         "CREATE VIEW sale_Contract_CustomerContract AS SELECT ContractID FROM sale_Contract",
         "sale_Contract_CustomerContract"},
        {"a table under the name of a view the upgrade rewrites", buildVersion1WithRows,
         "PRAGMA user_version = 1; DROP VIEW View_ExcelCustomer; CREATE TABLE View_ExcelCustomer (Note TEXT)",
         "View_ExcelCustomer"},
        {"an index under the name of a view the upgrade rewrites", buildVersion1WithRows,
         "PRAGMA user_version = 1; DROP VIEW View_ExcelCustomer; CREATE INDEX View_ExcelCustomer ON sale_Customer (Title)",
         "View_ExcelCustomer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        c.build(path);
        File(path).exec(c.sql);
        const QByteArray original = digestOf(path);

        const QString text = startWhoseUpgradeFails(path);
        EXPECT_TRUE(text.contains(QStringLiteral("“%1”").arg(c.object))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("删除“%1”").arg(c.object))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("副本"))) << text.toStdString();

        // As a backup it is refused the same way, and the database in use stays.
        cs::test::TestDb db;
        db.exec("DELETE FROM sale_Company; INSERT INTO sale_Company (Name) VALUES ('现在')");
        const QStringList said = restoreFrom(dir.path());
        ASSERT_EQ(said.size(), 2);
        EXPECT_TRUE(said[1].startsWith(QStringLiteral("恢复失败。"))) << said[1].toStdString();
        EXPECT_TRUE(said[1].contains(QStringLiteral("“%1”").arg(c.object))) << said[1].toStdString();
        EXPECT_EQ(cs::db::scalar("SELECT Name FROM sale_Company").toString(), "现在");
        EXPECT_EQ(digestOf(path), original);
        EXPECT_TRUE(othersIn(QFileInfo(db.path()).absolutePath()).isEmpty());
    }
}

TEST(SchemaUpgrade, AUsersIndexOnATableAChangeRebuildsIsMadeAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    cs::test::buildDatabaseFile(path);
    File f(path);
    // A change that rebuilds a table drops every index on it with the old table.
    const QString table = f.rows("SELECT sql FROM sqlite_master WHERE name = 'sale_Area'");
    const QString indexes = f.rows("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'sale_Area' "
                                   "AND sql IS NOT NULL");
    ASSERT_FALSE(indexes.isEmpty());
    const QByteArray rebuild = (QStringLiteral("CREATE TABLE Area_Keep AS SELECT * FROM sale_Area; DROP TABLE sale_Area; ")
                                + table + "; INSERT INTO sale_Area SELECT * FROM Area_Keep; DROP TABLE Area_Keep; "
                                + QString(indexes).replace('\n', ';') + ";")
                                   .toUtf8();
    const cs::schema::Change changes[] = {{cs::schema::kVersion, rebuild.constData()}};
    f.exec("INSERT INTO sale_Area (AreaID, Name) VALUES ('A1', '华东'), ('A2', '华北');"
           "CREATE UNIQUE INDEX AreaByName ON sale_Area (Name);"
           "CREATE VIEW AreaNames AS SELECT Name FROM sale_Area");
    cs::frame::upgradeDatabase(f.h, cs::schema::kVersion - 1, {}, changes);
    EXPECT_EQ(f.rows("SELECT sql FROM sqlite_master WHERE name = 'AreaByName'"),
              "CREATE UNIQUE INDEX AreaByName ON sale_Area (Name)");
    EXPECT_EQ(f.rows("SELECT Name FROM AreaNames ORDER BY Name"), QStringLiteral("华东\n华北"));
    EXPECT_EQ(f.rows("SELECT count(*) FROM sqlite_master WHERE name = 'Area_Keep'"), "0");
    EXPECT_TRUE(cs::frame::hasSystemSchema(path));
}

TEST(SchemaUpgrade, CopiesLeftHalfWrittenByAStoppedUpgradeAreRemovedByTheNext)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    buildVersion1WithRows(path);
    const QStringList leftovers = {"Chengsui.db.v1-20250101-093000.bak.part",
                                   "Chengsui.db.v1-20250101-093000.bak.part-journal",
                                   "Chengsui.db.v1-20250102-101500-2.bak.part"};
    // Near names, a whole safety copy among them, are not the upgrade's to remove.
    const QStringList others = {"Chengsui.db.v1-20250101-093000.bak", "Chengsui.db.v1-2025010-093000.bak.part",
                                "Other.db.v1-20250101-093000.bak.part", "Chengsui.db.v1-20250101-093000.bak.part.txt",
                                "xChengsui.db.v1-20250101-093000.bak.part", "Chengsui.db.v1-20250101-093000.bak.partial"};
    for (const QString& name : leftovers + others) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("cut short");
    }
    const StartResult r = startOn(path);
    EXPECT_TRUE(r.started);
    QStringList left = othersIn(dir.path());
    const QStringList copies = left.filter(QRegularExpression("^Chengsui\\.db\\.v1-\\d{8}-\\d{6}\\.bak$"));
    EXPECT_EQ(copies.size(), 2) << left.join(' ').toStdString();  // the one planted and the new one
    for (const QString& name : leftovers)
        EXPECT_FALSE(left.contains(name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(left.contains(name)) << name.toStdString();
}

// Two programs started on an old file both find it old; the second to take the lock finds it
// upgraded by the first and leaves it as it is: no changes replayed, no second safety copy. One
// taken past its version meanwhile is refused as at the start.
TEST(SchemaUpgrade, AProgramThatFindsTheFileUpgradedWhileItWaitedLeavesItAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    buildVersion1WithRows(path);
    File late(path);
    const int seen = cs::frame::schemaVersion(late.h);
    ASSERT_EQ(seen, 1);
    {
        File first(path);
        EXPECT_TRUE(cs::frame::upgradeDatabase(first.h, seen, cs::frame::safetyCopyName(path, seen)));
    }
    const QStringList copies = othersIn(dir.path());
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    const QMap<QString, QString> objects = File(path).objects(), contents = File(path).contents();

    EXPECT_FALSE(cs::frame::upgradeDatabase(late.h, seen, dir.filePath("late.bak")));
    EXPECT_EQ(othersIn(dir.path()), copies);
    EXPECT_NE(sqlite3_get_autocommit(late.h), 0) << "a transaction left open";
    EXPECT_EQ(File(path).version(), cs::schema::kVersion);
    EXPECT_EQ(File(path).objects(), objects);
    EXPECT_EQ(File(path).contents(), contents);

    // Taken past this program's version by a later one meanwhile: refused, the file as that left it.
    {
        File later(path);
        const QByteArray mark = "PRAGMA user_version = " + QByteArray::number(cs::schema::kVersion + 1);
        ASSERT_EQ(sqlite3_exec(later.h, mark.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    try {
        cs::frame::upgradeDatabase(late.h, seen, dir.filePath("late.bak"));
        ADD_FAILURE() << "a later version was taken for this one's";
    } catch (const cs::db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("第%1版").arg(cs::schema::kVersion + 1)))
            << e.message().toStdString();
    }
    EXPECT_EQ(othersIn(dir.path()), copies);
    EXPECT_NE(sqlite3_get_autocommit(late.h), 0) << "a transaction left open";
    EXPECT_EQ(File(path).version(), cs::schema::kVersion + 1);
    EXPECT_EQ(File(path).contents(), contents);
}

TEST(SchemaUpgrade, TheSessionThatUpgradesReadsTheViewsOverTheWorkTablesAsUpgraded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    buildVersion1WithRows(path);
    QStringList firstColumns;
    QString row;
    const StartResult r = startOn(path, [&] {
        for (const char* view : {"View_CollageMonthSal", "View_ExcelCompart", "View_ExcelMonthOne", "View_ExcelMonthTwo"}) {
            cs::db::Query q(QStringLiteral("SELECT * FROM %1").arg(view));
            q.exec();
            firstColumns << q.raw().record().fieldName(0);
        }
        // Still this connection's own: what it writes to the work table it reads through the view.
        cs::db::execute("INSERT INTO Report_MonthColTot (Name, Title, SendAmount) VALUES ('张三', '老客户', 12)");
        cs::db::Query q("SELECT 销售员, 销售总金额 FROM View_ExcelMonthOne WHERE 客户名称 = '老客户'");
        q.exec();
        if (q.next())
            row = q.value(0).toString() + '/' + q.value(1).toString();
    });
    EXPECT_TRUE(r.started);
    EXPECT_EQ(firstColumns, QStringList({"销售员", "销售员", "销售员", "销售员"}));
    EXPECT_EQ(row, QStringLiteral("张三/12"));
    EXPECT_EQ(File(path).rows("SELECT count(*) FROM Report_MonthColTot WHERE Title = '老客户'"), "0");
}

TEST(SchemaUpgrade, AnEarlierVersionsBackupWithSomethingForeignIsRefused)
{
    cs::test::TestDb db;
    db.exec("DELETE FROM sale_Company; INSERT INTO sale_Company (Name) VALUES ('现在')");
    const QString foreign = QStringLiteral("所选的备份文件不是本系统的数据库，不能恢复。");
    auto trigger = [](const QString& name) {
        return QStringLiteral("所选的备份文件中有触发器“%1”，不能恢复：触发器会在本程序保存数据时自行运行，备份中的触发器一概不接受。"
                              "请先用数据库工具删除它再恢复。")
            .arg(name);
    };
    const struct {
        const char* name;
        const char* sql;
        QString said;
    } cases[] = {
        // A trigger never comes in with a backup, whatever its name: the refusal names it.
        {"version 1 with a trigger",
         "PRAGMA writable_schema = ON; "
         "CREATE TRIGGER sqlite_x AFTER INSERT ON sale_Area BEGIN DELETE FROM sale_Customer; END",
         trigger("sqlite_x")},
        {"recorded version 1 with a trigger",
         "PRAGMA user_version = 1; CREATE TRIGGER Wipe AFTER INSERT ON sale_Area BEGIN DELETE FROM sale_Customer; END",
         trigger("Wipe")},
        {"recorded version 1 with a table under a name SQLite keeps for its statistics",
         "PRAGMA user_version = 1; PRAGMA writable_schema = ON; CREATE TABLE sqlite_stat9 (tbl, idx, stat)", foreign},
        {"version 1 with one of its views changed",
         "DROP VIEW View_ExcelMonthOne; CREATE VIEW View_ExcelMonthOne AS SELECT * FROM sale_Customer", foreign},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString backup = folder.filePath("Chengsui.db");
        buildFrom(kVersion1Sql, backup);
        File(backup).exec(c.sql);
        const QStringList said = restoreFrom(folder.path());
        ASSERT_FALSE(said.isEmpty()) << c.name;
        EXPECT_EQ(said.last(), c.said) << c.name;
        ASSERT_TRUE(cs::db::isOpen()) << c.name;
        EXPECT_EQ(cs::db::scalar("SELECT Name FROM sale_Company").toString(), "现在") << c.name;
        EXPECT_EQ(cs::db::scalar("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'").toInt(), 0) << c.name;
        EXPECT_TRUE(othersIn(QFileInfo(db.path()).absolutePath()).isEmpty()) << c.name;
    }
}

namespace {

// The clerk's words for a database whose own objects are not as this system defines them.
QString startWarning(const QString& path, const QString& difference)
{
    return QStringLiteral("数据库文件“%1”的结构与本系统的不符：%2。\n可以照常使用它，但在把它恢复成本系统规定的样子之前，"
                          "数据库不能备份，也不能升级。")
        .arg(QDir::toNativeSeparators(path), difference);
}
QString backupRefused(const QString& difference)
{
    return QStringLiteral("备份失败。数据库的结构与本系统的不符：%1。本程序不能用这样的备份恢复，没有保存备份。"
                          "请先把它恢复成本系统规定的样子再备份。")
        .arg(difference);
}

// A database of the present version as the program supplies it.
void buildPresent(const QString& path) { cs::test::buildDatabaseFile(path); }

} // namespace

// A file whose own objects are not as this system defines them still opens for work, but the
// start says what differs and that backups and upgrades need it put back, and a backup is refused
// naming it.
TEST(UnrecognisedDatabase, TheStartNamesWhatDiffersAndOpensItAndABackupIsRefusedNamingIt)
{
    cs::Clock::setToday(QDate(2025, 2, 3));
    const QString present = v(cs::schema::kVersion);
    const struct {
        const char* name;
        void (*build)(const QString&);
        const char* sql;
        QString difference;
    } cases[] = {
        {"one of this system's indexes dropped", buildPresent, "DROP INDEX sale_Area_AreaID",
         QStringLiteral("索引“sale_Area_AreaID”不存在")},
        {"a column added to one of this system's tables", buildPresent, "ALTER TABLE sale_Area ADD COLUMN Note TEXT",
         QStringLiteral("数据表“sale_Area”的结构与本系统的不同")},
        {"one of this system's views changed", buildPresent,
         "DROP VIEW View_ContractMain; CREATE VIEW View_ContractMain AS SELECT ContractID FROM sale_Contract",
         QStringLiteral("视图“View_ContractMain”的结构与本系统的不同")},
        {"a table where this system has a view", buildPresent,
         "DROP VIEW View_ContractMain; CREATE TABLE View_ContractMain (ContractID TEXT)",
         QStringLiteral("视图“View_ContractMain”的名称被数据表“View_ContractMain”占用")},
        // Told against the version it is nearest to, not every index added since.
        {"no version recorded, the first version without one of its indexes",
         [](const QString& p) { buildFrom(kVersion1Sql, p); }, "DROP INDEX sale_Area_AreaID",
         QStringLiteral("它没有记录版本，与本系统第1版的数据库相比，索引“sale_Area_AreaID”不存在")},
        // A table of the user's at the name of an index a later version adds: not the first
        // version's, nor any earlier one's.
        {"no version recorded, the first version with a table at the name of a later index",
         [](const QString& p) { buildFrom(kVersion1Sql, p); }, "CREATE TABLE sale_Customer_SalesCustomer (Note TEXT)",
         QStringLiteral("它没有记录版本，与本系统第1版的数据库相比，数据表“sale_Customer_SalesCustomer”与升级要建立的本系统对象同名")},
        {"no version recorded, the present schema with a column added", buildPresent,
         "PRAGMA user_version = 0; ALTER TABLE sale_Area ADD COLUMN Note TEXT",
         QStringLiteral("它没有记录版本，与本系统%1的数据库相比，数据表“sale_Area”的结构与本系统的不同").arg(present)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir, target;
        const QString path = dir.filePath("Chengsui.db");
        c.build(path);
        File(path).exec(c.sql);
        const int version = File(path).version();

        bool opened = false;
        const StartResult r = startOn(path, [&] { opened = MainBoard && MainBoard->isVisible(); });
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(opened);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, cs::ui::MsgKind::Warning);
        EXPECT_EQ(r.messages[0].text, startWarning(path, c.difference));
        // Opened as it is: not upgraded, no copy made.
        EXPECT_EQ(File(path).version(), version);
        EXPECT_TRUE(othersIn(dir.path()).isEmpty()) << othersIn(dir.path()).join(' ').toStdString();

        cs::db::openConnection(path);
        {
            auto* window = new TDatabaseBackup;
            window->setSelectedFolder(target.path());
            MessageScript msgs;
            find<QPushButton>(window, "BitBtn1")->click();
            delete window;
            EXPECT_EQ(msgs.texts(), QStringList{backupRefused(c.difference)});
        }
        cs::db::closeConnection();
        EXPECT_TRUE(QDir(QDir(target.path()).filePath(cs::fmt::formatDate(cs::Clock::today())))
                        .entryList(QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
    cs::Clock::setToday({});
}

// The user's own tables, indexes and views are not this system's objects: a database of the
// present version holding them, recorded or not, starts without a word and backs up.
TEST(UnrecognisedDatabase, TheUsersOwnObjectsAreNotTold)
{
    cs::Clock::setToday(QDate(2025, 2, 3));
    for (const char* recorded : {"", "PRAGMA user_version = 0"}) {
        SCOPED_TRACE(recorded);
        QTemporaryDir dir, target;
        const QString path = dir.filePath("Chengsui.db");
        buildPresent(path);
        File(path).exec(kUsersObjects);
        File(path).exec(recorded);
        EXPECT_EQ(cs::frame::schemaVersion(path), cs::schema::kVersion);

        const StartResult r = startOn(path, [] {});
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.messages.empty()) << r.messages.front().text.toStdString();

        cs::db::openConnection(path);
        {
            auto* window = new TDatabaseBackup;
            window->setSelectedFolder(target.path());
            MessageScript msgs;
            find<QPushButton>(window, "BitBtn1")->click();
            delete window;
            EXPECT_EQ(msgs.texts(), QStringList{QStringLiteral("备份完成。")});
        }
        cs::db::closeConnection();
    }
    cs::Clock::setToday({});
}

// An earlier version whose own objects are not as that version had them cannot end as this
// system's: the start names what differs, and the file stays as it was.
TEST(UnrecognisedDatabase, AnEarlierVersionThatDiffersIsNotUpgradedAndTheStartNamesWhatDiffers)
{
    const struct {
        const char* name;
        void (*build)(const QString&);
        const char* sql;
        QString difference;
    } cases[] = {
        {"version 2 without one of its indexes", buildVersion2WithRows, "DROP INDEX sale_Area_AreaID",
         QStringLiteral("索引“sale_Area_AreaID”不存在")},
        {"version 2 with a column added", buildVersion2WithRows, "ALTER TABLE sale_Area ADD COLUMN Note TEXT",
         QStringLiteral("数据表“sale_Area”的结构与本系统的不同")},
        {"version 1 without a view the upgrade rewrites", buildVersion1WithRows,
         "PRAGMA user_version = 1; DROP VIEW View_ExcelCustomer", QStringLiteral("视图“View_ExcelCustomer”不存在")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        c.build(path);
        File(path).exec(c.sql);

        const QString text = startWhoseUpgradeFails(path);
        EXPECT_TRUE(text.contains(QStringLiteral("数据库的结构与本系统的不符：%1。").arg(c.difference))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("恢复成本系统规定的样子"))) << text.toStdString();
    }
}

namespace {

// Runs fn in a child process, which SQLite and the file system meet as another program; fn ends
// by having it killed (SIGKILL: nothing of the program's own runs after it).
void inAProgramThatIsKilled(const std::function<void()>& fn)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        fn();
        ::_exit(1);  // not killed where it should have been
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

// A start on an old file killed after its safety copy, in the middle of the changes: the way
// StartChengsui upgrades, with the first change under way when it dies.
void startKilledInTheMiddleOfTheUpgrade(const QString& path)
{
    inAProgramThatIsKilled([&] {
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &h);
        const int version = cs::frame::schemaVersion(h);
        cs::frame::upgradeRunningForTest = [h] {
            sqlite3_exec(h, cs::schema::kChanges[0].sql, nullptr, nullptr, nullptr);
            ::raise(SIGKILL);
        };
        try {
            cs::frame::upgradeDatabase(h, version, cs::frame::safetyCopyName(path, version));
        } catch (...) {
        }
    });
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Each start killed after its safety copy leaves a whole copy of the file as it still is; the next
// keeps only the newest of those. A copy that may hold something the file does not (the file in
// another state, another version), and a copy under another name, stay.
TEST(StartLeftovers, StartsKilledInTheMiddleOfTheUpgradeLeaveOneSafetyCopyAndTheUsersCopiesStay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Chengsui.db");
    buildVersion1WithRows(path);
    ASSERT_EQ(cs::frame::schemaVersion(path), 1);  // the schemas are known before the child starts

    // The file before its last change, copied the way a start copies it.
    const QString earlierState = dir.filePath("Chengsui.db.v1-20240101-080000.bak");
    {
        File f(path);
        ASSERT_TRUE(cs::frame::copyDatabase(f.h, earlierState));
        f.exec("UPDATE sale_Company SET Name = '改过' WHERE Name = '旧公司'");
    }
    // The file as it is, copied by the user under the name a start gives its copies.
    const QString usersOwn = dir.filePath("Chengsui.db.v1-20240101-070000.bak");
    ASSERT_TRUE(QFile::copy(path, usersOwn));
    const QString usersBackup = dir.filePath("Chengsui.db.v1-20240101-060000.bak");
    const QMap<QString, QString> rows = File(path).contents();
    const QRegularExpression startsCopy("^Chengsui\\.db\\.v1-\\d{8}-\\d{6}(-\\d+)?\\.bak$");
    auto startsCopies = [&] {
        QStringList out = othersIn(dir.path()).filter(startsCopy);
        out.removeAll(QFileInfo(earlierState).fileName());
        out.removeAll(QFileInfo(usersOwn).fileName());
        out.removeAll(QFileInfo(usersBackup).fileName());
        return out;
    };

    startKilledInTheMiddleOfTheUpgrade(path);
    QStringList copies = startsCopies();
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(path + "-journal"));  // the changes under way when it died
    // The first start's copy, also kept by the user under other names and as another version's.
    const QString first = dir.filePath(copies[0]);
    const QStringList keptByTheUser = {"Chengsui.db.v1-20250101-093000.bak.keep", "升级前的数据库.bak",
                                       "Chengsui.db.v2-20250101-093000.bak"};
    for (const QString& name : keptByTheUser)
        ASSERT_TRUE(QFile::copy(first, dir.filePath(name)));
    // The file as it is, copied by the user with SQLite's backup (as sqlite3's .backup copies it)
    // under the name a start gives its copies: the very bytes the next start's copy will have.
    {
        File f(path);
        ASSERT_TRUE(cs::frame::copyDatabase(f.h, usersBackup));
    }

    startKilledInTheMiddleOfTheUpgrade(path);
    startKilledInTheMiddleOfTheUpgrade(path);
    copies = startsCopies();
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    EXPECT_EQ(File(dir.filePath(copies[0])).contents(), rows);

    // The next start upgrades; its copy is the one kept.
    const StartResult r = startOn(path);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(File(path).version(), cs::schema::kVersion);
    EXPECT_EQ(File(path).contents(), rows);
    copies = startsCopies();
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    EXPECT_EQ(File(dir.filePath(copies[0])).contents(), rows);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].text.contains(QDir::toNativeSeparators(dir.filePath(copies[0]))))
        << r.messages[0].text.toStdString();
    for (const QString& name : keptByTheUser + QStringList{QFileInfo(earlierState).fileName(), QFileInfo(usersOwn).fileName(),
                                                           QFileInfo(usersBackup).fileName()})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    EXPECT_EQ(File(earlierState).rows("SELECT count(*) FROM sale_Company WHERE Name = '旧公司'"), "1");
}

namespace {

// A file's identity as the program records a safety copy: device, inode, size and time written.
QString identityOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1 %2 %3 %4.%5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec))
        .arg(qint64(st.st_mtim.tv_nsec));
}

// The lines of the program's record of its safety copies beside a database.
QStringList recordOf(const QString& path)
{
    QFile f(cs::frame::safetyCopyRecord(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// A start on an old file stopped anywhere on the way to its safety copy and the program's record
// of it (the copy written under its part name; the record's new text written beside it; the record
// in place; the copy under its own name), then a start that goes through: one safety copy stays,
// named in the record as it is, and nothing half-written is left beside the database.
TEST(StartLeftovers, AStartStoppedAroundItsSafetyCopyAndItsRecordLeavesOneCopyRecorded)
{
    using Point = cs::frame::SafetyCopyPoint;
    const struct {
        const char* name;
        std::optional<Point> point;  // none: with the copy under its own name, as the changes begin
    } cases[] = {
        {"the copy written", Point::Written},
        {"the record's new text written", Point::RecordWritten},
        {"the record in place", Point::Recorded},
        {"the copy in place", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        buildVersion1WithRows(path);
        ASSERT_EQ(cs::frame::schemaVersion(path), 1);
        inAProgramThatIsKilled([&] {
            sqlite3* h = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &h);
            if (c.point)
                cs::frame::safetyCopyReachedForTest = [at = *c.point](Point reached) {
                    if (reached == at)
                        ::raise(SIGKILL);
                };
            else
                cs::frame::upgradeRunningForTest = [] { ::raise(SIGKILL); };
            try {
                cs::frame::upgradeDatabase(h, 1, cs::frame::safetyCopyName(path, 1));
            } catch (...) {
            }
        });
        ASSERT_FALSE(othersIn(dir.path()).isEmpty()) << "the stop left nothing behind";

        const StartResult r = startOn(path);
        EXPECT_TRUE(r.started);
        EXPECT_EQ(File(path).version(), cs::schema::kVersion);
        const QStringList left = othersIn(dir.path());
        ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
        EXPECT_TRUE(QRegularExpression("^Chengsui\\.db\\.v1-\\d{8}-\\d{6}(-\\d+)?\\.bak$").match(left[0]).hasMatch())
            << left[0].toStdString();
        EXPECT_EQ(recordOf(path), QStringList{left[0] + '\t' + identityOf(dir.filePath(left[0]))});
    }
}

// A symbolic link under the record's name, to a file of the user's: an upgrading start never writes
// through it. The file it points to stays as it was; the program's record is a file of its own.
TEST(StartLeftovers, ALinkUnderTheRecordsNameIsNeverWrittenThrough)
{
    QTemporaryDir dir, elsewhere;
    const QString path = dir.filePath("Chengsui.db");
    buildVersion1WithRows(path);
    const QString users = elsewhere.filePath("月底对账.txt");
    {
        QFile f(users);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("客户甲 400.50\n");
    }
    ASSERT_TRUE(QFile::link(users, cs::frame::safetyCopyRecord(path)));
    const StartResult r = startOn(path);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(File(path).version(), cs::schema::kVersion);
    QFile f(users);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("客户甲 400.50\n"));
    EXPECT_FALSE(QFileInfo(cs::frame::safetyCopyRecord(path)).isSymLink());
    const QStringList copies = othersIn(dir.path());
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    EXPECT_EQ(recordOf(path), QStringList{copies[0] + '\t' + identityOf(dir.filePath(copies[0]))});
}

// A restore killed while it put the new database together leaves its copy (and the copy's journal)
// beside the database: the next start removes them, but never the copy of a restore at work. A
// restore works only while it holds the database to itself, so a start that holds its share knows
// the copy is left over however fresh it is; one that could make no lock beside the database
// tells by the copy alone.
TEST(StartLeftovers, TheCopyOfAKilledRestoreIsRemovedByTheNextStartButNotOneAtWork)
{
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const struct {
        const char* name;
        bool locked;    // the start holds its share of the database
        bool journal;   // a write was under way
        bool quiet;     // nothing written for an hour
        bool held;      // another program reads it
        bool removed;
    } cases[] = {
        {"killed a moment ago while it wrote its copy", true, true, false, false, true},
        {"killed a moment ago between its steps", true, false, false, false, true},
        {"no lock: killed while it wrote its copy", false, true, true, false, true},
        {"no lock: killed between its steps", false, false, true, false, true},
        {"no lock: at work writing its copy", false, true, false, false, false},
        {"no lock: at work checking its copy", false, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Chengsui.db");
        cs::test::buildDatabaseFile(path);
        // A folder under the lock's name: no lock can be made there.
        if (!c.locked)
            ASSERT_TRUE(QDir(dir.path()).mkdir("Chengsui.db.inuse"));
        const QString staged = path + ".restore", journal = staged + "-journal";
        cs::test::buildDatabaseFile(staged);
        if (c.journal)
            inAProgramThatIsKilled([&] {
                sqlite3* h = nullptr;
                sqlite3_open(QFile::encodeName(staged).constData(), &h);
                sqlite3_exec(h, "BEGIN; INSERT INTO sale_Area (AreaID) VALUES ('A1');", nullptr, nullptr, nullptr);
                ::raise(SIGKILL);
            });
        ASSERT_EQ(QFileInfo::exists(journal), c.journal);
        // Names near the copy's are not the start's to remove.
        const QStringList others = {"Chengsui.db.restore.keep", "Other.db.restore", "Chengsui.db.restored"};
        for (const QString& name : others)
            ASSERT_TRUE(QFile::copy(staged, dir.filePath(name)));
        for (const QString& name : QStringList{"Chengsui.db.restore", "Chengsui.db.restore-journal"} + others)
            if (c.quiet && QFileInfo::exists(dir.filePath(name)))
                setModified(dir.filePath(name), anHourAgo);

        std::optional<File> reader;
        if (c.held) {
            reader.emplace(staged);
            reader->exec("BEGIN; SELECT count(*) FROM sale_Area;");
        }
        const StartResult r = startOn(path);
        reader.reset();
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(QFileInfo::exists(staged), !c.removed);
        EXPECT_EQ(QFileInfo::exists(journal), c.journal && !c.removed);
        for (const QString& name : others)
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
        EXPECT_EQ(File(path).version(), cs::schema::kVersion);
    }
}
