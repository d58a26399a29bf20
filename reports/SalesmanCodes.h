#pragma once
// Pages grouped by salesman code and then customer walk the codes, each once, as the salesman
// row d (the first of the rows that share it, found off the code's index), then the customers of
// that code, then every salesman row s of it: a customer's rows come under each of those rows in
// turn before the next customer, with no sort. Ordered by d.SalesID, d.rowid, then the customer.
#define CS_EACH_SALESMAN_CODE "d.rowid = (SELECT min(e.rowid) FROM sale_Sales AS e WHERE e.SalesID = d.SalesID)"
