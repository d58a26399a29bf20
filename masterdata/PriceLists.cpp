#include "masterdata/PriceLists.h"
#include "platform/db/Database.h"

namespace cs::masterdata {
using cs::db::Params;

namespace {
// One row per path of the tree; :price is the price expression over o, t and h.
QString pathRowsInsert(const QString& priceExpr)
{
    return QStringLiteral(
               "INSERT INTO sale_ProductPriceSub (PriceID, OneID, TwoID, ThreeID, Name, Model, Spec, Price) "
               "SELECT :id, o.OneID, COALESCE(t.TwoID, '0'), COALESCE(h.ThreeID, '0'), o.Name, t.Model, h.Spec, %1 "
               "FROM sale_ProductOne o "
               "LEFT JOIN sale_ProductTwo t ON t.OneID = o.OneID "
               "LEFT JOIN sale_ProductThree h ON h.TwoID = t.TwoID "
               "ORDER BY o.OneID, t.TwoID, h.ThreeID")
        .arg(priceExpr);
}

// The price of the same path among the rows of list :src (only rows up to :maxOld).
const char* kSamePathPrice =
    "COALESCE((SELECT p.Price FROM sale_ProductPriceSub p "
    "WHERE p.PriceID = :src AND p.UniqueID <= :maxOld AND p.OneID = o.OneID "
    "AND COALESCE(p.TwoID, '0') = COALESCE(t.TwoID, '0') AND COALESCE(p.ThreeID, '0') = COALESCE(h.ThreeID, '0') "
    "ORDER BY p.UniqueID LIMIT 1), 0)";

qlonglong maxRowId()
{
    return cs::db::scalar(QStringLiteral("SELECT COALESCE(MAX(UniqueID), 0) FROM sale_ProductPriceSub")).toLongLong();
}
} // namespace

bool PriceListExists(const QString& priceId)
{
    return cs::db::exists(QStringLiteral("SELECT 1 FROM sale_ProductPrice WHERE PriceID = :id LIMIT 1"), {{"id", priceId}});
}

void CreatePriceList(const QString& priceId, const QString& title, const QDate& recordDate, const QString& inheritFrom)
{
    cs::db::Transaction tx;
    cs::db::execute(QStringLiteral("INSERT INTO sale_ProductPrice (PriceID, Title, RecordDate) VALUES (:id, :title, :date)"),
                    {{"id", priceId}, {"title", title}, {"date", recordDate}});
    if (inheritFrom.isEmpty()) {
        cs::db::execute(pathRowsInsert(QStringLiteral("0")), {{"id", priceId}});
    } else {
        cs::db::execute(pathRowsInsert(QString::fromLatin1(kSamePathPrice)),
                        {{"id", priceId}, {"src", inheritFrom}, {"maxOld", maxRowId()}});
    }
    tx.commit();
}

void UpdatePriceList(const QString& priceId)
{
    // The new rows are numbered above every old one (AUTOINCREMENT), which tells the two apart
    // without parking the old rows under a list code of their own.
    cs::db::Transaction tx;
    const qlonglong maxOld = maxRowId();
    cs::db::execute(pathRowsInsert(QString::fromLatin1(kSamePathPrice)),
                    {{"id", priceId}, {"src", priceId}, {"maxOld", maxOld}});
    cs::db::execute(QStringLiteral("DELETE FROM sale_ProductPriceSub WHERE PriceID = :id AND UniqueID <= :maxOld"),
                    {{"id", priceId}, {"maxOld", maxOld}});
    // Rows an interrupted update of older data left parked under the reserved code belong to
    // no list; an update clears them away.
    cs::db::execute(QStringLiteral("DELETE FROM sale_ProductPriceSub WHERE PriceID = :tmp"),
                    {{"tmp", QString::fromLatin1(kReservedPriceID)}});
    tx.commit();
}

void DeletePriceList(const QString& priceId)
{
    cs::db::Transaction tx;
    cs::db::execute(QStringLiteral("DELETE FROM sale_ProductPriceSub WHERE PriceID = :id"), {{"id", priceId}});
    cs::db::execute(QStringLiteral("DELETE FROM sale_ProductPrice WHERE PriceID = :id"), {{"id", priceId}});
    tx.commit();
}

void RenumberSerials(const QString& priceId)
{
    cs::db::execute(QStringLiteral(
                        "UPDATE sale_ProductPriceSub SET Serial = r.n FROM "
                        "(SELECT UniqueID AS id, ROW_NUMBER() OVER (ORDER BY UniqueID) AS n "
                        " FROM sale_ProductPriceSub WHERE PriceID = :id) AS r "
                        "WHERE sale_ProductPriceSub.UniqueID = r.id"),
                    {{"id", priceId}});
}

} // namespace cs::masterdata
