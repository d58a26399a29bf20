#pragma once
// Rows of values handed from the thread that reads them to a thread of its own that writes them
// (into a workbook): a large export reads its rows from the database while the rows before are
// being written, instead of one after the other. At most a few thousand rows wait at any time,
// so memory stays flat whatever the number of rows.
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace cs::sheet {

class RowPipe {
public:
    // write(row, values) is called on the writing thread, once a row, in order; values holds
    // one value a column. What it throws ends the writing and is thrown again by addRow or finish.
    using WriteRow = std::function<void(int row, const QVariant* values)>;
    RowPipe(int columns, WriteRow write);
    // Stops the writing thread, discarding rows not yet written (after an error of the reader).
    ~RowPipe();
    RowPipe(const RowPipe&) = delete;
    RowPipe& operator=(const RowPipe&) = delete;

    // The values of the next row, to be filled by the reader (all null at first).
    QVariant* addRow();
    // Waits until every row is written.
    void finish();

private:
    using Batch = std::vector<QVariant>;
    void run();
    void send();
    void rethrow();

    const int m_columns;
    const WriteRow m_write;
    Batch m_filling;
    int m_nextRow = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<int, Batch>> m_queue;   // first row, values
    bool m_closed = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace cs::sheet
