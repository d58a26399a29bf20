#pragma once
// The statements that read Temp_Grade back, summed per salesman or per department. Its names
// are matched to the salesmen the codes stand for, so a second row of a code adds nothing.

#include "common/SalesmanCode.h"

namespace cs::reports {

#define CS_GRADE_SUMS                                                                                   \
    "sum(g.OrderNum) AS OrderNumSum, sum(g.OrderAmount) AS OrderAmountSum, sum(g.SendNum) AS SendNumSum, " \
    "sum(g.SendAmount) AS SendAmountSum, sum(g.Payment) AS PaymentSum, sum(g.Arrage) AS ArrageSum, "      \
    "sum(g.OverDue) AS OverDueSum, sum(g.Traffic) AS TrafficSum, sum(g.Fee) AS FeeSum "

// Salesmen who share a name each get a row with the combined figures of the name.
inline constexpr const char* kGradeBySalesmanSql =
    "SELECT s.Name AS Name, " CS_GRADE_SUMS
    "FROM Temp_Grade AS g JOIN sale_Sales AS s ON s.Name = g.Name AND " CS_SALESMAN_OF_ITS_CODE("s")
    " GROUP BY s.SalesID, s.Name ORDER BY s.SalesID";

#define CS_GRADE_DEPART_FROM \
    "FROM sale_Sales AS s JOIN sale_Depart AS d ON d.DepartID = s.DepartID JOIN Temp_Grade AS g ON g.Name = s.Name " \
    "WHERE " CS_SALESMAN_OF_ITS_CODE("s") " "

inline constexpr const char* kGradeByDepartSql =
    "SELECT d.Name AS DepartName, d.Manager AS Manager, " CS_GRADE_SUMS CS_GRADE_DEPART_FROM
    "GROUP BY d.Name, d.Manager, d.DepartID ORDER BY d.DepartID";

// One row per salesman, in department order, for the department print.
inline constexpr const char* kGradeDepartSalesmenSql =
    "SELECT d.Name AS DepartName, d.Manager AS Manager, g.Name AS Name, " CS_GRADE_SUMS CS_GRADE_DEPART_FROM
    "GROUP BY d.Name, d.Manager, d.DepartID, g.Name, s.SalesID ORDER BY d.DepartID, s.SalesID";

#undef CS_GRADE_SUMS
#undef CS_GRADE_DEPART_FROM

} // namespace cs::reports
