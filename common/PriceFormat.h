#pragma once
#include <QString>
#include <QVariant>

namespace cs::db { class Dataset; }

// The display format of quantities, built from Digit of the company record: "#,##0." and one zero
// per decimal place. The last format built, shared by the whole program; windows and print forms
// read it after calling SetPriceFormat or SetReportPriceFormat. Prices and amounts keep "#,###.00".
extern QString PriceFormat;

// The format for a number of decimal places as the company record stores it: Null and 0 mean 2,
// a negative number means none.
QString QuantityFormat(const QVariant& digit);

// Builds the format from the database, makes it the display format of the dataset's quantity
// field and stores it in PriceFormat. Returns the format. Throws cs::db::DbError.
QString SetPriceFormat(cs::db::Dataset& dataset, const QString& field = QStringLiteral("Num"));

// The same for a print form: builds the format and stores it in PriceFormat; the form puts the
// returned mask on its quantity fields. Throws cs::db::DbError.
QString SetReportPriceFormat();
