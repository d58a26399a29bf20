#pragma once
// A salesman code stands for one salesman: the first of the salesman rows that hold it, by row
// id. The program refuses a second row of a code, but a file edited outside it may hold several,
// of one name or of two. Every statement that joins salesmen by code joins that row alone, so no
// list shows a document, a customer or a salesman twice, no total counts one twice, and every
// window names a code's documents alike. A code held by one row, as every code the program
// writes is, costs one probe of the code's index. Rows without a code stand for nobody's
// documents and are each kept where salesmen are listed.

// The salesman row s (an alias of sale_Sales) is the one its code stands for.
#define CS_SALESMAN_OF_ITS_CODE(s)                                                                          \
    "NOT EXISTS (SELECT 1 FROM sale_Sales AS s_before WHERE s_before.SalesID = " s ".SalesID"              \
    " AND s_before.rowid < " s ".rowid)"

// Joins the salesman s of the code `code`, for the ON clause of an inner or an outer join:
// "JOIN sale_Sales AS s ON " CS_SALESMAN_BY_CODE("s", "c.SalesID").
#define CS_SALESMAN_BY_CODE(s, code) s ".SalesID = " code " AND " CS_SALESMAN_OF_ITS_CODE(s)
