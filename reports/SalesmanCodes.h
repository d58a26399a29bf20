#pragma once
// Pages grouped by salesman code and then customer walk the codes, each once, as the salesman
// row d (the first of the rows that share it, found off the code's index), then the customers of
// that code, then the salesman rows s of it: a customer's rows come under each of those rows in
// turn before the next customer, with no sort. Ordered by d.SalesID, d.rowid, then the customer.
#define CS_EACH_SALESMAN_CODE "d.rowid = (SELECT min(e.rowid) FROM sale_Sales AS e WHERE e.SalesID = d.SalesID)"

// Two salesman rows with one code and one name (only a file edited outside the program holds
// them) are one salesman: a page lists and counts a customer's rows once under that name, from
// the first of those rows. Rows of one code with different names each keep their listing.
#define CS_FIRST_OF_ITS_NAME(s)                                                                                \
    "NOT EXISTS (SELECT 1 FROM sale_Sales AS n WHERE n.SalesID = " s ".SalesID AND n.rowid < " s ".rowid"      \
    " AND n.Name IS " s ".Name)"

// The salesman rows s of the code walked as d. The first row of a code is d itself, so a code
// held by one row, as every code the program writes is, asks nothing more of it.
#define CS_EACH_SALESMAN_OF_THE_CODE "s.SalesID = d.SalesID AND (s.rowid = d.rowid OR " CS_FIRST_OF_ITS_NAME("s") ")"
